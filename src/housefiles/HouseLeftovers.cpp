#include "HouseLeftovers.h"

#include "EngineLog.h"
#include "WriterProcess.h"
#include "ZelAtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace Zel {

namespace {

namespace fs = std::filesystem;

std::string onDisk(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

bool endsWithJpg(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return end == ".jpg";
}

// The entries of `folder` of the temporary form whose writer is surely gone
// and that `ours` (given the name the temporary one carries) claims; of the
// kind `folders` asks for.
std::vector<fs::path> leftoversIn(const fs::path& folder, bool folders,
                                  const std::function<bool(const std::string& entry, const std::string& target)>& ours)
{
    std::vector<fs::path> left;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().native();
        std::string target;
        long pid = 0;
        struct stat st {};
        if (ZelCore::atomicLeftoverName(name, &target, &pid) && ours(name, target)
            && ::lstat(it->path().c_str(), &st) == 0 && (folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
            && !ZelPlatform::mayStillWrite(pid, st.st_mtime))
            left.push_back(it->path());
    }
    return left;
}

QStringList removeLeftovers(const std::vector<fs::path>& left, const char* what)
{
    QStringList removed;
    for (const fs::path& entry : left) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(entry.native()));
        std::error_code removeError;
        if (fs::remove_all(entry, removeError) != static_cast<std::uintmax_t>(-1) && !removeError) {
            ZelCore::logLine(std::string("A ") + what + " left by a save that was cut short is removed: \""
                                 + path.toStdString() + "\"",
                             Ogre::LML_NORMAL);
            removed << path;
        } else {
            ZelCore::logLine(std::string("A ") + what + " left by a save that was cut short cannot be removed: \""
                                 + path.toStdString() + "\": " + removeError.message(),
                             Ogre::LML_WARNING);
        }
    }
    return removed;
}

} // namespace

QStringList removeHouseLeftovers(const HouseIdentity& house)
{
    if (house.isNull())
        return {};
    // Names as the disk spells them: a house of the program's Windows days
    // may keep names that are not UTF-8.
    const std::string targets[] = {onDisk(QFileInfo(house.sceneFile()).fileName()), onDisk(house.packageName()),
                                   onDisk(house.pictureName())};
    // A scheme's picture is "<base>_<scheme>.jpg"; its temporary file may
    // carry the beginning of a name too long for it.
    const std::string schemePicture = onDisk(sceneFileBaseName(house.sceneFile()) + QLatin1Char('_'));
    const auto ours = [&](const std::string& entry, const std::string& target) {
        for (const std::string& own : targets)
            if (ZelCore::atomicFileLeftoverOf(own, entry, nullptr))
                return true;
        return target.size() > schemePicture.size() && target.compare(0, schemePicture.size(), schemePicture) == 0
            && (endsWithJpg(target) || ZelCore::atomicTargetStartMayBeCut(target));
    };
    return removeLeftovers(leftoversIn(fs::path(onDisk(house.folder())), false, ours), "file");
}

QStringList removeLibraryLeftovers(const QString& library)
{
    if (library.isEmpty())
        return {};
    return removeLeftovers(
        leftoversIn(fs::path(onDisk(library)), true, [](const std::string&, const std::string&) { return true; }),
        "folder");
}

} // namespace Zel

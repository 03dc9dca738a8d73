#include "HouseLeftovers.h"

#include "EngineLog.h"
#include "WriterProcess.h"
#include "ZelAtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace Zel {

QStringList removeHouseLeftovers(const HouseIdentity& house)
{
    QStringList removed;
    if (house.isNull())
        return removed;
    namespace fs = std::filesystem;
    // Names as the disk spells them: a house of the program's Windows days
    // may keep names that are not UTF-8.
    const std::string targets[] = {QFile::encodeName(QFileInfo(house.sceneFile()).fileName()).toStdString(),
                                   QFile::encodeName(house.packageName()).toStdString()};
    const fs::path folder(QFile::encodeName(house.folder()).toStdString());
    std::error_code error;
    std::vector<fs::path> left;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().native();
        long pid = 0;
        bool ours = false;
        for (const std::string& target : targets)
            ours = ours || ZelCore::atomicFileLeftoverOf(target, name, &pid);
        struct stat st {};
        if (ours && ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)
            && !ZelPlatform::mayStillWrite(pid, st.st_mtime))
            left.push_back(it->path());
    }
    for (const fs::path& file : left) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(file.native()));
        std::error_code removeError;
        if (fs::remove(file, removeError)) {
            ZelCore::logLine("A file left by a save of the house that was cut short is removed: \""
                                 + path.toStdString() + "\"",
                             Ogre::LML_NORMAL);
            removed << path;
        } else {
            ZelCore::logLine("A file left by a save of the house that was cut short cannot be removed: \""
                                 + path.toStdString() + "\": " + removeError.message(),
                             Ogre::LML_WARNING);
        }
    }
    return removed;
}

} // namespace Zel

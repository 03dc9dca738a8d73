#include "UnpackFolder.h"

#include "FolderExchange.h"
#include "PlainFileName.h"
#include "WriterProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace Zel {

namespace {

namespace fs = std::filesystem;

const char* const kPrefix = ".unpack-";
// The note an unpacked house carries while it is moved in by two renames:
// the name of the house folder it goes to.
const char* const kNoteName = ".unpack-target";

fs::path diskPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString shown(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// The process id an unpack folder's name gives (".unpack-<id>-XXXXXX"), or
// 0 for a name of an earlier version without one.
long writerOf(const std::string& name)
{
    const std::size_t start = std::strlen(kPrefix);
    std::size_t end = start;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9')
        ++end;
    if (end == start || end >= name.size() || name[end] != '-' || end - start > 9)
        return 0;
    return std::stol(name.substr(start, end - start));
}

bool lexists(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool moveWhole(const fs::path& from, const fs::path& to, int* code)
{
    const ZelPlatform::FolderMove move = ZelPlatform::renameWithoutReplacing(from.native(), to.native(), code);
    if (move == ZelPlatform::FolderMove::Done)
        return true;
    if (move == ZelPlatform::FolderMove::Failed || lexists(to))
        return false;
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    *code = errno;
    return false;
}

bool fail(QString* error, int* code, int errorCode, const QString& what)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorCode));
    if (code)
        *code = errorCode;
    return false;
}

} // namespace

QString unpackFolderTemplate(const QString& library)
{
    return library + QLatin1Char('/') + QLatin1String(kPrefix) + QString::number(QCoreApplication::applicationPid())
        + QStringLiteral("-XXXXXX");
}

bool isUnpackFolderName(const QString& name)
{
    return name.startsWith(QLatin1String(kPrefix));
}

bool putUnpackedFolder(const QString& unpacked, const QString& target, QString* error, int* code)
{
    const fs::path fresh = diskPath(unpacked);
    const fs::path place = diskPath(target);
    int errorCode = 0;
    struct stat st {};
    if (::lstat(place.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return fail(error, code, errno, QStringLiteral("cannot look at %1").arg(target));
        // A new house folder is open to whom the library is (an unpack
        // folder is made for its owner only).
        struct stat library {};
        if (::stat(place.parent_path().c_str(), &library) == 0)
            ::chmod(fresh.c_str(), library.st_mode & 07777);
        if (!moveWhole(fresh, place, &errorCode))
            return fail(error, code, errorCode, QStringLiteral("cannot move the house into %1").arg(target));
        return true;
    }
    if (!S_ISDIR(st.st_mode))
        return fail(error, code, ENOTDIR, QStringLiteral("%1 is no folder").arg(target));
    // The new copy is open to whom the old one was.
    ::chmod(fresh.c_str(), st.st_mode & 07777);

    // One step: the new copy takes the folder's name, the old one the
    // unpack folder's, which then goes.
    const ZelPlatform::FolderMove exchange = ZelPlatform::exchangeFolders(fresh.native(), place.native(), &errorCode);
    if (exchange == ZelPlatform::FolderMove::Failed)
        return fail(error, code, errorCode, QStringLiteral("cannot put the house in place of %1").arg(target));
    if (exchange == ZelPlatform::FolderMove::Unsupported) {
        // Two steps, the new copy noting where it goes: a program ended
        // between them leaves it complete, and the next sweep moves it in.
        const fs::path note = fresh / kNoteName;
        {
            std::ofstream out(note, std::ios::binary | std::ios::trunc);
            out << place.filename().native();
            out.flush();
            if (!out)
                return fail(error, code, errno ? errno : EIO, QStringLiteral("cannot note where %1 goes").arg(unpacked));
        }
        fs::path aside = fresh;
        aside += "-old";
        std::error_code ignored;
        if (std::rename(place.c_str(), aside.c_str()) != 0) {
            errorCode = errno;
            fs::remove(note, ignored);
            return fail(error, code, errorCode, QStringLiteral("cannot move %1 aside").arg(target));
        }
        if (std::rename(fresh.c_str(), place.c_str()) != 0) {
            errorCode = errno;
            std::rename(aside.c_str(), place.c_str());
            fs::remove(note, ignored);
            return fail(error, code, errorCode, QStringLiteral("cannot put the house in place of %1").arg(target));
        }
        fs::remove(place / kNoteName, ignored);
        fs::remove_all(aside, ignored);
        return true;
    }
    // The old copy; what cannot be removed now is swept later.
    std::error_code ignored;
    fs::remove_all(fresh, ignored);
    return true;
}

UnpackLeftovers sweepUnpackLeftovers(const QString& library)
{
    UnpackLeftovers swept;
    const fs::path folder = diskPath(library);
    std::error_code error;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().native();
        std::error_code statError;
        if (name.rfind(kPrefix, 0) == 0 && name != kNoteName && it->is_directory(statError) && !it->is_symlink(statError))
            found.push_back(it->path());
    }
    for (const fs::path& path : found) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        const long writer = writerOf(path.filename().native());
        const bool mayWrite = writer > 0 ? ZelPlatform::mayStillWrite(writer, st.st_mtime)
                                         : ZelPlatform::anotherCopyMayStillWrite(st.st_mtime);
        if (mayWrite)
            continue;
        // A complete house whose place was left empty between two renames.
        std::string house;
        {
            std::ifstream note(path / kNoteName, std::ios::binary);
            std::getline(note, house);
        }
        if (!house.empty() && ZelPlatform::isPlainFileName(house) && house.rfind(kPrefix, 0) != 0
            && !lexists(folder / house)) {
            int code = 0;
            if (moveWhole(path, folder / house, &code)) {
                std::error_code ignored;
                fs::remove(folder / house / kNoteName, ignored);
                swept.placed << shown(folder / house);
                continue;
            }
        }
        std::error_code removeError;
        fs::remove_all(path, removeError);
        if (removeError)
            swept.failed << shown(path) + QStringLiteral(": ") + QString::fromStdString(removeError.message());
        else
            swept.removed << shown(path);
    }
    return swept;
}

} // namespace Zel

/*
 * Unpacks a zip into a temporary folder beside its target and puts that folder in the target's
 * place only after everything succeeded. unpackHousePackage goes through the member list first,
 * then the free space, then the archive itself. The list steers the later steps: names, sizes and
 * folder flags come from it, while the open archive supplies the bytes. Early exits go through
 * refused or notWritten, which return a result with ok still false and the problem filled in, and
 * leave the clean-up to the destructors of the archive handle and the temporary folder.
 */
#include "HousePackage.h"

#include "HouseFileNames.h"
#include "HouseSceneFile.h"
#include "InsidePath.h"
#include "UnpackFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <unzip.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace Zel {

namespace {

// Closes the archive on whichever way the unpack ends; unique_ptr does not call it for a null
// handle, so a failed open needs no case here.
struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipFile = std::unique_ptr<void, ZipCloser>;

// What a file system gives a file: whole blocks (4 KiB counted for each).
constexpr qint64 kBlock = 4096;

UnpackedHouse refused(PackageProblem problem)
{
    UnpackedHouse result;
    result.problem = std::move(problem);
    return result;
}

UnpackedHouse refused(PackageProblem::Kind kind, const QString& detail)
{
    PackageProblem problem;
    problem.kind = kind;
    problem.detail = detail;
    return refused(problem);
}

// Writing into `folder` stopped: the disk is full, or the folder cannot be
// written.
UnpackedHouse notWritten(const QString& folder, bool diskFull, const QString& detail)
{
    PackageProblem problem;
    problem.kind = diskFull ? PackageProblem::DiskFull : PackageProblem::NotWritable;
    problem.folder = folder;
    problem.detail = detail;
    return refused(problem);
}

// Less than one block, 4096 bytes, counts as full. When the free space cannot be read the answer
// is false, so a failed query alone never reports a full disk.
bool diskIsFull(const QString& folder)
{
    std::error_code error;
    const auto space = std::filesystem::space(QFile::encodeName(folder).toStdString(), error);
    return !error && space.available < static_cast<std::uintmax_t>(kBlock);
}

// Members that cannot all be files and folders at once: a file where
// another member needs a folder ("Tex" and "Tex/a.jpg").
QString clashingMember(const std::vector<PackageMember>& members)
{
    QSet<QString> folders;
    for (const PackageMember& member : members) {
        const QStringList steps = member.name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString path;
        // A folder member adds all its steps, a file all but its last: the file "Tex/a.jpg" adds
        // "Tex", the folder "Tex/Sub/" adds "Tex" and "Tex/Sub".
        for (int i = 0; i + (member.folder ? 0 : 1) < steps.size(); ++i) {
            path += (i ? QStringLiteral("/") : QString()) + steps[i];
            folders.insert(path);
        }
    }
    // Needs a pass of its own, as a file may be listed before the member that makes its path a
    // folder. Letter case counts: "tex" and "Tex" do not clash here.
    for (const PackageMember& member : members)
        if (!member.folder && folders.contains(member.name))
            return member.name;
    return QString();
}

} // namespace

bool isSafeMemberPath(const QString& path)
{
    const std::string bytes = path.toStdString();
    return path.endsWith(QLatin1Char('/')) ? ZelPlatform::isFolderInsideFolder(bytes)
                                           : ZelPlatform::isPathInsideFolder(bytes);
}

UnpackedHouse unpackHousePackage(const QString& packagePath, const QString& folder)
{
    // First what the directory says of every member: one bad member, or
    // all of them together too large, refuses them all.
    const PackageDirectory directory = readPackageDirectory(packagePath);
    if (directory.problem)
        return refused(directory.problem);
    qint64 blocks = 0;
    for (const PackageMember& member : directory.members) {
        if (!isSafeMemberPath(member.name) || member.link) {
            PackageProblem problem;
            problem.kind = PackageProblem::UnsafeMember;
            problem.member = member.name;
            problem.detail = member.link ? QStringLiteral("the member %1 is a link").arg(member.name)
                                         : QStringLiteral("the member %1 is no path inside the house folder").arg(member.name);
            return refused(problem);
        }
        // The size rounded up to whole blocks, plus one block for the member itself: 5000 bytes
        // give (5000 + 4095) / 4096 = 2, plus 1, so 3 blocks or 12288 bytes. A member of size 0
        // still counts one.
        blocks += (member.size + kBlock - 1) / kBlock + 1;
    }
    const QString clash = clashingMember(directory.members);
    if (!clash.isEmpty())
        return refused(PackageProblem::Damaged, QStringLiteral("the member %1 is a file and a folder").arg(clash));
    if (PackageProblem problem = expansionProblem(directory.expanded, QFileInfo(packagePath).size()))
        return refused(problem);

    // Then the disk it goes to must hold it beside the copy it replaces.
    const QFileInfo target(folder);
    // The parent of the target, made before the space query below because that needs a path that
    // exists.
    const QString library = target.absolutePath();
    if (!QDir().mkpath(library))
        return notWritten(library, diskIsFull(library), QStringLiteral("cannot make %1").arg(library));
    std::error_code spaceError;
    const auto space = std::filesystem::space(QFile::encodeName(library).toStdString(), spaceError);
    const qint64 needed = blocks * kBlock;
    // A failed query skips this test; a disk that runs out is then noticed by the writes below.
    if (!spaceError && static_cast<std::uintmax_t>(needed) > space.available) {
        PackageProblem problem;
        problem.kind = PackageProblem::NoRoom;
        problem.expanded = needed;
        problem.available = static_cast<qint64>(space.available);
        problem.detail = QStringLiteral("its members need %1 bytes on a disk with %2 free").arg(needed).arg(problem.available);
        return refused(problem);
    }
    // Until setAutoRemove(false) below, each return makes this object delete the folder with what
    // was unpacked into it.
    QTemporaryDir staging(unpackFolderTemplate(library));
    if (!staging.isValid())
        return notWritten(library, diskIsFull(library), QStringLiteral("cannot unpack beside %1").arg(folder));

    ZipFile zip(unzOpen64(QFile::encodeName(packagePath).constData()));
    if (!zip)
        return refused(PackageProblem::Damaged, QStringLiteral("not a zip package: %1").arg(packagePath));
    UnpackedHouse result;
    int rc = unzGoToFirstFile(zip.get());
    // List and archive are walked in step, which relies on the list being in archive order. A
    // continue that skipped unzGoToNextFile would pair the next name with the wrong member's
    // bytes.
    for (const PackageMember& member : directory.members) {
        if (rc != UNZ_OK)
            return refused(PackageProblem::Damaged, QStringLiteral("damaged package: %1").arg(packagePath));
        // Names stay as the package has them: on a case-sensitive system a
        // name written otherwise is another file than the one the house's
        // scene names. A checked name spells its path one way only.
        const QString relative = member.folder ? member.name.chopped(1) : member.name;
        if (member.folder) {
            if (!QDir(staging.path()).mkpath(relative))
                return notWritten(library, diskIsFull(library), QStringLiteral("cannot make the folder %1").arg(relative));
        } else {
            const QString out = staging.path() + QLatin1Char('/') + relative;
            // A package may hold a file without a member for its folder, so the parent folders are
            // made here too.
            if (!QDir().mkpath(QFileInfo(out).absolutePath()))
                return notWritten(library, diskIsFull(library), QStringLiteral("cannot unpack %1").arg(member.name));
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return notWritten(library, file.error() == QFileDevice::ResourceError || diskIsFull(library),
                                  QStringLiteral("cannot unpack %1: %2").arg(member.name, file.errorString()));
            const MemberRead read = readCurrentMember(zip.get(), member.size, [&file](const char* data, int n) {
                return file.write(data, n) == n;
            });
            const bool flushed = read == MemberRead::Whole && file.flush();
            // The cause is taken before close, which can reset the file's error and its text; the
            // later test of file.error() still sees a failure of the close itself.
            const bool full = file.error() == QFileDevice::ResourceError || diskIsFull(library);
            const QString why = file.errorString();
            file.close();
            if (read == MemberRead::Damaged)
                return refused(PackageProblem::Damaged, QStringLiteral("the member %1 is damaged").arg(member.name));
            if (!flushed || file.error() != QFileDevice::NoError)
                return notWritten(library, full, QStringLiteral("cannot unpack %1: %2").arg(member.name, why));
            // A name that comes twice is listed once, at its later place, as on disk the later
            // member has overwritten the earlier one.
            result.files.removeAll(relative);
            result.files.append(relative);
        }
        rc = unzGoToNextFile(zip.get());
    }
    zip.reset();

    std::vector<std::string> names;
    for (const QString& file : result.files)
        names.push_back(file.toStdString());
    const std::string house = ZelPlatform::groupOfResourceName(QFileInfo(packagePath).fileName().toStdString());
    result.sceneFile = QString::fromStdString(ZelPlatform::chooseHouseSceneFile(names, house));
    // A package without the house's scene file is no house: the copy here
    // stays.
    if (result.sceneFile.isEmpty())
        return refused(PackageProblem::NoSceneFile, QStringLiteral("no scene file of the house %1").arg(QString::fromStdString(house)));

    // Everything came out whole: the unpacked folder takes the house
    // folder's place as a whole.
    QString error;
    int code = 0;
    if (!putUnpackedFolder(staging.path(), folder, &error, &code))
        return notWritten(library, code == ENOSPC || diskIsFull(library), error);
    // The unpacked folder is now the house folder, so the destructor must no longer remove it.
    staging.setAutoRemove(false);
    result.ok = true;
    return result;
}

} // namespace Zel

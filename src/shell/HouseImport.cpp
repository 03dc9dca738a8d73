#include "HouseImport.h"

#include "FolderTree.h"
#include "HouseIdentity.h"
#include "HouseSceneFile.h"
#include "SceneFileNames.h"
#include "ZelZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace Zel {

namespace {

// The most houses one user can import in one second.
constexpr int kMaxSameSecond = 1000;

// Collects the package members of folder (prefix: their path inside the
// package), scene files and links to folders left out.
void collectMembers(const QString& folder, const QString& prefix,
                    std::vector<ZelCore::ZelZipArchive::PackageMember>& members, HouseImport& result)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString shown = prefix + name;
        if (!isPortableFileName(name)) {
            result.notes << QStringLiteral("\"%1\" is left out: its name cannot stand in a package").arg(shown);
            continue;
        }
        if (entry.isDir()) {
            if (entry.isSymLink()) {
                result.notes << QStringLiteral("\"%1\" is left out: it is a link to a folder").arg(shown);
                continue;
            }
            collectMembers(entry.filePath(), shown + QLatin1Char('/'), members, result);
            continue;
        }
        // Scene files are no resources of the house: the chosen one is copied
        // beside the package, the others (backups too) stay behind.
        if (!ZelPlatform::sceneFileExtension(name.toStdString()).empty()) {
            if (prefix.isEmpty())
                continue;
            result.notes << QStringLiteral("\"%1\" is left out: it is a scene file").arg(shown);
            continue;
        }
        if (!entry.isFile()) {
            result.notes << QStringLiteral("\"%1\" is left out: it is no regular file").arg(shown);
            continue;
        }
        members.push_back({shown.toStdString(), entry.filePath().toStdString()});
        result.members << shown;
    }
}

// Creates a folder of its own below library, named as the library names a
// house folder it makes (freeLibraryName: base, else base_2, base_3, ...).
QString claimFolder(const QString& library, const QString& base, QString* name)
{
    for (int attempt = 0; attempt < kMaxSameSecond; ++attempt) {
        const QString candidate = freeLibraryName(library, base);
        const QString folder = libraryHouseFolder(library, candidate);
        if (QDir().mkdir(folder)) {
            *name = candidate;
            return folder;
        }
        // mkdir fails when the folder appeared meanwhile: then the next free
        // name; a folder that is not there cannot be made at all.
        if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
            return QString();
    }
    return QString();
}

HouseImport failed(HouseImport result, HouseImport::Status status, const QString& why)
{
    if (!result.houseFolder.isEmpty())
        removeFolderTree(result.houseFolder);
    result.status = status;
    result.error = why;
    result.target.clear();
    return result;
}

} // namespace

HouseImport importHouseFolder(const QString& scenePath, const QString& userName, const QString& houseLibrary,
                              const QDateTime& when)
{
    HouseImport result;
    if (!isPortableFileName(userName))
        return failed(result, HouseImport::Status::BadUserName,
                      QStringLiteral("the user name \"%1\" cannot stand in a folder name").arg(userName));
    const QFileInfo scene(scenePath);
    const QString extension = QString::fromStdString(ZelPlatform::sceneFileExtension(scene.fileName().toStdString()));
    if (extension.isEmpty() || !scene.isFile())
        return failed(result, HouseImport::Status::NotASceneFile,
                      QStringLiteral("\"%1\" is no .osm or .scene file").arg(scenePath));

    // The source is listed before the house folder exists, so that a scene
    // picked inside the library never packs the new house into itself.
    std::vector<ZelCore::ZelZipArchive::PackageMember> members;
    collectMembers(scene.absolutePath(), QString(), members, result);

    if (!QDir().mkpath(houseLibrary))
        return failed(result, HouseImport::Status::NoHouseFolder,
                      QStringLiteral("the house library \"%1\" cannot be created").arg(houseLibrary));
    const QString base = timeStampedHouseName(userName, when);
    result.houseFolder = claimFolder(houseLibrary, base, &result.houseName);
    if (result.houseFolder.isEmpty())
        return failed(result, HouseImport::Status::NoHouseFolder,
                      QStringLiteral("no new house folder \"%1\" can be created in \"%2\"").arg(base, houseLibrary));

    // The scene file's copy is "house.osm" or "house.scene"; the house's
    // package is named after it.
    const HouseIdentity house =
        HouseIdentity::inLibraryFolder(houseLibrary, result.houseName, QStringLiteral("house") + extension);
    ZelCore::ZelZipArchive writer;
    if (!writer.writePackage(house.packageFile().toStdString(), members))
        return failed(result, HouseImport::Status::PackageNotWritten, QString::fromStdString(writer.lastError()));

    result.target = house.sceneFile();
    if (!QFile::copy(scene.absoluteFilePath(), result.target))
        return failed(result, HouseImport::Status::SceneNotCopied,
                      QStringLiteral("\"%1\" cannot be copied into the house folder").arg(scenePath));
    return result;
}

} // namespace Zel

// Importing a foreign scene as a new house: the scene file's folder is
// copied into a new house folder of the library, never changed itself.
//
// The house folder "<user>_<MMddhhmmss>" (with "_2", "_3", ... when
// that name is taken) holds "house.zip", the package of every file of the
// source folder except scene files (any ".osm" or ".scene", the program's
// one rule: ZelPlatform::sceneFileExtension), sub-folders under their
// relative path, and the copy of the scene file "house.osm" or
// "house.scene". The folder is claimed before anything is written, so two
// imports never share one, and it is removed again when the import fails:
// no half-made house stays.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Zel {

struct HouseImport {
    enum class Status { Done, BadUserName, NotASceneFile, NoHouseFolder, PackageNotWritten, SceneNotCopied };
    Status status = Status::Done;
    // "<user>_<MMddhhmmss>", with a numeric suffix when taken.
    QString houseName;
    QString houseFolder;
    // The scene file in the house folder.
    QString target;
    // The package's member names, in the order written.
    QStringList members;
    // Entries left out of the package, each with the reason.
    QStringList notes;
    // Why the import failed (empty when done).
    QString error;

    bool done() const { return status == Status::Done; }
};

// Imports the scene file at scenePath with its folder into a new house
// folder below houseLibrary ("…/Module/House"), named after userName and
// when.
HouseImport importHouseFolder(const QString& scenePath, const QString& userName, const QString& houseLibrary,
                              const QDateTime& when);

} // namespace Zel

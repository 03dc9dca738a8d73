// The folders a house package is unpacked into before the house takes its
// place in the library: ".unpack-<process id>-XXXXXX" beside the house
// folder. The house folder is replaced by the unpacked one as a whole (the
// two folders exchanged in one step of the file system, or, where it cannot
// do that, moved in two renames with a note that names the house folder), so
// a fetch cut short at any moment leaves the old copy or the new one, never
// a mix. What a fetch cut short leaves beside the house folders is swept on
// the next start or fetch, once its process is surely gone.
#pragma once

#include <QString>
#include <QStringList>

namespace Zel {

// The template of a new unpack folder in `library` (for QTemporaryDir).
QString unpackFolderTemplate(const QString& library);

// True when `name` (a file name in the library) is an unpack folder's.
bool isUnpackFolderName(const QString& name);

// Puts the unpacked folder `unpacked` in the place of `target` (a folder
// beside it, or nothing yet) as a whole; the old copy is removed. False, with
// why in `error` (English) and the system's errno in `code`, when it could
// not: then `target` is as it was and `unpacked` is still there.
bool putUnpackedFolder(const QString& unpacked, const QString& target, QString* error, int* code = nullptr);

// What a sweep of the library did.
struct UnpackLeftovers {
    // Unpack folders removed (their paths).
    QStringList removed;
    // House folders a fetch cut short between its two renames had left
    // unplaced, now put in place (their paths).
    QStringList placed;
    // Unpack folders that could not be removed, with why.
    QStringList failed;
};

// Sweeps the unpack folders of `library` whose process is surely gone
// (ZelPlatform::mayStillWrite by the id in the name; for a name without one,
// of an earlier version, ZelPlatform::anotherCopyMayStillWrite): a complete
// house whose note names a house folder that is not there takes its place,
// the rest is removed. A folder some process may still be filling stays.
UnpackLeftovers sweepUnpackLeftovers(const QString& library);

} // namespace Zel

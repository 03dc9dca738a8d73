// Packing a house folder into the zip package the service keeps: one
// member per file (files of sub-folders under their relative path with
// "/"), deflated at the default level, with a zeroed file-information
// record and no extra fields or comments. Backup files (names holding
// "_bak.") stay out of the package and stay on disk. The package is written
// under a temporary name beside its target and takes the target's name only
// when every file went in; a failed pack leaves the target as it was.
#pragma once

#include <QString>
#include <QStringList>

namespace Zel {

struct PackedHouse {
    bool ok = false;
    // Why it failed, and the file that could not be read (when that was it).
    QString error;
    QString unreadableFile;
    // Member names written, in package order.
    QStringList members;
};

PackedHouse packHouseFolder(const QString& folder, const QString& zipPath);

// The temporary name a package is written under until it is complete.
QString packingTemporaryPath(const QString& zipPath);

} // namespace Zel

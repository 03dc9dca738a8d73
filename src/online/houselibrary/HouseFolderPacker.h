// Packing a house folder into the zip package the service keeps: one
// member per file (files of sub-folders under their relative path with
// "/"), deflated at the default level, with a zeroed file-information
// record and no extra fields or comments. Member names are GB2312, as the
// packages of the program's Windows days have them: a file named in UTF-8
// goes in under the GB2312 spelling of its name, a file whose name on disk
// is not UTF-8 (stored so already) under its name byte for byte. Backup files (names holding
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
    // Member names written (as the program reads them), in package order.
    QStringList members;
};

PackedHouse packHouseFolder(const QString& folder, const QString& zipPath);

// The temporary name a package is written under until it is complete.
QString packingTemporaryPath(const QString& zipPath);

} // namespace Zel

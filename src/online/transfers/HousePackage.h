// Unpacking a house package (a zip archive) into its folder under
// "Module/House/".
//
// Every member is checked before anything is written: a member whose path
// is absolute, holds a ".." component or is a link refuses the whole
// package. Member names are written in lower case, sub-folders kept. The
// members are first unpacked beside the folder and moved in only when all of
// them came out whole, so a refused or damaged package leaves no files.
#pragma once

#include <QString>
#include <QStringList>

namespace Zel {

struct UnpackedHouse {
    bool ok = false;
    QString error;
    // Files written, relative to the folder, in lower case, package order.
    QStringList files;
    // The scene file among them (the last member naming "osm" or "scene"
    // that is not a "_bak." backup), or empty.
    QString sceneFile;
};

// A member path is safe when it stays inside the folder it is unpacked into.
bool isSafeMemberPath(const QString& path);

UnpackedHouse unpackHousePackage(const QString& packagePath, const QString& folder);

} // namespace Zel

// Unpacking a house package (a zip archive) into its folder under
// "Module/House/".
//
// Every member is checked before anything is written: a member whose path
// is absolute, holds a ".." component or is a link refuses the whole
// package. Member names are written as the package stores them, letter case
// included, sub-folders kept. The members are first unpacked beside the
// folder and moved in only when all of them came out whole, so a refused or
// damaged package leaves no files.
#pragma once

#include <QString>
#include <QStringList>

namespace Zel {

struct UnpackedHouse {
    bool ok = false;
    QString error;
    // The package itself could not be read whole: it is no zip archive, or
    // its directory or a member's data is broken.
    bool damaged = false;
    // Files written, relative to the folder, in package order.
    QStringList files;
    // The scene file among them (the last one isHouseSceneFileName takes),
    // or empty.
    QString sceneFile;
};

// A house's scene file: its name holds "osm" or "scene" and is no "_bak."
// backup, in any letter case.
bool isHouseSceneFileName(const QString& name);

// A member path is safe when it stays inside the folder it is unpacked into.
bool isSafeMemberPath(const QString& path);

UnpackedHouse unpackHousePackage(const QString& packagePath, const QString& folder);

} // namespace Zel

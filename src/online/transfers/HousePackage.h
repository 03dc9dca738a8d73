// Unpacking a house package (a zip archive) into its folder under
// "Module/House/".
//
// Every member is checked before anything is written: a member whose path
// is no path inside the house folder by the one rule for such paths
// (ZelPlatform::isPathInsideFolder: steps of plain names separated by "/",
// one spelling per file, so no "..", ".", empty step, backslash, drive or
// leading "/") or that is a link refuses the whole package. Member names are
// written as the package stores them, letter case included, sub-folders
// kept. The members are first unpacked beside the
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
    // The scene file among the files of the folder itself, as the program's
    // one rule chooses it (ZelPlatform::chooseHouseSceneFile) for the house
    // the package stands for, or empty.
    QString sceneFile;
};

// A member path is safe when it names one file inside the folder it is
// unpacked into (ZelPlatform::isPathInsideFolder), or, ending in "/", one
// folder there (ZelPlatform::isFolderInsideFolder).
bool isSafeMemberPath(const QString& path);

// Unpacks the package at packagePath into folder. The house it stands for,
// whose scene file is chosen, is the package's file name without its last
// extension ("Cosmos.zip" holds the house "Cosmos").
UnpackedHouse unpackHousePackage(const QString& packagePath, const QString& folder);

} // namespace Zel

// Unpacking a house package (a zip archive) into its folder under
// "Module/House/".
//
// The whole package is checked before anything is written: a member whose
// path is no path inside the house folder by the one rule for such paths
// (ZelPlatform::isPathInsideFolder: steps of plain names separated by "/",
// one spelling per file, so no "..", ".", empty step, backslash, drive or
// leading "/") or that is a link refuses the whole package, and so do
// members that would expand past the program's limits (PackageLimits.h) or
// the free space of the disk the house goes to. Member names are written as
// the package stores them, letter case included, sub-folders kept; a member
// that inflates past its declared size stops the unpack, and a package
// without the house's scene file is no house. The members are
// unpacked into a folder beside the house folder (UnpackFolder.h), which
// replaces the house folder as a whole once all of them came out whole, so
// a refused, damaged or cut-short package leaves the folder as it was and
// no files of its own.
#pragma once

#include "PackageCheck.h"

#include <QString>
#include <QStringList>

namespace Zel {

struct UnpackedHouse {
    bool ok = false;
    // Why it was not unpacked (with what happened in English, for the log).
    PackageProblem problem;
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

// Unpacks the package at packagePath into folder, replacing what the folder
// held. The house it stands for, whose scene file is chosen, is the
// package's file name without its last extension ("Cosmos.zip" holds the
// house "Cosmos").
UnpackedHouse unpackHousePackage(const QString& packagePath, const QString& folder);

} // namespace Zel

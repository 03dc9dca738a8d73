// The program's own limits on what a package it takes from the service (a
// house package it unpacks, a product package it loads) may expand to. A
// package whose members would expand past them is refused before anything
// of it is written or loaded; the free space of the disk a house goes to is
// a limit too (PackageCheck.h).
#pragma once

#include <QtGlobal>

namespace Zel {

// What all the members of one package may expand to together: 2 GiB.
constexpr qint64 kPackageMaxExpandedBytes = qint64(2) << 30;
// How many times the package's own size its members may expand to. Scene
// files, meshes and pictures pack to a half or a tenth of their size; a
// package of zeros packs a thousandfold.
constexpr qint64 kPackageMaxExpansionRatio = 100;
// Members that expand to no more than this together are taken at any ratio
// (a few small text files pack very well).
constexpr qint64 kPackageAnyRatioBytes = qint64(16) << 20;

} // namespace Zel

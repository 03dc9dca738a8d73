// What a save of a house that was cut short left in its folder: the
// temporary file of its scene file or of its house package
// (".<file>.tmp<process>.<n>", see ZelAtomicFile.h), which nothing ever
// takes again. An open and a save of the house remove its own such files,
// and only those whose writer is surely gone.
#pragma once

#include "HouseIdentity.h"

#include <QStringList>

namespace Zel {

// Removes the temporary files of writes of the house's scene file and house
// package lying in its folder whose writing process no longer runs (see
// ZelPlatform::mayStillWrite). Another file's temporary files, and those a
// live writer may still be using, stay. Each file removed, or that could not
// be removed, is logged. Returns the files removed.
QStringList removeHouseLeftovers(const HouseIdentity& house);

} // namespace Zel

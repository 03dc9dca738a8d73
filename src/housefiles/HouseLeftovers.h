// What writes of houses that were cut short left behind, which nothing ever
// takes again: in a house's folder, the temporary file of its scene file,
// of its house package or of one of its pictures (".<file>.tmp<process>.<n>",
// see ZelAtomicFile.h); in the house library, the hidden folder a save as
// was putting a new house together in (NewHouseFolder.h, same form). An
// open and a save of the house remove its own such files, the program's
// start and every save as the library's folders; only those whose writer
// is surely gone.
#pragma once

#include "HouseIdentity.h"

#include <QStringList>

namespace Zel {

// Removes the temporary files of writes of the house's scene file, house
// package and pictures ("<base>.jpg", "<base>_<scheme>.jpg") lying in its
// folder whose writing process no longer runs (see
// ZelPlatform::mayStillWrite). Another file's temporary files, and those a
// live writer may still be using, stay. Each file removed, or that could not
// be removed, is logged. Returns the files removed.
QStringList removeHouseLeftovers(const HouseIdentity& house);

// Removes the folders of the house library `library` in which a save as
// that was cut short was putting a new house together, once their writing
// process no longer runs; logged as above. Returns the folders removed.
QStringList removeLibraryLeftovers(const QString& library);

} // namespace Zel

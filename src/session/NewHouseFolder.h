// The house folder a save as makes, never seen half made: its files are
// copied whole into a hidden folder beside it, named as ZelAtomicFile.h
// names what is being put together (".<name>.tmp<process>.<n>"), and that
// folder takes the house folder's name only once every copy is whole and on
// disk. A program that ends in the middle leaves only the hidden folder,
// which removeLibraryLeftovers (src/housefiles/HouseLeftovers.h) sweeps
// once its writer is surely gone. When a folder of that name is there
// already, the copies move into it one by one, and a file it holds is kept.
#pragma once

#include "HousePairInstall.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Zel {

struct NewHouseFile {
    // The file copied, as the disk spells its path.
    std::filesystem::path from;
    // Its name in the new folder, as the disk spells it.
    std::string name;
};

struct NewHouseFolderFailure {
    // The file whose copy failed (its place in the list); -1 when the folder
    // itself could not be made or take its name.
    int file = -1;
    // The system's words, for the log.
    std::string detail;
    // The system's error number of the step that failed (WriteFailure.h).
    int errorNumber = 0;
};

// Makes the folder `folder` holding copies of `files`. A step that fails
// leaves nothing behind (the folder, when it was there already, as it was)
// and false with *failure. `move` renames the hidden folder to its name
// (null for a rename; tests put a step of their own here).
bool makeNewHouseFolder(const std::filesystem::path& folder, const std::vector<NewHouseFile>& files,
                        const HouseFileMove& move, NewHouseFolderFailure* failure);

} // namespace Zel

// What of a scene's resources a load could not read: the engine notes each
// one while the load runs, and the caller reads them once the load is back.
#pragma once

#include <string>

namespace ZelCore {

struct SceneLoadProblem {
    enum class Kind {
        // The house package beside the scene file is there but cannot be
        // read (not a zip, cut short, or OGRE refuses what it holds).
        UnreadableHousePackage,
        // The scene names a house package beside its file that is not there.
        MissingHousePackage,
    };
    Kind kind = Kind::UnreadableHousePackage;
    // The file, as a path of the program folder's disk (UTF-8).
    std::string file;
    // OGRE's or the system's own words, for the log.
    std::string detail;
};

} // namespace ZelCore

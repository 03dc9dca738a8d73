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
        // A model (mesh) a dotScene names that no package or folder of the
        // scene holds.
        MissingMesh,
        // A model a dotScene names that is there but does not load.
        UnreadableMesh,
    };
    Kind kind = Kind::UnreadableHousePackage;
    // The file: a package as a path of the program folder's disk, a model by
    // the name the scene gives it (UTF-8).
    std::string file;
    // OGRE's or the system's own words, for the log.
    std::string detail;
};

} // namespace ZelCore

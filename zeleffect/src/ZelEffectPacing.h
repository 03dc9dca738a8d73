// Counters that spread the effects' render work over frames.
//
// There is one of each for the whole library, shared by every effect of a
// kind, so the work of several effects of one kind is spread over frames, not
// multiplied by their number. They are plain integers: the library is used
// only on the thread that owns the OGRE scene at the time.
#pragma once

namespace ZelCore {

struct EffectPacing {
    static int planarCounter;   // glass and mirror render-texture updates
    static int cubeFaceCounter; // the face the next cube-map update renders
    static int cubemapNumber;   // the number last handed to a new cube map
    static int measureCounter;  // distance refresh of the dimension labels

    // Advances the glass/mirror counter on every update call (also for effects
    // out of view); true when it comes to 2, the one call in three on which a
    // glass or mirror may render: the 2nd, 5th, 8th, ... call.
    static bool planarTurn();
    // The face (0 to 5) the calling cube map renders now; faces follow each
    // other 0, 1, ..., 5, 0, ... across all cube maps.
    static int nextCubeFace();
    // Number of a new cube map: 1 for the first of a run, never reused.
    static int nextCubemapNumber();
    // True for the update call of a dimension-label object that re-measures
    // the distances: the first call, then every tenth call across all of them.
    static bool measureTurn();
};

} // namespace ZelCore

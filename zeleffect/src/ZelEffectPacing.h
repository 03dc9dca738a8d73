// Counters that spread an effect's render work over frames.
//
// Every effect object keeps its own pacer, so several effects of one kind each
// keep their own cadence: two mirrors both update, two cube maps both complete
// their six faces. They are plain integers: the library is used only on the
// thread that owns the OGRE scene at the time.
#pragma once

namespace ZelCore {

// Glass and mirror: advances on every update call (also out of view); its
// turn is the one call in three on which the effect may render: the 2nd,
// 5th, 8th, ... call of that effect.
struct PlanarPacer {
    int counter = 0;
    bool turn();
};

// Cube map: the face (0 to 5) the next update renders; faces follow each
// other 0, 1, ..., 5, 0, ... for each cube map.
struct CubeFacePacer {
    int counter = 0;
    int nextFace();
};

// Dimension labels: the distance refresh runs on the first update call of
// the object, then on every tenth.
struct MeasurePacer {
    int counter = 0;
    bool turn();
};

// Number of a new cube map: 1 for the first of a run, never reused. One
// counter for the whole library, so names never clash.
int nextCubemapNumber();

} // namespace ZelCore

/*
 * Steps the wrapping counters that choose on which update calls an effect does its work.
 */
#include "ZelEffectPacing.h"

namespace ZelCore {

namespace {
int g_cubemapNumber = 0;
}

bool PlanarPacer::turn()
{
    counter = (counter + 1) % 3;
    return counter == 2;
}

int CubeFacePacer::nextFace()
{
    // Wraps on the next call, so counter rests at 6 after face 5.
    if (counter == 6)
        counter = 0;
    return counter++;
}

bool MeasurePacer::turn()
{
    const int v = counter % 10;
    if (v == 0) {
        counter = 1;
        return true;
    }
    counter = v + 1;
    return false;
}

int nextCubemapNumber()
{
    return ++g_cubemapNumber;
}

} // namespace ZelCore

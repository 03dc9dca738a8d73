/*
 * Wraps an angle into one turn with fmod, then corrects by 360 at most once.
 */
#include "AngleRange.h"

#include <cmath>

float degreesWithinHalfTurn(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    float r = std::fmod(degrees, 360.0f);
    if (r > 180.0f)
        r -= 360.0f;
    else if (r <= -180.0f)
        r += 360.0f;
    return r;
}

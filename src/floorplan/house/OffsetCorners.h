// Offset rectangles of segments and crossings of their sides, shared by the
// wall outlines and the casing outlines.
#pragma once

#include "HouseGeneration.h"

namespace ZelHouse {

// The corners P0 .. P3 of offsetSegment for the segment a-b.
struct OffsetCorners
{
    Ogre::Vector2 p[4];

    static OffsetCorners of(double x1, double y1, double x2, double y2, double offset)
    {
        float c[8];
        offsetSegment(x1, y1, x2, y2, sideAngle(x1, y1, x2, y2), offset, c);
        OffsetCorners r;
        for (int i = 0; i < 4; ++i)
            r.p[i] = Ogre::Vector2(c[2 * i], c[2 * i + 1]);
        return r;
    }
    static OffsetCorners of(const Ogre::Vector2& a, const Ogre::Vector2& b, double offset)
    {
        return of(a.x, a.y, b.x, b.y, offset);
    }
};

// Crossing of the infinite lines a1a2 and b1b2; exactly (0, 0) when parallel.
inline Ogre::Vector2 crossing(const Ogre::Vector2& a1, const Ogre::Vector2& a2, const Ogre::Vector2& b1,
                              const Ogre::Vector2& b2)
{
    return lineIntersection(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y);
}

inline bool isOrigin(const Ogre::Vector2& v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

} // namespace ZelHouse

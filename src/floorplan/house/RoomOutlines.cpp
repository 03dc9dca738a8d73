// Inner and outer outlines of a room polygon: its edges moved sideways by
// the wall half-thickness and joined at their crossings.
#include "HouseGeneration.h"

#include <algorithm>
#include <cmath>

namespace ZelHouse {
namespace {

const double kPi = 3.1415926;

// Taken as lines, p[0]-p[2] and p[1]-p[3] are the two sides that run along the segment.
struct Corners
{
    Ogre::Vector2 p[4];  // P0 .. P3 of offsetSegment
};

Corners offsetCorners(double x1, double y1, double x2, double y2, double offset)
{
    float c[8];
    offsetSegment(x1, y1, x2, y2, sideAngle(x1, y1, x2, y2), offset, c);
    Corners r;
    for (int i = 0; i < 4; ++i)
        r.p[i] = Ogre::Vector2(c[2 * i], c[2 * i + 1]);
    return r;
}

Ogre::Vector2 cross(const Ogre::Vector2& a1, const Ogre::Vector2& a2, const Ogre::Vector2& b1,
                    const Ogre::Vector2& b2)
{
    return lineIntersection(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y);
}

bool isOrigin(const Ogre::Vector2& v) { return v.x == 0.0f && v.y == 0.0f; }

} // namespace

// Angle in radians, from 0 to pi, that depends on the slope alone: swapping the x values changes
// nothing. A level segment gives 90 degrees; (0,0)-(0,4) has sine -1 and gives 180. A segment of
// zero length counts as level.
double sideAngle(double x1, double y1, double x2, double y2)
{
    const double len = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
    double sine = len > 0.0 ? (y1 - y2) / len : 0.0;
    // Rounding can push the ratio just past 1, where asin returns NaN.
    sine = std::max(-1.0, std::min(1.0, sine));
    return (90.0 - std::asin(sine) * 180.0 / kPi) * kPi / 180.0;
}

// Accepts an open or closed point list and returns a closed one without repeated neighbours. On
// false, cleaned may hold leftovers, so the result has to be checked.
bool cleanRoomPolygon(const std::vector<PlanPointF>& closed, std::vector<PlanPointF>& cleaned,
                      std::string* why)
{
    cleaned.clear();
    for (const PlanPointF& p : closed) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            if (why)
                *why = "a point is not a finite number";
            return false;
        }
        if (cleaned.empty() || cleaned.back().x != p.x || cleaned.back().y != p.y)
            cleaned.push_back(p);
    }
    // The closing point goes before the count, so A, B, A is seen as two points and rejected.
    if (cleaned.size() > 1 && cleaned.front().x == cleaned.back().x && cleaned.front().y == cleaned.back().y)
        cleaned.pop_back();
    if (cleaned.size() < 3) {
        if (why)
            *why = "fewer than three distinct points";
        return false;
    }
    // Shoelace sum, twice the signed area: a unit square gives 2 or -2 depending on direction.
    double area = 0.0;
    for (size_t i = 0; i < cleaned.size(); ++i) {
        const PlanPointF& a = cleaned[i];
        const PlanPointF& b = cleaned[(i + 1) % cleaned.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-9) {
        if (why)
            *why = "the outline encloses no area";
        return false;
    }
    cleaned.push_back(cleaned.front());
    return true;
}

RoomOutlines computeRoomOutlines(const std::vector<PlanPointF>& closedPolygon, float halfThickness)
{
    RoomOutlines out;
    const size_t n = closedPolygon.size();
    if (n < 4)
        return out;
    std::vector<Corners> rects;
    std::vector<Ogre::Vector2> listA, listB;
    for (size_t i = 0; i + 1 < n; ++i) {
        const PlanPointF& a = closedPolygon[i];
        const PlanPointF& b = closedPolygon[(i + 1) % n];
        rects.push_back(offsetCorners(a.x, a.y, b.x, b.y, halfThickness));
        // Corner i lies between edges i-1 and i. Corner 0 needs the last edge, so it is worked out
        // after the loop and inserted in front, which makes list index and polygon index agree.
        if (i == 0)
            continue;
        const Corners& p = rects[i - 1];
        const Corners& c = rects[i];
        Ogre::Vector2 ca = cross(p.p[0], p.p[2], c.p[0], c.p[2]);
        // Parallel sides yield (0, 0) instead of a crossing. Where two edges continue in line, the
        // end shared by both sides is taken.
        if (isOrigin(ca))
            ca = (p.p[0] == c.p[0] || p.p[0] == c.p[2]) ? p.p[0] : p.p[2];
        Ogre::Vector2 cb = cross(p.p[1], p.p[3], c.p[1], c.p[3]);
        if (isOrigin(cb))
            cb = (p.p[1] == c.p[1] || p.p[1] == c.p[3]) ? p.p[1] : p.p[3];
        listA.push_back(ca);
        listB.push_back(cb);
    }
    const Corners& last = rects.back();
    const Corners& first = rects.front();
    Ogre::Vector2 ca = cross(last.p[0], last.p[2], first.p[0], first.p[2]);
    if (isOrigin(ca))
        ca = (last.p[0] == first.p[0] || last.p[2] == first.p[0]) ? first.p[0] : first.p[2];
    Ogre::Vector2 cb = cross(last.p[1], last.p[3], first.p[1], first.p[3]);
    if (isOrigin(cb))
        cb = (last.p[1] == first.p[1] || last.p[3] == first.p[1]) ? first.p[1] : first.p[3];
    listA.insert(listA.begin(), ca);
    listB.insert(listB.begin(), cb);

    out.polygon.assign(closedPolygon.begin(), closedPolygon.end() - 1);
    // Side A is outer for orientation 1 and inner otherwise. Reversing all three lists keeps index
    // i on the same corner, which buildWallFaces relies on.
    if (polygonOrientation(closedPolygon) == 1) {
        out.inner = listB;
        out.outer = listA;
    } else {
        std::reverse(listA.begin(), listA.end());
        std::reverse(listB.begin(), listB.end());
        std::reverse(out.polygon.begin(), out.polygon.end());
        out.inner = listA;
        out.outer = listB;
    }
    return out;
}

} // namespace ZelHouse

// Cutting a room's polygons along the wall lines drawn across it.
#include "HouseGeneration.h"

#include "ManualCreateRoom.h"

#include <algorithm>
#include <cmath>

namespace ZelHouse {
namespace {

bool samePoint(const PlanPointF& a, const PlanPointF& b)
{
    return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12;
}

bool onEdge(const PlanPointF& from, const PlanPointF& to, const PlanPointF& p)
{
    int side = -1;
    ZelCore::sideOfSegment(static_cast<float>(from.x), static_cast<float>(from.y), static_cast<float>(to.x),
                           static_cast<float>(to.y), static_cast<float>(p.x), static_cast<float>(p.y), &side);
    return side == 0;
}

// Expects the closing point to repeat the first, so pairs of neighbours already cover the last
// side and the modulo does not wrap.
bool onBoundary(const std::vector<PlanPointF>& polygon, const PlanPointF& p)
{
    const size_t count = polygon.size();
    for (size_t i = 0; i + 1 < count; ++i)
        if (onEdge(polygon[i], polygon[(i + 1) % count], p))
            return true;
    return false;
}

} // namespace

bool removeRepeatedPoints(std::vector<PlanPointF>& points)
{
    bool removed = false;
    for (size_t i = 1; i < points.size();) {
        // i stays put after an erase, so a run of equal points shrinks to its first one.
        if (samePoint(points[i], points[i - 1])) {
            points.erase(points.begin() + static_cast<long>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

// Splits the first polygon that has both wall ends on its boundary. The wall is a copy because it
// may be reversed to run from the entry to the exit of the walk; on false the polygons are
// unchanged.
bool cutPolygonsAlong(std::vector<std::vector<PlanPointF>>& polygons, std::vector<PlanPointF> wall)
{
    if (wall.size() < 2)
        return false;
    std::vector<PlanPointF> ends{wall.front(), wall.back()};
    for (size_t r = 0; r < polygons.size(); ++r) {
        std::vector<PlanPointF> poly = polygons[r];
        if (poly.size() < 4 || !onBoundary(poly, ends[0]) || !onBoundary(poly, ends[1]))
            continue;
        poly.pop_back();
        const size_t m = poly.size();
        std::vector<PlanPointF> a, b;
        bool inside = false;
        size_t e0 = 0;
        for (size_t j = 0; j < m; ++j) {
            const PlanPointF& from = poly[j];
            const PlanPointF& q = poly[(j + 1) % m];
            // Meeting the first wall end starts piece a, meeting the second returns to piece b.
            // For the square (0,0) (4,0) (4,4) (0,4) cut from (2,0) to (2,4), a collects the
            // corners at x 4 and b those at x 0. A met end is erased, so one on a corner shared by
            // two sides counts once.
            for (size_t k = 0; k < ends.size();) {
                if (!onEdge(from, q, ends[k])) {
                    ++k;
                    continue;
                }
                if (!inside) {
                    inside = true;
                    e0 = j;
                    if (k != 0)
                        std::reverse(wall.begin(), wall.end());
                } else {
                    inside = false;
                }
                ends.erase(ends.begin() + static_cast<long>(k));
            }
            (inside ? a : b).push_back(q);
        }
        for (auto it = wall.rbegin(); it != wall.rend(); ++it)
            a.push_back(*it);
        if (!a.empty())
            a.push_back(a.front());
        // b held e0 points when the walk entered a, so the wall goes in exactly where b was
        // interrupted.
        b.insert(b.begin() + static_cast<long>(std::min(e0, b.size())), wall.begin(), wall.end());
        if (!b.empty())
            b.push_back(b.front());
        removeRepeatedPoints(a);
        removeRepeatedPoints(b);
        // A wall line whose ends sit on one edge would leave a piece
        // without area: the polygon stays whole.
        if (a.size() < 4 || b.size() < 4)
            return false;
        // The pieces go to the end, so later wall lines can cut them again and the piece numbers
        // in room names follow this order.
        polygons.erase(polygons.begin() + static_cast<long>(r));
        polygons.push_back(a);
        polygons.push_back(b);
        return true;
    }
    return false;
}

std::vector<std::vector<PlanPointF>> roomPolygons(const PlanRoom& room)
{
    std::vector<std::vector<PlanPointF>> polygons{room.outline};
    for (const std::vector<PlanPointF>& wall : room.wallLines)
        cutPolygonsAlong(polygons, wall);
    return polygons;
}

} // namespace ZelHouse

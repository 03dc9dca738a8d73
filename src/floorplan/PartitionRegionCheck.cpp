// Validity of partition input: boundaries that do not cross one another and
// run the right way round for their nesting.
#include "PolygonPartition.h"

#include <algorithm>
#include <cmath>

namespace {

struct Edge
{
    const PartitionPoint* a;
    const PartitionPoint* b;
    double lo;  // extent along the sweep axis
    double hi;
};

}  // namespace

bool PolygonPartition::isSimple(const PartitionPolygonList& polys)
{
    // Sort and sweep: edges are ordered by where their extent along one axis
    // starts, and each is tested only against edges whose extent it overlaps.
    // The axis is the one along which edges overlap least on average.
    for (const PartitionPolygon& poly : polys) {
        if (!hasFiniteCoordinates(poly))
            return false;
    }
    double sumX = 0.0, sumY = 0.0;
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    size_t count = 0;
    for (const PartitionPolygon& poly : polys) {
        const int n = poly.getNumPoints();
        for (int i = 0; i < n; ++i) {
            const PartitionPoint& a = poly[i];
            const PartitionPoint& b = poly[(i + 1) % n];
            sumX += std::fabs(b.x - a.x);
            sumY += std::fabs(b.y - a.y);
            minX = std::min(minX, a.x), maxX = std::max(maxX, a.x);
            minY = std::min(minY, a.y), maxY = std::max(maxY, a.y);
            ++count;
        }
    }
    if (count == 0)
        return true;
    const double spanX = maxX - minX, spanY = maxY - minY;
    // Average overlap along an axis: total edge extent over the span.
    const bool alongX = sumX * spanY <= sumY * spanX;

    std::vector<Edge> edges;
    edges.reserve(count);
    for (const PartitionPolygon& poly : polys) {
        const int n = poly.getNumPoints();
        for (int i = 0; i < n; ++i) {
            const PartitionPoint* a = &poly[i];
            const PartitionPoint* b = &poly[(i + 1) % n];
            const double u = alongX ? a->x : a->y;
            const double v = alongX ? b->x : b->y;
            edges.push_back(Edge{a, b, std::min(u, v), std::max(u, v)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.lo < r.lo; });

    std::vector<const Edge*> active;
    for (const Edge& e : edges) {
        // Edges that end before this one starts can no longer meet anything.
        active.erase(std::remove_if(active.begin(), active.end(), [&e](const Edge* o) { return o->hi < e.lo; }),
                     active.end());
        for (const Edge* o : active) {
            if (intersects(*e.a, *e.b, *o->a, *o->b))
                return false;
        }
        active.push_back(&e);
    }
    return true;
}

bool PolygonPartition::isValidRegion(const PartitionPolygonList& polys)
{
    if (polys.empty())
        return false;
    for (const PartitionPolygon& poly : polys) {
        if (!hasFiniteCoordinates(poly) || poly.getNumPoints() < 3 || poly.getOrientation() == 0)
            return false;
    }
    if (!isSimple(polys))
        return false;

    // Boundaries nested an even number of times run counter-clockwise (outer
    // boundaries), those nested an odd number of times clockwise (holes).
    for (auto it = polys.begin(); it != polys.end(); ++it) {
        // Probe with a corner no other boundary touches (boundaries may share
        // corners); failing that, with the middle of the first edge.
        PartitionPoint probe = ((*it)[0] + (*it)[1]) * 0.5;
        for (const PartitionPoint& corner : it->points()) {
            bool shared = false;
            for (auto other = polys.begin(); other != polys.end() && !shared; ++other) {
                if (other == it)
                    continue;
                for (const PartitionPoint& q : other->points())
                    shared = shared || q.samePoint(corner);
            }
            if (!shared) {
                probe = corner;
                break;
            }
        }
        bool inside = false;
        for (auto other = polys.begin(); other != polys.end(); ++other) {
            if (other == it)
                continue;
            const int n = other->getNumPoints();
            for (int i = 0; i < n; ++i) {
                const PartitionPoint& a = (*other)[i];
                const PartitionPoint& b = (*other)[(i + 1) % n];
                if (a.y == b.y || probe.y < std::min(a.y, b.y) || !(probe.y < std::max(a.y, b.y)))
                    continue;
                if (probe.x < a.x + (b.x - a.x) * (probe.y - a.y) / (b.y - a.y))
                    inside = !inside;
            }
        }
        if (it->getOrientation() != (inside ? -1 : 1))
            return false;
    }
    return true;
}

// Validity of partition input: boundaries that do not cross one another and
// run the right way round for their nesting.
#include "PolygonPartition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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
        // Neighbouring edges share their corner only: an edge that turns
        // straight back over the previous one (a needle) overlaps it.
        const int n = poly.getNumPoints();
        for (int i = 0; i < n && n >= 3; ++i) {
            const PartitionPoint& a = poly[(i + n - 1) % n];
            const PartitionPoint& v = poly[i];
            const PartitionPoint& b = poly[(i + 1) % n];
            if (!isConvex(a, v, b) && !isReflex(a, v, b) &&
                (a.x - v.x) * (b.x - v.x) + (a.y - v.y) * (b.y - v.y) > 0.0)
                return false;
        }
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

namespace {

// Winding number of the boundaries around (x, y): +1 for every upward
// crossing of a rightward ray, -1 for every downward one.
int windingAt(const PartitionPolygonList& polys, double x, double y)
{
    int winding = 0;
    for (const PartitionPolygon& poly : polys) {
        const int n = poly.getNumPoints();
        for (int i = 0; i < n; ++i) {
            const PartitionPoint& a = poly[i];
            const PartitionPoint& b = poly[(i + 1) % n];
            if (a.y <= y && b.y > y) {
                if (PolygonPartition::isConvex(a, b, PartitionPoint(x, y)))
                    ++winding;
            } else if (a.y > y && b.y <= y) {
                if (PolygonPartition::isReflex(a, b, PartitionPoint(x, y)))
                    --winding;
            }
        }
    }
    return winding;
}

// Boundaries that touch at shared corners can enclose an area twice (a loop
// folded into another) without any edges crossing. Then the inside of some
// edge is not wound once, or its outside not zero times. Edges used in both
// directions (the bridges of merged holes) have the inside on both sides.
bool windsOnceInside(const PartitionPolygonList& polys)
{
    std::vector<std::pair<const PartitionPoint*, const PartitionPoint*>> edges;
    for (const PartitionPolygon& poly : polys) {
        const int n = poly.getNumPoints();
        for (int i = 0; i < n; ++i)
            edges.emplace_back(&poly[i], &poly[(i + 1) % n]);
    }
    for (const auto& e : edges) {
        const PartitionPoint& a = *e.first;
        const PartitionPoint& b = *e.second;
        bool doubled = false;
        for (const auto& f : edges)
            doubled = doubled || (f.first->samePoint(b) && f.second->samePoint(a));
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        const double eps = 1e-6;  // a millionth of the edge's length
        const int left = windingAt(polys, mx - dy * eps, my + dx * eps);
        const int right = windingAt(polys, mx + dy * eps, my - dx * eps);
        if (left != 1 || right != (doubled ? 1 : 0))
            return false;
    }
    return true;
}

bool hasSharedCorners(const PartitionPolygonList& polys)
{
    std::vector<std::pair<double, double>> corners;
    for (const PartitionPolygon& poly : polys) {
        for (const PartitionPoint& p : poly.points())
            corners.emplace_back(p.x, p.y);
    }
    std::sort(corners.begin(), corners.end());
    return std::adjacent_find(corners.begin(), corners.end()) != corners.end();
}

}  // namespace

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
    return !hasSharedCorners(polys) || windsOnceInside(polys);
}

bool PolygonPartition::isTilingOf(const PartitionPolygonList& region, const PartitionPolygonList& pieces)
{
    // Every piece turns left at each corner (or is flat), so it covers its
    // inside once; when the pieces' edges add up to the region's boundary
    // (edges shared by two pieces cancel), the pieces cover every point of
    // the region as many times as the boundary winds around it: once.
    typedef std::array<double, 4> Key;
    std::map<Key, int> net;
    auto addEdges = [&net](const PartitionPolygon& poly, int weight) {
        const int n = poly.getNumPoints();
        for (int i = 0; i < n; ++i) {
            const PartitionPoint& a = poly[i];
            const PartitionPoint& b = poly[(i + 1) % n];
            if (a.samePoint(b))
                continue;
            const bool forward = a.x < b.x || (a.x == b.x && a.y < b.y);
            const Key key = forward ? Key{a.x, a.y, b.x, b.y} : Key{b.x, b.y, a.x, a.y};
            net[key] += forward ? weight : -weight;
        }
    };
    for (const PartitionPolygon& piece : pieces) {
        const int n = piece.getNumPoints();
        if (n < 3 || !hasFiniteCoordinates(piece) || piece.getOrientation() < 0)
            return false;
        for (int i = 0; i < n; ++i) {
            if (isReflex(piece[(i + n - 1) % n], piece[i], piece[(i + 1) % n]))
                return false;
        }
        addEdges(piece, 1);
    }
    for (const PartitionPolygon& poly : region)
        addEdges(poly, -1);
    for (const auto& entry : net) {
        if (entry.second != 0)
            return false;
    }
    return true;
}

bool PolygonPartition::cleanSimplePolygon(const PartitionPolygon& input, PartitionPolygon& poly)
{
    if (!hasFiniteCoordinates(input))
        return false;
    poly = withoutRepeatedPoints(input);
    return poly.getNumPoints() >= 3 && isValidRegion(PartitionPolygonList{poly});
}

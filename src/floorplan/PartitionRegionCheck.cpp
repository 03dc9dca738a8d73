// Validity of partition input: boundaries that do not cross one another and
// run the right way round for their nesting.
#include "PolygonPartition.h"
#include "PartitionSweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

std::vector<partition_sweep::Ring> ringsOf(const PartitionPolygonList& polys)
{
    std::vector<partition_sweep::Ring> rings;
    rings.reserve(polys.size());
    for (const PartitionPolygon& poly : polys)
        rings.push_back(partition_sweep::Ring{poly.points().data(), poly.getNumPoints()});
    return rings;
}

// Simplicity of finite boundaries; sharedCorners tells whether two corners
// anywhere are the same point.
bool simpleBoundaries(const PartitionPolygonList& polys, bool& sharedCorners)
{
    const std::vector<partition_sweep::Ring> rings = ringsOf(polys);
    // Neighbouring edges share their corner only: an edge that turns
    // straight back over the previous one (a needle) overlaps it.
    for (const partition_sweep::Ring& ring : rings) {
        if (partition_sweep::hasNeedle(ring))
            return false;
    }
    const partition_sweep::SweepFindings found = partition_sweep::sweepEdges(rings.data(), rings.size());
    sharedCorners = found.sharedCorners;
    return !found.edgesMeet;
}

}  // namespace

bool PolygonPartition::isSimple(const PartitionPolygonList& polys)
{
    for (const PartitionPolygon& poly : polys) {
        if (!hasFiniteCoordinates(poly))
            return false;
    }
    bool sharedCorners = false;
    return simpleBoundaries(polys, sharedCorners);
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

}  // namespace

bool PolygonPartition::isValidRegion(const PartitionPolygonList& polys)
{
    bool sharedCorners = false;
    return partition_sweep::validRegion(polys, sharedCorners);
}

bool partition_sweep::validRegion(const PartitionPolygonList& polys, bool& sharedCorners)
{
    typedef PolygonPartition PP;
    sharedCorners = false;
    if (polys.empty())
        return false;
    for (const PartitionPolygon& poly : polys) {
        if (!PP::hasFiniteCoordinates(poly) || poly.getNumPoints() < 3 || poly.getOrientation() == 0)
            return false;
    }
    if (!simpleBoundaries(polys, sharedCorners))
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
    return !sharedCorners || windsOnceInside(polys);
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

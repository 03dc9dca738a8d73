/*
 * Polygon operations for floor plans: orientation and intersection predicates, input clean-up, ear
 * tests, merging of holes into outlines, and a convex partition. The list forms first turn
 * outlines with holes into plain outlines through mergeHoles, then run the single-polygon
 * operation on each one. The convex partition starts from an ear-clipped triangulation and joins
 * pieces across shared edges while the corners stay convex. The predicates take a
 * counter-clockwise turn as positive, and the cone and triangle tests depend on that winding.
 */
#include "PolygonPartition.h"
#include "PartitionSweep.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Polygon record

void PartitionPolygon::init(int n)
{
    // A negative count gives an empty polygon. The hole flag is cleared as well, so a caller that
    // needs it has to set it after init.
    mPoints.assign(static_cast<size_t>(std::max(n, 0)), PartitionPoint());
    mHole = false;
}

void PartitionPolygon::triangle(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
{
    mPoints.setTriangle(p1, p2, p3);
    mHole = false;
}

double PartitionPolygon::doubleSignedArea() const
{
    // Shoelace sum, positive for counter-clockwise points: the unit square from (0,0) over (1,0)
    // gives 2, twice its area. The closing edge from the last point to the first is included.
    const size_t n = mPoints.size();
    double area = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const PartitionPoint& a = mPoints[i];
        const PartitionPoint& b = mPoints[i + 1 == n ? 0 : i + 1];
        area += a.x * b.y - a.y * b.x;
    }
    return area;
}

int PartitionPolygon::getOrientation() const
{
    const double area = doubleSignedArea();
    if (area > 0.0)
        return 1;
    if (area < 0.0)
        return -1;
    return 0;
}

void PartitionPolygon::setOrientation(int orientation)
{
    const int current = getOrientation();
    // A polygon of zero area has no direction to correct and keeps its point order.
    if (current != 0 && current != orientation)
        invert();
}

void PartitionPolygon::invert()
{
    // Point indices taken before this call no longer refer to the same corners; the hole flag is
    // unaffected.
    std::reverse(mPoints.begin(), mPoints.end());
}

// ---------------------------------------------------------------------------
// Predicates

namespace {

double turn(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
{
    // Twice the signed area of the triangle: positive when p3 lies left of the line from p1 to p2,
    // zero when the three are on one line.
    return (p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y);
}

}  // namespace

bool PolygonPartition::isConvex(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
{
    return turn(p1, p2, p3) > 0.0;
}

bool PolygonPartition::isReflex(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
{
    return turn(p1, p2, p3) < 0.0;
}

bool PolygonPartition::isInside(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                                const PartitionPoint& p)
{
    // isConvex(p1, p, p2) holds when p lies strictly right of p1->p2, which is outside for a
    // counter-clockwise triangle. Points on an edge pass all three tests and count as inside.
    if (isConvex(p1, p, p2))
        return false;
    if (isConvex(p2, p, p3))
        return false;
    if (isConvex(p3, p, p1))
        return false;
    return true;
}

bool PolygonPartition::isInVertexCone(const PartitionPoint& p1, const PartitionPoint& p2,
                                      const PartitionPoint& p3, const PartitionPoint& p)
{
    // At a convex corner the interior is the overlap of the left sides of both edges; at a reflex
    // or straight corner it is their union. The comparisons are strict, so at a convex corner a
    // point on the line of either edge is rejected.
    if (isConvex(p1, p2, p3))
        return isConvex(p1, p2, p) && isConvex(p2, p3, p);
    return isConvex(p1, p2, p) || isConvex(p2, p3, p);
}

bool PolygonPartition::isInVertexCone(const ClipVertex& v, const PartitionPoint& p)
{
    return isInVertexCone(v.previous->p, v.p, v.next->p, p);
}

bool PolygonPartition::intersects(const PartitionPoint& p11, const PartitionPoint& p12,
                                  const PartitionPoint& p21, const PartitionPoint& p22)
{
    // Segments with a common end point never count as meeting, even when they overlap. This lets
    // neighbouring edges, and a bridge ending at an outline corner, pass the test.
    if (p11.samePoint(p21) || p11.samePoint(p22) || p12.samePoint(p21) || p12.samePoint(p22))
        return false;

    const double ux = p12.y - p11.y, uy = p11.x - p12.x;  // normal of the first segment
    const double wx = p22.y - p21.y, wy = p21.x - p22.x;  // normal of the second segment

    // d1 and d2 tell on which side of the second segment's line the ends of the first one lie. For
    // (0,0)-(2,2) against (0,2)-(2,0) they are 4 and -4, so the line separates them. A product of
    // zero means an end on the line and goes on to the next test.
    const double d1 = (p11.x - p21.x) * wx + (p11.y - p21.y) * wy;
    const double d2 = (p12.x - p21.x) * wx + (p12.y - p21.y) * wy;
    if (d1 * d2 > 0.0)
        return false;

    const double d3 = (p21.x - p11.x) * ux + (p21.y - p11.y) * uy;
    const double d4 = (p22.x - p11.x) * ux + (p22.y - p11.y) * uy;
    if (d3 * d4 > 0.0)
        return false;

    if (d1 == 0.0 && d2 == 0.0 && d3 == 0.0 && d4 == 0.0) {
        // Both on one line: they meet only where their extents along it
        // overlap (touching included), not anywhere on the line.
        const bool alongX = std::max({p11.x, p12.x, p21.x, p22.x}) - std::min({p11.x, p12.x, p21.x, p22.x}) >=
                            std::max({p11.y, p12.y, p21.y, p22.y}) - std::min({p11.y, p12.y, p21.y, p22.y});
        // Compare along the axis with the larger extent, because on a vertical line all x values
        // agree. For (0,0)-(0,1) and (0,2)-(0,3) the y intervals give 2 <= 1, so the segments do
        // not meet.
        const double a1 = alongX ? p11.x : p11.y, a2 = alongX ? p12.x : p12.y;
        const double b1 = alongX ? p21.x : p21.y, b2 = alongX ? p22.x : p22.y;
        return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
    }
    return true;
}

PartitionPoint PolygonPartition::normalize(const PartitionPoint& p)
{
    const double len = std::sqrt(p.x * p.x + p.y * p.y);
    // Coinciding points have no direction; the zero vector avoids dividing by zero.
    if (len == 0.0)
        return PartitionPoint(0.0, 0.0, 0.0);
    return PartitionPoint(p.x / len, p.y / len, 0.0);
}

// ---------------------------------------------------------------------------
// Input hygiene

bool PolygonPartition::hasFiniteCoordinates(const PartitionPolygon& poly)
{
    for (const PartitionPoint& p : poly.points()) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

PartitionPolygon PolygonPartition::withoutRepeatedPoints(const PartitionPolygon& poly)
{
    std::vector<PartitionPoint> kept;
    kept.reserve(poly.points().size());
    for (const PartitionPoint& p : poly.points()) {
        if (kept.empty() || !kept.back().samePoint(p))
            kept.push_back(p);
    }
    // The closing edge is implicit, so a last point equal to the first would form a zero-length
    // edge: A, B, B, C, A becomes A, B, C. The size check leaves one point when all are equal.
    while (kept.size() > 1 && kept.back().samePoint(kept.front()))
        kept.pop_back();

    PartitionPolygon result;
    result.init(static_cast<int>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        result[static_cast<int>(i)] = kept[i];
    // Has to follow init, which clears the flag.
    result.setHole(poly.isHole());
    return result;
}

// ---------------------------------------------------------------------------
// Ear clipping

void PolygonPartition::updateEarState(ClipVertex* v, ClipVertex* vertices, int count)
{
    const ClipVertex* prev = v->previous;
    const ClipVertex* next = v->next;

    // A straight corner does not count as convex here and so cannot become an ear.
    v->isConvex = isConvex(prev->p, v->p, next->p);

    const PartitionPoint toPrev = normalize(prev->p - v->p);
    const PartitionPoint toNext = normalize(next->p - v->p);
    // Cosine of the angle between the two edges, so a larger value means a sharper corner: 0 for a
    // right angle, near -1 for an almost straight one.
    v->angle = toPrev.x * toNext.x + toPrev.y * toNext.y;

    if (!v->isConvex) {
        v->isEar = false;
        return;
    }
    v->isEar = true;
    for (int i = 0; i < count; ++i) {
        const PartitionPoint& q = vertices[i].p;
        // Compared by position and not by index: a bridge made by mergeHoles puts the same point
        // into the outline twice, and the twin of a corner must not block its ear.
        if (q.samePoint(v->p) || q.samePoint(prev->p) || q.samePoint(next->p))
            continue;
        // Points on the triangle's border count as inside, so a vertex lying on the cutting
        // diagonal also prevents the ear.
        if (isInside(prev->p, v->p, next->p, q)) {
            v->isEar = false;
            break;
        }
    }
}

namespace {

// List form of a single-polygon operation: holes merged first, then the
// operation on each resulting polygon, stopping at the first failure. Without
// holes the merge would only check and copy the polygons: they are checked
// the same way and handed over as they are (every operation cleans its input).
template <class Operation>
bool onMergedPolygons(const PartitionPolygonList& polys, PartitionPolygonList& out, Operation operation)
{
    bool anyHole = false;
    for (const PartitionPolygon& poly : polys)
        anyHole = anyHole || poly.isHole();
    if (!anyHole) {
        if (polys.empty())
            return false;
        // All polygons are checked before the operation runs on the first, so unusable input
        // leaves out as it was.
        for (const PartitionPolygon& poly : polys) {
            if (partition_sweep::finitePointsWithoutRepeats(poly) < 3)
                return false;
        }
        for (const PartitionPolygon& poly : polys) {
            // When a later polygon fails, the output already appended for earlier ones stays in
            // out.
            if (!operation(poly, out))
                return false;
        }
        return true;
    }
    PartitionPolygonList merged;
    if (!PolygonPartition::mergeHoles(polys, merged))
        return false;
    for (const PartitionPolygon& poly : merged) {
        if (!operation(poly, out))
            return false;
    }
    return true;
}

}  // namespace

bool PolygonPartition::Triangulate_EC(const PartitionPolygonList& polys, PartitionPolygonList& triangles)
{
    // One outline without holes, the usual room: the polygon form checks it
    // the same way, in one pass.
    if (polys.size() == 1 && !polys.front().isHole())
        return Triangulate_EC(polys.front(), triangles);
    return onMergedPolygons(polys, triangles, [](const PartitionPolygon& poly, PartitionPolygonList& out) {
        return Triangulate_EC(poly, out);
    });
}

// ---------------------------------------------------------------------------
// Hole merging

bool PolygonPartition::mergeHoles(const PartitionPolygonList& polys, PartitionPolygonList& result)
{
    // Every polygon must be usable: finite, and at least three distinct
    // consecutive points once zero-length edges are dropped.
    if (polys.empty())
        return false;
    // Merging happens on cleaned copies, and result is appended to only at the end, so a failure
    // leaves it untouched.
    PartitionPolygonList work;
    bool anyHole = false;
    for (const PartitionPolygon& poly : polys) {
        if (!hasFiniteCoordinates(poly))
            return false;
        work.push_back(withoutRepeatedPoints(poly));
        if (work.back().getNumPoints() < 3)
            return false;
        anyHole = anyHole || poly.isHole();
    }
    if (!anyHole) {
        result.insert(result.end(), work.begin(), work.end());
        return true;
    }

    // Each round replaces one hole and one outline by a single outline, so the number of holes
    // drops by one until none is left. Winding is not adjusted here: outlines have to be
    // counter-clockwise for the cone test, and holes clockwise so that the interior stays on the
    // left along the joined boundary.
    for (;;) {
        // Hole point: the point of greatest x over all holes (first one on ties).
        PartitionPolygonList::iterator hole = work.end();
        int holeIndex = 0;
        for (auto it = work.begin(); it != work.end(); ++it) {
            if (!it->isHole())
                continue;
            if (hole == work.end()) {
                hole = it;
                holeIndex = 0;
            }
            for (int i = 0; i < it->getNumPoints(); ++i) {
                if ((*it)[i].x > (*hole)[holeIndex].x) {
                    hole = it;
                    holeIndex = i;
                }
            }
        }
        if (hole == work.end())
            break;
        const PartitionPoint holePoint = (*hole)[holeIndex];

        // Bridge point: a visible outer point to the right, as horizontal as
        // possible from the hole point.
        bool found = false;
        PartitionPolygonList::iterator outer = work.end();
        int bridgeIndex = 0;
        PartitionPoint best;
        for (auto it = work.begin(); it != work.end(); ++it) {
            if (it->isHole())
                continue;
            const int n = it->getNumPoints();
            for (int i = 0; i < n; ++i) {
                const PartitionPoint& candidate = (*it)[i];
                // A candidate strictly to the right keeps the bridge clear of all holes, since
                // none reaches beyond the hole point's x.
                if (!(candidate.x > holePoint.x))
                    continue;
                // The bridge has to reach the corner from the inside of the outline.
                if (!isInVertexCone((*it)[(i + n - 1) % n], candidate, (*it)[(i + 1) % n], holePoint))
                    continue;
                if (found) {
                    const PartitionPoint bestDir = normalize(best - holePoint);
                    const PartitionPoint candDir = normalize(candidate - holePoint);
                    // The x of a unit vector grows as the direction nears the horizontal: from
                    // (0,0), the point (2,2) gives 0.71 and (4,1) gives 0.97, so (4,1) is
                    // preferred. Rejecting here also saves the scan over all edges below.
                    if (bestDir.x > candDir.x)
                        continue;
                }
                bool visible = true;
                for (auto other = work.begin(); other != work.end() && visible; ++other) {
                    if (other->isHole())
                        continue;
                    const int m = other->getNumPoints();
                    for (int k = 0; k < m; ++k) {
                        // The outline edges that end at the candidate share that point with the
                        // bridge, so intersects does not report them.
                        if (intersects(holePoint, candidate, (*other)[k], (*other)[(k + 1) % m])) {
                            visible = false;
                            break;
                        }
                    }
                }
                if (visible) {
                    found = true;
                    best = candidate;
                    outer = it;
                    bridgeIndex = i;
                }
            }
        }
        if (!found)
            return false;

        const int outerCount = outer->getNumPoints();
        const int holeCount = hole->getNumPoints();
        PartitionPolygon bridged;
        // The bridge is walked in both directions, so both its ends appear twice. An outline of 4
        // points and a hole of 3 give 9: with bridgeIndex 1, the loops below write 2, 4 and 3
        // points.
        bridged.init(outerCount + holeCount + 2);
        int k = 0;
        for (int i = 0; i <= bridgeIndex; ++i)
            bridged[k++] = (*outer)[i];
        for (int i = 0; i <= holeCount; ++i)
            bridged[k++] = (*hole)[(holeIndex + i) % holeCount];
        for (int i = bridgeIndex; i < outerCount; ++i)
            bridged[k++] = (*outer)[i];

        // The points are copied before this, because both iterators refer to elements of work.
        // Erasing the hole must leave outer valid, which needs a container with stable iterators
        // such as std::list. The joined polygon is not marked as a hole, so later rounds can
        // bridge to it.
        work.erase(hole);
        work.erase(outer);
        work.push_back(bridged);
    }

    result.insert(result.end(), work.begin(), work.end());
    return true;
}

// ---------------------------------------------------------------------------
// Convex partition by merging triangles

bool PolygonPartition::ConvexPartition_Merge(const PartitionPolygon& input, PartitionPolygonList& parts)
{
    PartitionPolygon poly;
    if (!cleanSimplePolygon(input, poly))
        return false;
    const int n = poly.getNumPoints();

    bool anyReflex = false;
    for (int i = 0; i < n && !anyReflex; ++i)
        anyReflex = isReflex(poly[(i + n - 1) % n], poly[i], poly[(i + 1) % n]);
    // Without a reflex corner the cleaned polygon is itself the only part; straight corners are
    // accepted here.
    if (!anyReflex) {
        parts.push_back(poly);
        return true;
    }

    PartitionPolygonList pieces;
    if (!Triangulate_EC(poly, pieces))
        return false;

    // Greedy joining: each piece absorbs later pieces across a common edge as long as both corners
    // at the ends of that edge remain convex.
    for (auto p1 = pieces.begin(); p1 != pieces.end(); ++p1) {
        for (int a = 0; a < p1->getNumPoints(); ++a) {
            const int n1 = p1->getNumPoints();
            const PartitionPoint d1 = (*p1)[a];
            const PartitionPoint d2 = (*p1)[(a + 1) % n1];

            // The first later piece holding the same edge in the opposite direction.
            auto p2 = std::next(p1);
            int c = 0;
            bool matched = false;
            for (; p2 != pieces.end() && !matched; ++p2) {
                const int n2 = p2->getNumPoints();
                for (c = 0; c < n2; ++c) {
                    // Pieces with the same winding run along their common edge in opposite
                    // directions, hence d2 before d1.
                    if ((*p2)[c].samePoint(d2) && (*p2)[(c + 1) % n2].samePoint(d1)) {
                        matched = true;
                        break;
                    }
                }
                // Leaves before the loop's increment, which would move p2 past the matching piece.
                if (matched)
                    break;
            }
            if (!matched)
                continue;

            const int n2 = p2->getNumPoints();
            // Corner at d1 after joining: its neighbours are the point before it in p1 and the
            // point after it in p2. The next test does the same for d2. Both are strict, so a join
            // that would leave a straight corner is refused too.
            if (!isConvex((*p1)[(a + n1 - 1) % n1], (*p1)[a], (*p2)[(c + 2) % n2]))
                continue;
            if (!isConvex((*p2)[(c + n2 - 1) % n2], (*p1)[(a + 1) % n1], (*p1)[(a + 2) % n1]))
                continue;

            PartitionPolygon joined;
            // Each end of the common edge is kept once: the first loop starts at d2 and stops
            // before d1, the second starts at d1 and stops before d2. Triangles A B C and C B D
            // joined over B-C give C, A, B, D.
            joined.init(n1 + n2 - 2);
            int k = 0;
            for (int i = (a + 1) % n1; i != a; i = (i + 1) % n1)
                joined[k++] = (*p1)[i];
            for (int i = (c + 1) % n2; i != c; i = (i + 1) % n2)
                joined[k++] = (*p2)[i];

            *p1 = joined;
            pieces.erase(p2);
            // The loop increment turns this into 0. Rescanning is needed because the indices have
            // changed and new edges have come in; it ends because each join removes a piece.
            a = -1;  // rescan the grown piece from its first point
        }
    }

    // The pieces are handed over only after this check, so a failure leaves parts unchanged.
    if (!isTilingOf(PartitionPolygonList{poly}, pieces))
        return false;
    parts.insert(parts.end(), pieces.begin(), pieces.end());
    return true;
}

bool PolygonPartition::ConvexPartition_Merge(const PartitionPolygonList& polys, PartitionPolygonList& parts)
{
    return onMergedPolygons(polys, parts, [](const PartitionPolygon& poly, PartitionPolygonList& out) {
        return ConvexPartition_Merge(poly, out);
    });
}

// ---------------------------------------------------------------------------
// Point in polygon

bool pointInPolygon(std::vector<Ogre::Vector2> outline, float x, float y)
{
    // Even-odd rule: counts the edges crossed by a ray running from the point towards greater x.
    // An empty outline gives false, and a repeated closing point does no harm because its
    // zero-length edge is skipped.
    const size_t n = outline.size();
    const double px = x, py = y;
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const double xi = outline[i].x, yi = outline[i].y;
        const double xj = outline[(i + 1) % n].x, yj = outline[(i + 1) % n].y;
        if (yi == yj)
            continue;
        // The y range includes its lower end but not its upper one, so a ray through a vertex is
        // counted once where the outline passes on: at y = 1, an edge from 0 to 1 is skipped and
        // one from 1 to 2 is taken.
        if (py < std::min(yi, yj) || !(py < std::max(yi, yj)))
            continue;
        // The crossing must lie strictly to the right: for the unit square, a point on the left
        // side counts as inside and one on the right side as outside.
        if (px < xi + (xj - xi) * (py - yi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

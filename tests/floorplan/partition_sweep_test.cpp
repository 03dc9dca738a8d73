// The simplicity check sweeps the edges and tests neighbours only; it must
// find exactly the boundaries in which some pair of edges meets.
#include "PartitionChecks.h"
#include "PartitionSweep.h"

#include <string>
#include <vector>

namespace {

// Compares the library's simplicity check with slower or more general ways of getting the same
// answer. simpleByAllPairs is the reference for PP::isSimple: it tests each pair of edges and
// shares no sweep logic with it. The interval comparison for axis-parallel boundaries is held
// against sweepEdgesInGeneral instead, on the same rings. Hand-made tables are first confirmed by
// the reference, so a wrong row shows up as such, and then random grids and large polygons follow.
// Rings only point into the polygons, which therefore have to stay alive and unchanged while
// findings are computed.
typedef PolygonPartition PP;
using polygen::fromXY;

// Edges from a shared corner along one line overlap unless they are the same
// segment (a bridge into a hole, run both ways).
bool overlapFromSharedCorner(const PartitionPoint& a1, const PartitionPoint& a2, const PartitionPoint& b1,
                             const PartitionPoint& b2)
{
    // Neither convex nor reflex means collinear. Both ends of the second edge must lie on the line
    // of the first before an overlap is possible.
    if (PP::isConvex(a1, a2, b1) || PP::isReflex(a1, a2, b1) || PP::isConvex(a1, a2, b2) ||
        PP::isReflex(a1, a2, b2))
        return false;
    const PartitionPoint* s = nullptr;
    const PartitionPoint *ea = nullptr, *eb = nullptr;
    // Looks for the one end the edges have in common and notes the far end of each. A second match
    // means the same segment, or an edge of zero length, and neither counts as an overlap here.
    for (const auto& pair : {std::make_pair(&a1, &b1), std::make_pair(&a1, &b2), std::make_pair(&a2, &b1),
                             std::make_pair(&a2, &b2)}) {
        if (pair.first->samePoint(*pair.second)) {
            if (s != nullptr)
                return false;  // both ends shared
            s = pair.first;
            ea = pair.first == &a1 ? &a2 : &a1;
            eb = pair.second == &b1 ? &b2 : &b1;
        }
    }
    // A positive dot product means both edges leave the shared corner the same way. From (0,0) to
    // (6,0) and to (4,0) it is 24, an overlap; at a straight corner (2,0) between (0,0) and (4,0)
    // it is -4, so the edges only continue each other.
    return s != nullptr && (ea->x - s->x) * (eb->x - s->x) + (ea->y - s->y) * (eb->y - s->y) > 0.0;
}

// Every pair of edges tested, plus the needle test on neighbouring edges.
bool simpleByAllPairs(const PartitionPolygonList& polys)
{
    std::vector<std::pair<const PartitionPoint*, const PartitionPoint*>> edges;
    for (const PartitionPolygon& poly : polys) {
        const int n = poly.getNumPoints();
        for (int i = 0; i < n; ++i) {
            const PartitionPoint& a = poly[(i + n - 1) % n];
            const PartitionPoint& v = poly[i];
            const PartitionPoint& b = poly[(i + 1) % n];
            // A needle is a collinear corner where the boundary turns back: (4,0) between (0,0)
            // and (2,0) gives 8. This test also finds a spike that returns to the very point it
            // came from, which overlapFromSharedCorner lets pass as one segment run both ways. A
            // ring of two points has the same neighbour on both sides and would be refused at
            // once, hence n >= 3.
            if (n >= 3 && !PP::isConvex(a, v, b) && !PP::isReflex(a, v, b) &&
                (a.x - v.x) * (b.x - v.x) + (a.y - v.y) * (b.y - v.y) > 0.0)
                return false;
            // The edges are pointers into polys, and the last one of each ring closes it back to
            // point 0.
            edges.emplace_back(&poly[i], &poly[(i + 1) % n]);
        }
    }
    for (size_t i = 0; i < edges.size(); ++i) {
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const PartitionPoint &a1 = *edges[i].first, &a2 = *edges[i].second;
            const PartitionPoint &b1 = *edges[j].first, &b2 = *edges[j].second;
            // Neighbouring edges go through this as well, so intersects must stay silent about a
            // shared end point, or not even a square would be simple. The second test covers the
            // overlaps that begin at such a point.
            if (PP::intersects(a1, a2, b1, b2) || overlapFromSharedCorner(a1, a2, b1, b2))
                return false;
        }
    }
    return true;
}

// Each row is checked as written, with its start moved by one point, and mirrored. The heptagram
// shows why turning left at every corner is not enough: its boundary goes round twice and crosses
// itself.
TEST(PartitionSimplicity, NamedBoundaries)
{
    const PartitionPolygon square = fromXY({0, 0, 4, 0, 4, 4, 0, 4});
    const struct
    {
        const char* name;
        PartitionPolygonList polys;
        bool simple;
    } cases[] = {
        {"square", {square}, true},
        {"collinear corners on every side", {fromXY({0, 0, 2, 0, 4, 0, 4, 2, 4, 4, 2, 4, 0, 4, 0, 2})}, true},
        {"corner touching the inside of another edge", {fromXY({0, 0, 4, 0, 4, 4, 2, 0, 0, 4})}, false},
        {"vertical edges crossing a horizontal one", {fromXY({0, 0, 4, 0, 4, 4, 3, 4, 3, -1, 1, -1, 1, 4, 0, 4})},
         false},
        {"two vertical edges overlapping on one line", {fromXY({0, 0, 2, 0, 2, 3, 1, 3, 1, 1, 2, 1, 2, 4, 0, 4})},
         false},
        {"bridged hole: the bridge runs both ways",
         {fromXY({0, 0, 4, 0, 4, 1, 3, 1, 3, 3, 2, 3, 2, 1, 3, 1, 4, 1, 4, 4, 0, 4})}, true},
        {"corner shared by two loops", {fromXY({0, 0, 2, 2, 4, 0, 4, 4, 2, 2, 0, 4})}, true},
        {"zero-length edge on another edge", {fromXY({0, 0, 4, 0, 4, 4, 2, 0, 2, 0, 0, 4})}, false},
        {"hole crossing the outer boundary", {square, fromXY({3, 1, 3, 3, 6, 3, 6, 1}, true)}, false},
        {"hole inside", {square, fromXY({1, 1, 1, 3, 3, 3, 3, 1}, true)}, true},
        {"hole corner on an edge of the outer boundary", {square, fromXY({0, 2, 1, 3, 2, 2, 1, 1}, true)}, false},
        {"hole sharing a corner with the outer boundary", {square, fromXY({0, 0, 1, 2, 2, 2, 2, 1}, true)}, true},
        {"edges on one line from a shared corner, overlapping",
         {fromXY({0, 0, 6, 0, 6, 4, 3, 4, 3, 2, 0, 0, 4, 0, 0, 4})}, false},
        {"hole touching the outer boundary with an edge", {square, fromXY({4, 1, 4, 3, 3, 3, 3, 1}, true)}, false},
        {"needle", {fromXY({0, 0, 4, 0, 2, 0, 2, 3})}, false},
        {"convex hexagon", {fromXY({2, 0, 4, 1, 4, 3, 2, 4, 0, 3, 0, 1})}, true},
        {"heptagram: left turns only, around twice",
         {fromXY({10, 0, -2, 10, -9, -4, 6, -8, 6, 8, -9, 4, -2, -10})}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Confirms the row itself first, so that a failure after this line points to isSimple and
        // not to the table.
        ASSERT_EQ(simpleByAllPairs(c.polys), c.simple) << "the table disagrees with the pairwise test";
        EXPECT_EQ(PP::isSimple(c.polys), c.simple);
        // The answer does not depend on where each boundary starts or which
        // way the sweep meets it.
        PartitionPolygonList rotated, mirrored;
        for (const PartitionPolygon& p : c.polys) {
            const int n = p.getNumPoints();
            PartitionPolygon r, m;
            r.init(n);
            m.init(n);
            for (int i = 0; i < n; ++i) {
                r[i] = p[(i + 1) % n];
                // Negating x reverses the order of the points from left to right and also the
                // orientation of each ring. The copies carry points only, without the hole flag,
                // and the expected answer stays the same because it depends on the edges alone.
                m[i] = PartitionPoint(-p[i].x, p[i].y);
            }
            rotated.push_back(r);
            mirrored.push_back(m);
        }
        EXPECT_EQ(PP::isSimple(rotated), c.simple) << "rotated";
        EXPECT_EQ(PP::isSimple(mirrored), c.simple) << "mirrored";
    }
}

// Random boundaries on a small grid: many crossings, touching corners,
// collinear overlaps, vertical edges and repeated points.
TEST(PartitionSimplicity, AgreesWithThePairwiseTestOnRandomGridBoundaries)
{
    polygen::Rng rng(31337);
    // With seven values per axis, points often coincide or line up. A ring may have only two
    // points, and up to three rings may cross one another.
    std::uniform_int_distribution<int> coord(0, 6), count(2, 12), rings(1, 3);
    int simple = 0, notSimple = 0, withSharedCorner = 0, withoutSharedCorner = 0;
    for (int round = 0; round < 30000; ++round) {
        PartitionPolygonList polys;
        const int k = rings(rng);
        std::vector<double> all;
        for (int r = 0; r < k; ++r) {
            std::vector<double> xy;
            const int n = count(rng);
            for (int i = 0; i < 2 * n; ++i)
                xy.push_back(coord(rng));
            all.insert(all.end(), xy.begin(), xy.end());
            // -1 cannot occur as a coordinate here, so it separates the rings in the printed
            // failure message.
            all.push_back(-1);
            polys.push_back(fromXY(xy, r > 0));
        }
        const bool expected = simpleByAllPairs(polys);
        ASSERT_EQ(PP::isSimple(polys), expected) << ::testing::PrintToString(all);
        (expected ? simple : notSimple) += 1;
        // Where no edges meet, the sweep also tells whether two corners
        // anywhere are the same point (the partitions then check their
        // result in full).
        std::vector<partition_sweep::Ring> rings;
        for (const PartitionPolygon& p : polys)
            rings.push_back(partition_sweep::Ring{p.points().data(), p.getNumPoints()});
        const partition_sweep::SweepFindings found = partition_sweep::sweepEdges(rings.data(), rings.size());
        // sharedCorners is compared only where no edges meet; with meeting edges this test asks
        // nothing of it.
        if (!found.edgesMeet) {
            std::vector<PartitionPoint> corners;
            for (const PartitionPolygon& p : polys)
                corners.insert(corners.end(), p.points().begin(), p.points().end());
            bool sharedCorner = false;
            // Corners are compared within a ring as well as between rings, so a point repeated in
            // one ring counts as shared too.
            for (size_t i = 0; i < corners.size(); ++i) {
                for (size_t j = i + 1; j < corners.size(); ++j)
                    sharedCorner = sharedCorner || corners[i].samePoint(corners[j]);
            }
            ASSERT_EQ(found.sharedCorners, sharedCorner) << ::testing::PrintToString(all);
            (sharedCorner ? withSharedCorner : withoutSharedCorner) += 1;
        }
    }
    // These floors guard the test itself: if the generator stopped producing one kind of boundary,
    // the comparisons above would still pass but prove little. They are lower bounds because
    // standard libraries may turn the same random draws into different integers.
    EXPECT_GT(simple, 300) << "the random boundaries must include simple ones";
    EXPECT_GT(notSimple, 300);
    EXPECT_GT(withSharedCorner, 100) << "and boundaries touching themselves without crossing";
    EXPECT_GT(withoutSharedCorner, 100);
}

// The rings borrow the point arrays of polys, so the argument must outlive the result; a temporary
// list would leave dangling pointers.
std::vector<partition_sweep::Ring> ringsOf(const PartitionPolygonList& polys)
{
    std::vector<partition_sweep::Ring> rings;
    for (const PartitionPolygon& p : polys)
        rings.push_back(partition_sweep::Ring{p.points().data(), p.getNumPoints()});
    return rings;
}

// Boundaries of horizontal and vertical edges are checked by comparing
// intervals; the findings are those of the general check.
TEST(PartitionSimplicity, RectilinearBoundariesByIntervals)
{
    const PartitionPolygon square = fromXY({0, 0, 4, 0, 4, 4, 0, 4});
    // sharedCorners is confirmed against the general check only in rows where meet is false. In
    // the other rows the two methods are still compared with each other, though not with the
    // table.
    const struct
    {
        const char* name;
        PartitionPolygonList polys;
        bool meet;
        bool sharedCorners;
    } cases[] = {
        {"square", {square}, false, false},
        {"L-shaped room", {fromXY({0, 0, 6, 0, 6, 2, 2, 2, 2, 5, 0, 5})}, false, false},
        {"straight corners on every side", {fromXY({0, 0, 2, 0, 4, 0, 4, 2, 4, 4, 2, 4, 0, 4, 0, 2})}, false,
         false},
        {"vertical edges crossing a horizontal one", {fromXY({0, 0, 4, 0, 4, 4, 3, 4, 3, -1, 1, -1, 1, 4, 0, 4})},
         true, false},
        {"corner on the inside of a vertical edge", {fromXY({0, 0, 4, 0, 4, 4, 2, 4, 2, 2, 4, 2, 4, 1, 0, 1})},
         true, false},
        {"corner on the inside of a horizontal edge", {fromXY({0, 0, 4, 0, 4, 3, 2, 3, 2, 0, 1, 0, 1, 3, 0, 3})},
         true, false},
        {"two vertical edges overlapping on one line", {fromXY({0, 0, 2, 0, 2, 3, 1, 3, 1, 1, 2, 1, 2, 4, 0, 4})},
         true, false},
        {"horizontal edges on one line touching end to end, apart",
         {fromXY({0, 0, 2, 0, 2, 1, 3, 1, 3, 0, 5, 0, 5, 2, 0, 2})}, false, false},
        {"edges leaving a shared corner the same way", {fromXY({0, 0, 4, 0, 4, 2, 2, 2, 2, 0, 3, 0, 3, 4, 0, 4})},
         true, false},
        {"two loops sharing a corner", {fromXY({0, 0, 2, 0, 2, 2, 4, 2, 4, 4, 2, 4, 2, 2, 0, 2})}, false, true},
        {"bridged hole: the bridge runs both ways",
         {fromXY({0, 0, 6, 0, 6, 2, 4, 2, 4, 1, 2, 1, 2, 3, 4, 3, 4, 2, 6, 2, 6, 4, 0, 4})}, false, true},
        {"needle", {fromXY({0, 0, 4, 0, 4, 2, 4, 1, 0, 1})}, true, false},
        {"turning back along the closing edge", {fromXY({0, 0, 4, 0, 4, 2, 0, 2, 0, 3})}, true, false},
        {"hole inside", {square, fromXY({1, 1, 1, 3, 3, 3, 3, 1}, true)}, false, false},
        {"hole sharing a corner with the outer boundary", {square, fromXY({0, 0, 0, 2, 2, 2, 2, 0}, true)}, true,
         false},
        {"hole touching the outer corner only", {square, fromXY({4, 4, 5, 4, 5, 5, 4, 5}, true)}, false, true},
        {"hole crossing the outer boundary", {square, fromXY({3, 1, 3, 3, 6, 3, 6, 1}, true)}, true, false},
        {"hole with an edge on the outer boundary", {square, fromXY({4, 1, 4, 3, 3, 3, 3, 1}, true)}, true, false},
        {"hole corner inside an outer edge", {square, fromXY({2, 4, 2, 5, 3, 5, 3, 4}, true)}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<partition_sweep::Ring> rings = ringsOf(c.polys);
        const partition_sweep::SweepFindings general = partition_sweep::sweepEdgesInGeneral(rings.data(), rings.size());
        ASSERT_EQ(general.edgesMeet, c.meet) << "the table disagrees with the general check";
        if (!c.meet) {
            ASSERT_EQ(general.sharedCorners, c.sharedCorners) << "the table disagrees with the general check";
        }
        partition_sweep::SweepFindings found;
        // Returning true means the method took the case. Each row must be accepted, or the
        // comparisons below would read findings nobody filled in.
        ASSERT_TRUE(partition_sweep::rectilinearFindings(rings.data(), rings.size(), found));
        EXPECT_EQ(found.edgesMeet, general.edgesMeet);
        EXPECT_EQ(found.sharedCorners, general.sharedCorners);
    }
}

// Only boundaries of horizontal and vertical edges with coordinates of
// moderate size take the interval comparisons; the others are left to the
// general check, which still decides them.
TEST(PartitionSimplicity, IntervalsOnlyForModerateRectilinearBoundaries)
{
    // Each row breaks one condition of the interval method, and several would be plain
    // axis-parallel boundaries otherwise. The simple column is the answer that isSimple has to
    // give all the same.
    const struct
    {
        const char* name;
        PartitionPolygonList polys;
        bool simple;
    } cases[] = {
        {"a slanted edge", {fromXY({0, 0, 4, 0, 4, 4, 1, 4, 0, 3})}, true},
        {"a zero-length edge", {fromXY({0, 0, 4, 0, 4, 4, 4, 4, 0, 4})}, true},
        {"large coordinates", {fromXY({0, 0, 1e62, 0, 1e62, 1e62, 0, 1e62})}, true},
        {"large coordinates, crossing",
         {fromXY({0, 0, 4e62, 0, 4e62, 4e62, 3e62, 4e62, 3e62, -1e62, 1e62, -1e62, 1e62, 4e62, 0, 4e62})}, false},
        {"tiny coordinates", {fromXY({0, 0, 1e-62, 0, 1e-62, 1e-62, 0, 1e-62})}, true},
        {"a NaN coordinate", {fromXY({0, 0, 4, 0, 4, std::nan(""), 0, 4})}, false},
        {"more than 24 edges", {polygen::fromXY([] {
             std::vector<double> xy;
             // Seven steps of four points and two closing points make 30 edges. All of them are
             // axis-parallel and of moderate length, so the edge count is the only reason to
             // decline.
             for (int i = 0; i < 7; ++i)
                 xy.insert(xy.end(), {2.0 * i, 0.0, 2.0 * i + 1, 0.0, 2.0 * i + 1, 1.0, 2.0 * i + 2, 1.0});
             xy.insert(xy.end(), {14.0, 5.0, 0.0, 5.0});
             return xy;
         }())},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<partition_sweep::Ring> rings = ringsOf(c.polys);
        partition_sweep::SweepFindings found;
        // Both flags start as true so that a declined call which resets them to false is noticed.
        // A caller can then rely on the findings only when the return value is true.
        found.edgesMeet = true;
        found.sharedCorners = true;
        EXPECT_FALSE(partition_sweep::rectilinearFindings(rings.data(), rings.size(), found));
        EXPECT_TRUE(found.edgesMeet && found.sharedCorners) << "declined findings stay untouched";
        // In the NaN row the bad value sits at point 2, so that row tests only that the interval
        // method declines. Indexing point 2 needs at least three points in the first polygon of
        // each row.
        if (!std::isnan(c.polys.front()[2].y)) {
            EXPECT_EQ(PP::isSimple(c.polys), c.simple);
        }
    }
}

// Random boundaries of horizontal and vertical edges on a small grid: many
// crossings, corners on edges, overlaps on one line, shared corners, needles
// and holes. Wherever the interval comparisons apply, their findings are the
// general check's.
TEST(PartitionSimplicity, RectilinearFindingsAgreeWithTheGeneralCheck)
{
    polygen::Rng rng(2718);
    std::uniform_int_distribution<int> coord(0, 5), count(2, 8), ringCount(1, 3), coin(0, 1);
    int applied = 0, meet = 0, apart = 0, shared = 0, notShared = 0;
    for (int round = 0; round < 40000; ++round) {
        PartitionPolygonList polys;
        const int k = ringCount(rng);
        for (int r = 0; r < k; ++r) {
            // Every step changes one coordinate, mostly the other one than
            // the step before (a few steps go on along the same line or
            // back); the last two steps close the ring along the axes.
            std::vector<double> xy{double(coord(rng)), double(coord(rng))};
            const int n = count(rng);
            bool alongX = coin(rng) != 0;
            // Picks a grid value different from v, so a step never has zero length. c is 0 to 4
            // and values from v upward move up by one: for v = 2, c = 1 stays 1, c = 2 becomes 3
            // and c = 4 becomes 5.
            auto other = [&](double v) {
                const int c = coord(rng) % 5;
                return double(c >= v ? c + 1 : c);
            };
            for (int i = 1; i < 2 * n - 1; ++i) {
                // One draw in six keeps the axis of the step before, which gives straight corners
                // when the step goes on and needles when it turns back.
                alongX = (coord(rng) == 0) ? alongX : !alongX;
                // Copied out first, since the insertion below may reallocate the vector.
                const double x = xy[xy.size() - 2], y = xy.back();
                xy.insert(xy.end(), {alongX ? other(x) : x, alongX ? y : other(y)});
            }
            // Takes the x of the first point and the y of the last, so the step to it is
            // horizontal and the closing edge vertical. The ring then has 2n points. Either of
            // these two edges can have zero length when the coordinates already agree.
            xy.insert(xy.end(), {xy[0], xy.back()});
            polys.push_back(fromXY(xy, r > 0));
        }
        const std::vector<partition_sweep::Ring> rings = ringsOf(polys);
        partition_sweep::SweepFindings found;
        // Declined boundaries are skipped: those with a zero-length closing step, and those whose
        // rings together exceed 24 edges, as three rings of up to 16 points can.
        if (!partition_sweep::rectilinearFindings(rings.data(), rings.size(), found))
            continue;
        ++applied;
        const partition_sweep::SweepFindings general = partition_sweep::sweepEdgesInGeneral(rings.data(), rings.size());
        std::vector<double> all;
        for (const PartitionPolygon& p : polys) {
            for (const PartitionPoint& q : p.points())
                all.insert(all.end(), {q.x, q.y});
            all.push_back(-1);
        }
        ASSERT_EQ(found.edgesMeet, general.edgesMeet) << ::testing::PrintToString(all);
        // Unlike the test on random grid points, this compares sharedCorners even when edges meet,
        // so both methods have to report the same there as well.
        ASSERT_EQ(found.sharedCorners, general.sharedCorners) << ::testing::PrintToString(all);
        (found.edgesMeet ? meet : apart) += 1;
        // Only boundaries without meeting edges are counted here, since the shared corners matter
        // for those.
        if (!found.edgesMeet)
            (found.sharedCorners ? shared : notShared) += 1;
    }
    EXPECT_GT(applied, 10000) << "most random boundaries must take the interval comparisons";
    EXPECT_GT(meet, 1000);
    EXPECT_GT(apart, 500) << "and some of them must be free of meeting edges";
    EXPECT_GT(shared, 100) << "some touching themselves at a corner";
    EXPECT_GT(notShared, 100);
}

// Generated simple polygons of thousands of points stay simple, and moving one
// corner across the boundary is found wherever it happens.
TEST(PartitionSimplicity, LargePolygonsWithOneCornerMovedOut)
{
    polygen::Rng rng(5);
    const PartitionPolygon shapes[] = {polygen::star(3000, rng), polygen::comb(3000, rng), polygen::room(3000, rng),
                                       polygen::circle(3000)};
    for (const PartitionPolygon& shape : shapes) {
        ASSERT_TRUE(PP::isSimple(checks::single(shape)));
        const int n = shape.getNumPoints();
        // The centre is the mean of the corners, not of the area; it only has to give a point to
        // mirror through.
        double cx = 0.0, cy = 0.0;
        for (const PartitionPoint& q : shape.points()) {
            cx += q.x / n;
            cy += q.y / n;
        }
        // The first and last index put the moved corner next to the place where the ring closes,
        // and n / 3 puts it well inside the list.
        for (int moved : {0, n / 3, n - 1}) {
            // A fresh copy each time, so that exactly one corner is out of place.
            PartitionPolygon broken = shape;
            // Mirrored through the centre and three times as far: outside,
            // across many edges.
            broken[moved] = PartitionPoint(4.0 * cx - 3.0 * shape[moved].x + 0.5, 4.0 * cy - 3.0 * shape[moved].y + 0.25);
            SCOPED_TRACE(moved);
            EXPECT_EQ(PP::isSimple(checks::single(broken)), simpleByAllPairs(checks::single(broken)));
            // The comparison above would also pass if both methods called the boundary simple, so
            // the expected answer is stated outright.
            EXPECT_FALSE(PP::isSimple(checks::single(broken)));
        }
    }
}

}  // namespace

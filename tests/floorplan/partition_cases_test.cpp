// Polygon record, predicates, ear clipping, hole merging, convex merging and
// the point-in-polygon test on hand-made cases with known answers.
#include "PartitionChecks.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

typedef PolygonPartition PP;
using polygen::fromXY;

// Leaving out z gives 0, so cases that pass only x and y build flat points, and a third argument
// marks the tests where z matters.
PartitionPoint P(double x, double y, double z = 0.0)
{
    return PartitionPoint(x, y, z);
}

using checks::xyOf;

// Counter-clockwise from the origin, so p0 = (0,0), p1 = (1,0), p2 = (1,1) and p3 = (0,1). The
// order matters: the orientation cases need this direction, and the tied-angle test of the ear
// clipping needs p0 to come first.
const std::vector<double> kSquare{0, 0, 1, 0, 1, 1, 0, 1};

// --- polygon record --------------------------------------------------------

TEST(PartitionPolygonRecord, OrientationFollowsTheSignedArea)
{
    struct Case
    {
        std::vector<double> xy;
        int orientation;
    };
    // The result is the sign of the signed area. For the folded case (0,0), (2,0), (1,0) the way
    // out and the way back cancel, leaving area 0. An empty polygon and a single point enclose
    // nothing either, so they must give 0 as well.
    const Case cases[] = {
        {kSquare, 1},
        {{0, 0, 0, 1, 1, 1, 1, 0}, -1},
        {{0, 0, 1, 1, 2, 2, 3, 3}, 0},   // all on one line
        {{0, 0, 2, 0, 1, 0}, 0},         // folded back on itself
        {{}, 0},
        {{5, 5}, 0},
    };
    for (const Case& c : cases) {
        // One assertion serves all rows, so the trace is what tells which row failed.
        SCOPED_TRACE(::testing::PrintToString(c.xy));
        EXPECT_EQ(fromXY(c.xy).getOrientation(), c.orientation);
    }
}

TEST(PartitionPolygonRecord, SetOrientationInvertsOnlyNonDegeneratePolygonsThatDiffer)
{
    struct Case
    {
        std::vector<double> xy;
        int target;
        bool inverted;
    };
    const Case cases[] = {
        {kSquare, 1, false},
        {kSquare, -1, true},
        {kSquare, 0, true},  // 0 inverts every non-degenerate polygon
        {{0, 0, 1, 1, 2, 2}, 1, false},
        {{0, 0, 1, 1, 2, 2}, -1, false},
        {{0, 0, 1, 1, 2, 2}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.xy) + " to " + std::to_string(c.target));
        PartitionPolygon poly = fromXY(c.xy);
        // The expected value is a copy taken before the call and inverted by hand. The comparison
        // covers the order of the points, so an unwanted inversion of the collinear polygon shows
        // up even though its area is 0 either way.
        PartitionPolygon expected = poly;
        if (c.inverted)
            expected.invert();
        poly.setOrientation(c.target);
        EXPECT_EQ(xyOf({poly}), xyOf({expected}));
    }
}

TEST(PartitionPolygonRecord, InitTriangleAndCopiesKeepPointsZAndHoleFlag)
{
    PartitionPolygon poly;
    poly.init(2);
    EXPECT_EQ(poly.getNumPoints(), 2);
    EXPECT_FALSE(poly.isHole());

    // The flag has to be true beforehand, otherwise the reset done by triangle() could not be
    // seen.
    poly.setHole(true);
    poly.triangle(P(1, 2, 7), P(3, 4, 8), P(5, 6, 9));
    EXPECT_FALSE(poly.isHole()) << "triangle() resets the hole flag";
    EXPECT_EQ(poly[2].z, 9);

    // Set again because triangle() has just cleared it; the copy needs a true flag to carry over.
    poly.setHole(true);
    PartitionPolygon copy(poly);
    // Writing to the source after the copy shows whether the two share storage: copy[0].x must
    // still be the 1 given to triangle().
    poly[0].x = 100;
    EXPECT_TRUE(copy.isHole());
    EXPECT_EQ(copy[0].x, 1) << "copies are deep";

    // Inverting reverses whole points, z included. The z values 7, 8, 9 become 9, 8, 7, so the
    // first and last have changed places.
    copy.invert();
    EXPECT_EQ(copy[0].z, 9);
    EXPECT_EQ(copy[2].z, 7);
}

// Small polygons keep their points in place, larger ones on the heap: copies,
// moves and re-sizing across that line keep every point, and a triangle made
// of the polygon's own points takes them before they are overwritten.
TEST(PartitionPolygonRecord, CopiesMovesAndResizesKeepEveryPoint)
{
    // Point i is (base + i, -base - i, i), so its coordinates tell both which polygon it came from
    // and which index it had. A lost, shifted or stale point cannot pass for the right one.
    auto numbered = [](int n, double base) {
        PartitionPolygon p;
        p.init(n);
        for (int i = 0; i < n; ++i)
            p[i] = P(base + i, -base - i, i);
        return p;
    };
    // Both loops run over the same sizes, which gives 25 pairs: growing, shrinking, staying equal,
    // and going to and from empty.
    for (int from : {0, 3, 4, 5, 40}) {
        for (int to : {0, 3, 4, 5, 40}) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            const PartitionPolygon source = numbered(from, 100);
            // The target starts with a different base, so any of its old points left behind by the
            // assignment would differ from the source.
            PartitionPolygon target = numbered(to, 500);
            target = source;
            EXPECT_EQ(xyOf({target}), xyOf({source}));
            // An empty polygon has no point 0 to write to.
            if (from > 0) {
                target[0] = P(-1, -1);
                EXPECT_EQ(source[0].x, 100) << "the copy is its own";
            }

            PartitionPolygon moved = numbered(to, 700);
            // The move takes its points from a separate copy, so source stays whole and can be
            // compared with the result afterwards.
            PartitionPolygon temporary = source;
            moved = std::move(temporary);
            EXPECT_EQ(xyOf({moved}), xyOf({source}));
            // The polygon that has just received a move is now moved from itself. It is not read
            // again after this.
            PartitionPolygon constructed(std::move(moved));
            EXPECT_EQ(xyOf({constructed}), xyOf({source}));
        }
    }
    PartitionPolygon self = numbered(40, 1);
    // The reference makes source and destination the same object. An assignment that released or
    // overwrote its own storage before copying would lose the points; the last of the 40 must
    // still have x = 1 + 39 = 40.
    const PartitionPolygon& alias = self;
    self = alias;
    EXPECT_EQ(self.getNumPoints(), 40);
    EXPECT_EQ(self[39].x, 40);

    for (int n : {3, 5, 40}) {
        PartitionPolygon own = numbered(n, 10);
        // The arguments are points of the polygon being rewritten. For n = 3 the x values 10, 11,
        // 12 must become 12, 10, 11. Storing them one after another without reading all three
        // first would give 12, 12, 12, as each slot would read the one just written.
        own.triangle(own[n - 1], own[0], own[1]);
        EXPECT_EQ(xyOf({own}), (std::vector<std::vector<double>>{{9.0 + n, -9.0 - n, 10, -10, 11, -11}}));
        // The comparison above covers only x and y, so z needs its own check. The new first point
        // is the old last one, whose z was its index n - 1.
        EXPECT_EQ(own[0].z, n - 1);
    }
}

// --- predicates ------------------------------------------------------------

TEST(PartitionPredicates, TurnTests)
{
    struct Case
    {
        PartitionPoint a, b, c;
        bool convex, reflex;
    };
    // The sign of the turn from a over b to c decides. With (0,0), (1,0), (1,1) the cross product
    // is 1, a left turn and so convex. On a straight line or with a repeated point it is 0 and
    // both predicates are false, so one is not the negation of the other.
    const Case cases[] = {
        {P(0, 0), P(1, 0), P(1, 1), true, false},
        {P(0, 0), P(1, 0), P(1, -1), false, true},
        {P(0, 0), P(1, 0), P(2, 0), false, false},
        {P(0, 0), P(0, 0), P(1, 1), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PP::isConvex(c.a, c.b, c.c), c.convex);
        EXPECT_EQ(PP::isReflex(c.a, c.b, c.c), c.reflex);
    }
}

TEST(PartitionPredicates, IsInsideCountsTheBorder)
{
    const PartitionPoint a = P(0, 0), b = P(4, 0), c = P(0, 4);
    struct Case
    {
        PartitionPoint p;
        bool inside;
    };
    // The triangle's slanted side is x + y = 4: (2,2) lies on it and counts as inside, (3,3) lies
    // beyond it. The point at y = -0.001 shows that counting the border does not stretch to points
    // slightly outside it.
    const Case cases[] = {
        {P(1, 1), true}, {P(2, 2), true} /* on the hypotenuse */, {P(0, 0), true},
        {P(2, 0), true}, {P(3, 3), false}, {P(-1, 1), false},
        {P(1, -0.001), false},
    };
    for (const Case& c2 : cases) {
        SCOPED_TRACE(::testing::Message() << c2.p.x << "," << c2.p.y);
        EXPECT_EQ(PP::isInside(a, b, c, c2.p), c2.inside);
    }
}

TEST(PartitionPredicates, VertexConeOfConvexAndReflexCorners)
{
    // Convex corner at (0,0) between (0,1) and (1,0) (counter-clockwise run
    // (0,1) -> (0,0) -> (1,0)): the cone is the first quadrant.
    const PartitionPoint up = P(0, 1), o = P(0, 0), right = P(1, 0);
    // A left turn at the corner means a point must lie strictly inside both sides. At a right
    // turn, tested further down with the same three points reversed, the cone is wider than a half
    // plane.
    EXPECT_TRUE(PP::isInVertexCone(up, o, right, P(1, 1)));
    EXPECT_FALSE(PP::isInVertexCone(up, o, right, P(-1, 1)));
    EXPECT_FALSE(PP::isInVertexCone(up, o, right, P(2, 0))) << "a point on a side is outside";
    // Reflex corner: the run reversed leaves three quadrants.
    EXPECT_FALSE(PP::isInVertexCone(right, o, up, P(1, 1)));
    EXPECT_TRUE(PP::isInVertexCone(right, o, up, P(-1, 1)));
    EXPECT_TRUE(PP::isInVertexCone(right, o, up, P(-1, -1)));

    // This form takes the corner from a linked vertex. Only the three points and the middle
    // vertex's two links are set, and the answers must agree with the three-point form above.
    ClipVertex prev, v, next;
    prev.p = up, v.p = o, next.p = right;
    v.previous = &prev, v.next = &next;
    EXPECT_TRUE(PP::isInVertexCone(v, P(1, 1)));
    EXPECT_FALSE(PP::isInVertexCone(v, P(-1, -1)));
}

TEST(PartitionPredicates, SegmentIntersection)
{
    struct Case
    {
        const char* what;
        PartitionPoint a1, a2, b1, b2;
        bool meet;
    };
    // Contact at a common end point does not count as meeting, since neighbouring polygon edges
    // always touch there, but an end point lying inside the other segment does. The vertical pair
    // has equal x values throughout, so only y can tell the two apart. The segment of zero length
    // has no direction, and must still be found to be off the line.
    const Case cases[] = {
        {"crossing", P(0, 0), P(2, 2), P(0, 2), P(2, 0), true},
        {"shared end point", P(0, 0), P(1, 1), P(1, 1), P(2, 0), false},
        {"same segment", P(0, 0), P(1, 1), P(1, 1), P(0, 0), false},
        {"touching at an inner point", P(0, 0), P(2, 0), P(1, 0), P(1, 5), true},
        {"collinear overlapping", P(0, 0), P(2, 0), P(1, 0), P(3, 0), true},
        {"collinear touching end to end", P(0, 0), P(2, 0), P(2, 0), P(3, 0), false},
        {"collinear apart", P(0, 0), P(1, 0), P(2, 0), P(3, 0), false},
        {"collinear apart, vertical", P(0, 0), P(0, 1), P(0, 2), P(0, 3), false},
        {"parallel", P(0, 0), P(2, 0), P(0, 1), P(2, 1), false},
        {"apart", P(0, 0), P(1, 1), P(3, 0), P(4, 1), false},
        {"on the line beyond the end", P(0, 0), P(1, 0), P(2, 0), P(2, 5), false},
        {"point segment off the line", P(3, 5), P(3, 5), P(0, 0), P(10, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PP::intersects(c.a1, c.a2, c.b1, c.b2), c.meet);
        // Swapping the segments swaps which one is touched at an inner point, so both sides of the
        // test get exercised.
        EXPECT_EQ(PP::intersects(c.b1, c.b2, c.a1, c.a2), c.meet) << "symmetric";
    }
}

TEST(PartitionPredicates, NormalizeDropsZAndKeepsZeroAtZero)
{
    // The length comes from x and y alone: sqrt(9 + 16) = 5 gives 0.6 and 0.8. Counting z = 9 as
    // well would divide by sqrt(106).
    const PartitionPoint n = PP::normalize(P(3, 4, 9));
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.y, 0.8);
    EXPECT_EQ(n.z, 0.0);
    // The length in x and y is 0 here, and dividing by it would give NaN, which fails any equality
    // check.
    const PartitionPoint z = PP::normalize(P(0, 0, 5));
    EXPECT_EQ(z.x, 0.0);
    EXPECT_EQ(z.y, 0.0);
}

// --- ear clipping ----------------------------------------------------------

TEST(EarClipping, SquareCutsTheEarliestVertexOnTiedAngles)
{
    PartitionPolygonList triangles;
    // All four corners are right angles, so the tie goes to the lowest index and p0 is cut. Of the
    // remaining p1, p2, p3 the first one left, p1, forms the last triangle with its neighbours p3
    // and p2.
    ASSERT_TRUE(PP::Triangulate_EC(fromXY(kSquare), triangles));
    // (p3, p0, p1) then (p3, p1, p2)
    EXPECT_EQ(xyOf(triangles), (std::vector<std::vector<double>>{{0, 1, 0, 0, 1, 0}, {0, 1, 1, 0, 1, 1}}));
}

TEST(EarClipping, SharpestCornerIsCutFirst)
{
    // The corner at (10, 0) is the sharpest (largest cosine).
    PartitionPolygonList triangles;
    // The cosine at (10,0) is 90 / (10 * sqrt(82)), about 0.994, against 0 at (0,0) and (0,1) and
    // a negative value at (1,1). The sharpest corner has index 1, so cutting simply by index would
    // give a different first triangle.
    ASSERT_TRUE(PP::Triangulate_EC(fromXY({0, 0, 10, 0, 1, 1, 0, 1}), triangles));
    // An ASSERT ends the test here, so front() below is not called on an empty list.
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(xyOf(triangles).front(), (std::vector<double>{0, 0, 10, 0, 1, 1}));
}

TEST(EarClipping, TriangleComesBackAsAnExactCopy)
{
    PartitionPolygon tri;
    tri.triangle(P(0, 0, 1), P(2, 0, 2), P(0, 2, 3));
    // Must follow triangle(), which clears the flag. Finding it set in the output shows that the
    // polygon was copied and not rebuilt from its corners.
    tri.setHole(true);
    PartitionPolygonList out;
    ASSERT_TRUE(PP::Triangulate_EC(tri, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out.front().isHole());
    EXPECT_EQ(xyOf(out), xyOf({tri}));
    EXPECT_EQ(out.front()[2].z, 3);
}

TEST(EarClipping, ThirdCoordinateTravelsWithEveryCorner)
{
    // The corner at (2,1) is reflex, so the cutting has to work around it. Each point gets its own
    // z from 10 to 14, which makes a mixed-up z visible.
    PartitionPolygon poly = fromXY({0, 0, 4, 0, 4, 3, 2, 1, 0, 3});
    for (int i = 0; i < poly.getNumPoints(); ++i)
        poly[i].z = 10 + i;
    PartitionPolygonList out;
    ASSERT_TRUE(PP::Triangulate_EC(poly, out));
    for (const PartitionPolygon& t : out) {
        for (const PartitionPoint& q : t.points()) {
            bool found = false;
            // A corner matches only if position and z agree on the same input point.
            for (const PartitionPoint& orig : poly.points())
                found = found || (orig.samePoint(q) && orig.z == q.z);
            EXPECT_TRUE(found);
        }
    }
}

TEST(EarClipping, OutputIsAppendedNeverCleared)
{
    // One triangle is already in the list; the square adds two, which makes three, and the old one
    // must stay in front.
    PartitionPolygonList out{fromXY({9, 9, 10, 9, 9, 10})};
    ASSERT_TRUE(PP::Triangulate_EC(fromXY(kSquare), out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out.front()[0].x, 9);
}

TEST(EarClipping, SelfCrossingPolygonFailsKeepingTheTrianglesCutBeforehand)
{
    // A figure whose edge (1,3)-(1,1) ... (4,1)-(4,4) crosses the first ears.
    PartitionPolygonList out;
    // Failure does not take back what was already appended, so callers have to go by the return
    // value and not by whether the list is empty.
    EXPECT_FALSE(PP::Triangulate_EC(fromXY({0, 0, 3, 0, 3, 3, 1, 3, 1, 1, 4, 1, 4, 4, 0, 4}), out));
    EXPECT_FALSE(out.empty());
}

TEST(EarClipping, SelfCrossingPolygonThatRunsToTheEndStillFails)
{
    // The closing edge (0,4)-(6,2) crosses (4,0)-(4,4); ears never run out.
    const PartitionPolygon poly = fromXY({0, 0, 4, 0, 4, 4, 0, 4, 6, 2});
    PartitionPolygonList out;
    EXPECT_FALSE(PP::Triangulate_EC(poly, out));
    // Five points give the full 5 - 2 = 3 triangles although the call fails, so the right number
    // of triangles does not prove success either.
    EXPECT_EQ(static_cast<int>(out.size()), poly.getNumPoints() - 2);
}

TEST(EarClipping, ClockwisePolygonFails)
{
    PartitionPolygon poly = fromXY({0, 0, 4, 0, 4, 3, 2, 1, 0, 3});
    // After the inversion only the corner at (2,1) still turns left. Clipping expects a
    // counter-clockwise outline and does not turn the polygon round itself.
    poly.invert();
    PartitionPolygonList out;
    EXPECT_FALSE(PP::Triangulate_EC(poly, out));
}

// --- hole merging ----------------------------------------------------------

TEST(HoleMerging, SquareHoleIsBridgedFromItsRightmostPoint)
{
    // The outline runs counter-clockwise and the hole clockwise, so the merged outline keeps the
    // region on its left all the way round.
    const PartitionPolygonList region{fromXY({0, 0, 10, 0, 10, 10, 0, 10}),
                                      fromXY({4, 4, 4, 6, 6, 6, 6, 4}, true)};
    PartitionPolygonList merged;
    // Seen from (6,6), the outer points further right are (10,0) and (10,10). The normalised
    // directions have x parts of about 0.55 and 0.71, so the bridge goes to (10,10).
    ASSERT_TRUE(PP::mergeHoles(region, merged));
    // Hole point (6,6): the first of the hole's points with the greatest x.
    // Bridge (10,10): as horizontal as possible among the visible points.
    EXPECT_EQ(xyOf(merged),
              (std::vector<std::vector<double>>{{0, 0, 10, 0, 10, 10, 6, 6, 6, 4, 4, 4, 4, 6, 6, 6, 10, 10, 0, 10}}));
    EXPECT_FALSE(merged.front().isHole());

    // The merged outline has 4 + 4 points plus 2 repeated bridge ends, 10 in all, hence 10 - 2 = 8
    // triangles.
    PartitionPolygonList triangles;
    ASSERT_TRUE(PP::Triangulate_EC(region, triangles));
    EXPECT_EQ(triangles.size(), 8u);
    EXPECT_TRUE(checks::isTriangulation(region, triangles));
}

TEST(HoleMerging, HoleWithTheGreatestXIsMergedFirst)
{
    // The left hole comes first in the list but is merged second, into the
    // polygon the right hole's bridge made.
    const PartitionPolygonList region{fromXY({0, 0, 10, 0, 10, 10, 0, 10}),
                                      fromXY({2, 4, 2, 6, 3, 6, 3, 4}, true),
                                      fromXY({6, 4, 6, 6, 7, 6, 7, 4}, true)};
    PartitionPolygonList merged;
    ASSERT_TRUE(PP::mergeHoles(region, merged));
    // Each merge adds the hole's points and two repeated ones: 4 + 6 + 6 = 16. The left hole's
    // (3,6) connects to (6,6), straight to its right, which is part of the outline only because
    // the other hole was merged before.
    EXPECT_EQ(xyOf(merged), (std::vector<std::vector<double>>{{0, 0, 10, 0, 10, 10, 7, 6, 7, 4, 6, 4, 6, 6,  //
                                                                3, 6, 3, 4, 2, 4, 2, 6, 3, 6,                  //
                                                                6, 6, 7, 6, 10, 10, 0, 10}}));
}

TEST(HoleMerging, WithoutHolesPolygonsAreCopiedInOrder)
{
    const PartitionPolygonList polys{fromXY(kSquare), fromXY({5, 5, 6, 5, 6, 6})};
    PartitionPolygonList out;
    ASSERT_TRUE(PP::mergeHoles(polys, out));
    EXPECT_EQ(xyOf(out), xyOf(polys));
}

TEST(HoleMerging, HoleWithoutVisibleBridgeFailsAndLeavesTheResultUntouched)
{
    // The hole lies outside the outer polygon, to its right: no outer point
    // lies further right.
    const PartitionPolygonList region{fromXY(kSquare), fromXY({5, 0, 5, 1, 6, 1, 6, 0}, true)};
    // A list that already holds something shows that a failed merge adds nothing, unlike a failed
    // triangulation, which keeps its partial output.
    PartitionPolygonList out{fromXY({9, 9, 10, 9, 9, 10})};
    EXPECT_FALSE(PP::mergeHoles(region, out));
    EXPECT_EQ(out.size(), 1u);
}

TEST(HoleMerging, AlignedWindowsInARowAreAllBridged)
{
    // Windows whose tops and bottoms line up: bridges may not be refused
    // because another window's edge lies on the same line further along.
    PartitionPolygonList region{fromXY({0, 0, 100, 0, 100, 20, 0, 20})};
    // The windows are 10 wide with gaps of 8: 10 to 20, 28 to 38 and so on up to 82 to 92, all
    // from y = 5 to y = 15.
    for (int i = 0; i < 5; ++i)
        region.push_back(fromXY({10.0 + 18 * i, 5, 10.0 + 18 * i, 15, 20.0 + 18 * i, 15, 20.0 + 18 * i, 5}, true));
    PartitionPolygonList triangles;
    ASSERT_TRUE(PP::Triangulate_EC(region, triangles));
    EXPECT_TRUE(checks::isTriangulation(region, triangles));
}

// --- convex partition by merging --------------------------------------------

TEST(ConvexMerge, PolygonWithoutReflexCornerIsItsOwnPiece)
{
    // All corners turn left, so nothing needs cutting. The comparison also requires the piece to
    // start at the same point as the input.
    const PartitionPolygon hexagon = fromXY({2, 0, 4, 1, 4, 3, 2, 4, 0, 3, 0, 1});
    PartitionPolygonList parts;
    ASSERT_TRUE(PP::ConvexPartition_Merge(hexagon, parts));
    EXPECT_EQ(xyOf(parts), xyOf({hexagon}));
}

TEST(ConvexMerge, LShapeBecomesTwoConvexPieces)
{
    const PartitionPolygon l = fromXY({0, 0, 4, 0, 4, 1, 1, 1, 1, 4, 0, 4});
    PartitionPolygonList parts;
    ASSERT_TRUE(PP::ConvexPartition_Merge(l, parts));
    // The corner at (1,1) is reflex, so one piece is impossible and two is the minimum, down from
    // the four triangles of a six-point outline.
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_TRUE(checks::tiles(checks::single(l), parts, true));
}

TEST(ConvexMerge, RegionWithHoleIsTiledByConvexPieces)
{
    const PartitionPolygonList region{fromXY({0, 0, 10, 0, 10, 10, 0, 10}),
                                      fromXY({4, 4, 4, 6, 6, 6, 6, 4}, true)};
    PartitionPolygonList parts;
    ASSERT_TRUE(PP::ConvexPartition_Merge(region, parts));
    // Only an upper bound is checked, so the exact number of pieces is left open while the tiling
    // check below still has to hold.
    EXPECT_LT(parts.size(), 8u) << "some of the 8 triangles were merged";
    EXPECT_TRUE(checks::tiles(region, parts, true));
}

// --- point in polygon ------------------------------------------------------

TEST(PointInPolygon, HalfOpenEdgesAndHorizontalEdges)
{
    const std::vector<Ogre::Vector2> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // A diamond: the point level with the left and right tips meets two
    // edges there, one rising and one falling.
    const std::vector<Ogre::Vector2> diamond{{2, 0}, {4, 2}, {2, 4}, {0, 2}};
    // A "V": vertex (2, 1) is shared by two rising edges.
    const std::vector<Ogre::Vector2> vee{{0, 0}, {2, 1}, {4, 0}, {4, 4}, {0, 4}};
    struct Case
    {
        const char* what;
        // Rows point to the outlines declared above, which must outlive the table.
        const std::vector<Ogre::Vector2>* outline;
        float x, y;
        bool inside;
    };
    // An edge counts from its lower end up to but not including its upper end. At y = 2 each tip
    // of the diamond therefore counts once, not twice. At y = 1 the vertex (2,1) is the upper end
    // of both its edges, so neither counts and only the sides at x = 0 and x = 4 remain. A
    // horizontal edge never counts.
    const Case cases[] = {
        {"centre", &square, 2, 2, true},
        {"outside right", &square, 5, 2, false},
        {"bottom edge: lower end included", &square, 2, 0, true},
        {"top edge: upper end excluded", &square, 2, 4, false},
        {"left edge", &square, 0, 2, true},
        {"right edge", &square, 4, 2, false},
        {"level with the diamond's tips, inside", &diamond, 1, 2, true},
        {"level with the diamond's tips, left of it", &diamond, -1, 2, false},
        {"level with the V's vertex, left of it", &vee, 1, 1, true},
        {"level with the V's vertex, on it", &vee, 2, 1, true},
        {"in the V's notch", &vee, 2, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pointInPolygon(*c.outline, c.x, c.y), c.inside);
    }
    // With no edges there is nothing to cross, so no point is inside.
    EXPECT_FALSE(pointInPolygon({}, 0, 0));
    // Ordered comparisons with NaN are false, and the expected answer for such a point is outside.
    EXPECT_FALSE(pointInPolygon(square, std::numeric_limits<float>::quiet_NaN(), 2));
}

}  // namespace

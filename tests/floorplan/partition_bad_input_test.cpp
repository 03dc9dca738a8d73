// Every partition operation on input it cannot partition: a failure result
// with nothing appended (the ear clipping may keep triangles it cut before it
// noticed), never a crash, a hang or a read outside the input. Zero-length
// edges are dropped instead, and the rest of the polygon is partitioned.
#include "PartitionChecks.h"
#include "PartitionSweep.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef PolygonPartition PP;
using polygen::fromXY;

// NaN compares false with everything, itself included, so it can slip through a check written as a
// plain comparison.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One row per operation, with a common signature that lets the tests loop over all of them. The
// return value is the operation's success; the second argument is the list it appends to.
struct Operation
{
    const char* name;
    std::function<bool(const PartitionPolygonList&, PartitionPolygonList&)> run;
    bool mayKeepPartialOutput;  // the ear clipping keeps the ears it cut
    bool takesList = false;     // single-polygon forms get the first polygon
};

// Adapts a list to the operations that take a single polygon; an empty list becomes a polygon
// without points. The result is a reference, so the fallback has to be static and the list must
// outlive the use.
const PartitionPolygon& first(const PartitionPolygonList& l)
{
    static const PartitionPolygon empty;
    return l.empty() ? empty : l.front();
}

const std::vector<Operation>& operations()
{
    // Built once, on the first call. The rows that pass the whole list on set takesList; the
    // others see nothing but its first polygon.
    static const std::vector<Operation> ops{
        {"Triangulate_EC (polygon)",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) { return PP::Triangulate_EC(first(in), out); },
         true},
        {"Triangulate_EC (list)",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) { return PP::Triangulate_EC(in, out); }, true, true},
        {"ConvexPartition_Merge (polygon)",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) {
             return PP::ConvexPartition_Merge(first(in), out);
         },
         false},
        {"ConvexPartition_Merge (list)",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) { return PP::ConvexPartition_Merge(in, out); },
         false, true},
        {"Triangulate_MinLength",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) {
             return PP::Triangulate_MinLength(first(in), out);
         },
         false},
        {"ConvexPartition_MinPieces",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) {
             return PP::ConvexPartition_MinPieces(first(in), out);
         },
         false},
        {"Triangulate_Monotone (polygon)",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) {
             return PP::Triangulate_Monotone(first(in), out);
         },
         false},
        {"Triangulate_Monotone (list)",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) { return PP::Triangulate_Monotone(in, out); },
         false, true},
        {"splitMonotone",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) { return PP::splitMonotone(in, out); }, false, true},
        {"triangulateMonotonePiece",
         [](const PartitionPolygonList& in, PartitionPolygonList& out) {
             return PP::triangulateMonotonePiece(first(in), out);
         },
         false},
    };
    return ops;
}

// A region that has to be refused, with the name that appears in the failure trace.
struct BadInput
{
    const char* name;
    PartitionPolygonList region;
    bool listOnly = false;  // the fault is in a later polygon of the list
};

std::vector<BadInput> badInputs()
{
    const PartitionPolygon square = fromXY({0, 0, 4, 0, 4, 4, 0, 4});
    // Five corners with a reflex one at (2,1), counter-clockwise as written. Inverting it gives an
    // otherwise sound outline that runs the wrong way for an outer boundary.
    PartitionPolygon clockwise = fromXY({0, 0, 4, 0, 4, 3, 2, 1, 0, 3});
    clockwise.invert();
    // The rows go from too few points over outlines without area, coordinates that are not finite
    // and crossing edges to faulty holes. The triangle with a repeated corner shrinks to two
    // points once repeats and the closing edge are dropped. In the bow tie the diagonals cross at
    // (2,2). In the row after it, both edges at (6,2) cross the side x = 4, at heights of about
    // 2.67 and 1.33. The third argument marks faults that lie in the hole.
    return {
        {"empty list", {}},
        {"polygon without points", {PartitionPolygon()}},
        {"one point", {fromXY({1, 1})}},
        {"two points", {fromXY({0, 0, 1, 1})}},
        {"all points on one line", {fromXY({0, 0, 1, 1, 2, 2, 3, 3})}},
        {"collinear run folded back", {fromXY({0, 0, 4, 0, 2, 0})}},
        {"all points equal", {fromXY({1, 1, 1, 1, 1, 1, 1, 1})}},
        {"triangle with a repeated corner only", {fromXY({0, 0, 1, 0, 1, 0, 0, 0})}},
        {"NaN coordinate", {fromXY({0, 0, 4, 0, kNaN, 4, 0, 4})}},
        {"NaN in the first point", {fromXY({kNaN, 0, 4, 0, 4, 4, 0, 4})}},
        {"infinite coordinate", {fromXY({0, 0, kInf, 0, 4, 4, 0, 4})}},
        {"negative infinite coordinate", {fromXY({0, 0, 4, 0, 4, 4, 0, -kInf})}},
        {"bow tie", {fromXY({0, 0, 4, 4, 4, 0, 0, 4})}},
        {"edge crossing two others", {fromXY({0, 0, 4, 0, 4, 4, 0, 4, 6, 2})}},
        {"pentagram", {fromXY({0, 10, -6, -8, 10, 3, -10, 3, 6, -8})}},
        {"clockwise outer boundary", {clockwise}},
        {"hole without points", {square, PartitionPolygon()}, true},
        {"hole of two points", {square, fromXY({1, 1, 2, 2}, true)}, true},
        {"hole crossing the outer boundary", {square, fromXY({3, 1, 3, 3, 6, 3, 6, 1}, true)}, true},
        {"hole with a NaN point", {square, fromXY({1, 1, 1, kNaN, 2, 2, 2, 1}, true)}, true},
        {"hole running the wrong way", {square, fromXY({1, 1, 2, 1, 2, 2, 1, 2}, true)}, true},
    };
}

TEST(PartitionBadInput, EveryOperationRefusesWithoutCrashing)
{
    for (const BadInput& input : badInputs()) {
        for (const Operation& op : operations()) {
            // A single-polygon form would be given just the sound square in front and would
            // rightly succeed.
            if (input.listOnly && !op.takesList)
                continue;
            SCOPED_TRACE(std::string(op.name) + " on " + input.name);
            // A triangle already in the output shows that operations append: a failure must
            // neither clear the list nor replace what was there.
            const PartitionPolygonList before{fromXY({7, 7, 8, 7, 7, 8})};
            PartitionPolygonList out = before;
            EXPECT_FALSE(op.run(input.region, out));
            // Fatal, unlike the check before it: a list that has shrunk ends the test.
            ASSERT_GE(out.size(), before.size()) << "earlier output is never removed";
            if (!op.mayKeepPartialOutput) {
                EXPECT_EQ(out.size(), before.size()) << "nothing appended on failure";
            }
        }
    }
}

// A boundary needs at least three different points with finite coordinates before a hole can be
// bridged. The output starts empty and must stay so, even when the outer square in front of a bad
// hole was fine.
TEST(PartitionBadInput, MergeHolesRefusesUnusableBoundaries)
{
    const PartitionPolygon square = fromXY({0, 0, 4, 0, 4, 4, 0, 4});
    struct Case
    {
        const char* what;
        PartitionPolygonList region;
    };
    // The last row has three points by count but only one after repeats are dropped, so counting
    // the raw points would not be enough to refuse it.
    const Case cases[] = {
        {"polygon without points", {PartitionPolygon()}},
        {"two points", {fromXY({0, 0, 1, 1})}},
        {"NaN coordinate", {fromXY({0, 0, 4, 0, kNaN, 4, 0, 4})}},
        {"hole without points", {square, PartitionPolygon()}},
        {"hole of two points", {square, fromXY({1, 1, 2, 2}, true)}},
        {"hole of one repeated point", {square, fromXY({1, 1, 1, 1, 1, 1}, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartitionPolygonList out;
        EXPECT_FALSE(PP::mergeHoles(c.region, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(PartitionBadInput, HugeCoordinatesDoNotBreakTheSweepOrders)
{
    // Products of such coordinates overflow to infinity and the turn tests
    // lose their meaning; whatever the result, nothing may crash or hang.
    const PartitionPolygonList region{fromXY({0, 0, 1e308, 0, 1e308, 1e308, -1e308, 1e308, 5, 3})};
    // The result of run is ignored on purpose. Doubles end near 1.8e308, so even the difference
    // between 1e308 and -1e308 is already infinite.
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        PartitionPolygonList out;
        op.run(region, out);
        // Whatever was put out, after success or failure, must at least be polygons of three
        // points or more.
        for (const PartitionPolygon& p : out)
            EXPECT_GE(p.getNumPoints(), 3);
    }
}

// Both input checks in one pass: the number of points once runs of equal
// points are collapsed (the closing edge included), or -1 for a coordinate
// that is not finite, wherever it is.
TEST(PartitionBadInput, OnePassCountsPointsAndFindsCoordinatesThatAreNotFinite)
{
    // In the row with runs at both ends, seven points shrink to (1,1), (4,0) and (4,4), because
    // the last point equals the first. Equal points leave one, not none. An infinite coordinate
    // equals its repeat, so collapsing runs would hide the pair; the check for finite values has
    // to find it.
    const struct
    {
        const char* what;
        std::vector<double> xy;
        int expected;
    } cases[] = {
        {"no points", {}, 0},
        {"square", {0, 0, 4, 0, 4, 4, 0, 4}, 4},
        {"list given closed", {0, 0, 4, 0, 4, 4, 0, 4, 0, 0}, 4},
        {"runs in the middle and at both ends", {1, 1, 1, 1, 4, 0, 4, 0, 4, 0, 4, 4, 1, 1}, 3},
        {"all points equal", {2, 2, 2, 2, 2, 2}, 1},
        {"NaN in the first point", {kNaN, 0, 4, 0, 4, 4}, -1},
        {"NaN as the last coordinate", {0, 0, 4, 0, 4, kNaN}, -1},
        {"infinity in a repeated point", {0, 0, 4, 0, kInf, 4, kInf, 4}, -1},
        {"negative infinity", {0, 0, -kInf, 0, 4, 4}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PartitionPolygon poly = fromXY(c.xy);
        EXPECT_EQ(partition_sweep::finitePointsWithoutRepeats(poly), c.expected);
        // The three functions must agree on the count. They are compared for finite input only, as
        // -1 is an answer of the combined check alone.
        if (c.expected >= 0) {
            EXPECT_EQ(partition_sweep::pointsWithoutRepeats(poly), c.expected);
            EXPECT_EQ(PP::withoutRepeatedPoints(poly).getNumPoints(), c.expected);
        }
    }
}

// A repeated point (zero-length edge) anywhere, the closing edge included,
// is dropped, and the polygon is partitioned as if given without it.
TEST(PartitionBadInput, ZeroLengthEdgesAreDroppedBeforePartitioning)
{
    // Five corners, the one at (2,1) reflex, so the shape is not convex and the convex partitions
    // have real work to do.
    const std::vector<double> arrow{0, 0, 4, 0, 4, 3, 2, 1, 0, 3};
    struct Case
    {
        const char* what;
        std::vector<double> xy;
    };
    // Every row is the arrow with extra points; the last has seven, two of them surplus copies of
    // (4,0).
    const Case cases[] = {
        {"repeated reflex corner", {0, 0, 4, 0, 4, 3, 2, 1, 2, 1, 0, 3}},
        {"repeated first corner", {0, 0, 0, 0, 4, 0, 4, 3, 2, 1, 0, 3}},
        {"list given closed", {0, 0, 4, 0, 4, 3, 2, 1, 0, 3, 0, 0}},
        {"corner repeated three times", {0, 0, 4, 0, 4, 0, 4, 0, 4, 3, 2, 1, 0, 3}},
    };
    // The checks compare with the outline without repeats, because the pieces are to be those of
    // the arrow itself.
    const PartitionPolygonList clean = checks::single(fromXY(arrow));
    PartitionPolygonList cleanPieces;
    // Gives the smallest number of convex pieces for the clean arrow, against which each row's
    // result is compared below.
    ASSERT_TRUE(PP::ConvexPartition_MinPieces(clean.front(), cleanPieces));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PartitionPolygon poly = fromXY(c.xy);
        // Ten numbers are five points.
        EXPECT_EQ(PP::withoutRepeatedPoints(poly).points().size(), arrow.size() / 2);

        PartitionPolygonList ears, monotone, minLength, merged, fewest;
        ASSERT_TRUE(PP::Triangulate_EC(poly, ears));
        // Five corners always give 5 - 2 = 3 triangles. A triangle without area, left over from a
        // repeated point, would upset that count.
        EXPECT_TRUE(checks::isTriangulation(clean, ears));
        ASSERT_TRUE(PP::Triangulate_Monotone(poly, monotone));
        EXPECT_TRUE(checks::isTriangulation(clean, monotone));
        ASSERT_TRUE(PP::Triangulate_MinLength(poly, minLength));
        EXPECT_TRUE(checks::isTriangulation(clean, minLength));
        ASSERT_TRUE(PP::ConvexPartition_Merge(poly, merged));
        EXPECT_TRUE(checks::tiles(clean, merged, true));
        ASSERT_TRUE(PP::ConvexPartition_MinPieces(poly, fewest));
        EXPECT_TRUE(checks::tiles(clean, fewest, true));
        // The minimum depends on the shape alone, so repeated points must not cost an extra piece.
        EXPECT_EQ(fewest.size(), cleanPieces.size());
    }
}

TEST(PartitionBadInput, HoleWithRepeatedPointsIsStillBridged)
{
    // The hole repeats (4,6) in the middle and is also given closed, ending on its first point
    // (4,4). Both repeats have to go before a bridge to the outer square is chosen.
    const PartitionPolygonList region{fromXY({0, 0, 10, 0, 10, 10, 0, 10}),
                                      fromXY({4, 4, 4, 6, 4, 6, 6, 6, 6, 4, 4, 4}, true)};
    const PartitionPolygonList clean{fromXY({0, 0, 10, 0, 10, 10, 0, 10}),
                                     fromXY({4, 4, 4, 6, 6, 6, 6, 4}, true)};
    PartitionPolygonList ears, monotone;
    ASSERT_TRUE(PP::Triangulate_EC(region, ears));
    // Square and hole have eight corners together, and a region with one hole takes 8 + 2 - 2 = 8
    // triangles.
    EXPECT_TRUE(checks::isTriangulation(clean, ears));
    ASSERT_TRUE(PP::Triangulate_Monotone(region, monotone));
    EXPECT_TRUE(checks::isTriangulation(clean, monotone));
}

// Validity depends on how the boundaries lie and on their direction: outer ones run
// counter-clockwise, holes clockwise, and they may touch but not cross.
TEST(PartitionRegionCheck, AcceptsBridgedAndNestedRegionsOnly)
{
    const PartitionPolygon outer = fromXY({0, 0, 10, 0, 10, 10, 0, 10});
    const PartitionPolygon hole = fromXY({4, 4, 4, 6, 6, 6, 6, 4}, true);
    PartitionPolygon wrongHole = hole;
    wrongHole.invert();
    PartitionPolygonList bridged;
    // Bridging joins the hole to the outer boundary by a cut that is walked in both directions.
    // The joined outline touches itself along that cut and must still count as valid.
    ASSERT_TRUE(PP::mergeHoles({outer, hole}, bridged));
    // Lies within the hole, which spans 4 to 6 in both directions, and so is a separate filled
    // area.
    const PartitionPolygon island = fromXY({4.5, 4.5, 5.5, 4.5, 5.5, 5.5, 4.5, 5.5});
    struct Case
    {
        const char* what;
        PartitionPolygonList region;
        bool valid;
    };
    // The overlapping outers share the square from (5,5) to (10,10), which would be covered twice.
    // The touching hole meets the outer boundary in the single point (10,10).
    const Case cases[] = {
        {"outer", {outer}, true},
        {"outer with a hole", {outer, hole}, true},
        {"bridged outer and hole", bridged, true},
        {"island inside a hole", {outer, hole, island}, true},
        {"hole running counter-clockwise", {outer, wrongHole}, false},
        {"two overlapping outers", {outer, fromXY({5, 5, 15, 5, 15, 15, 5, 15})}, false},
        {"two separate outers", {outer, fromXY({20, 0, 30, 0, 30, 10, 20, 10})}, true},
        {"hole touching the outer at a corner", {outer, fromXY({10, 10, 9, 8, 8, 9}, true)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PP::isValidRegion(c.region), c.valid);
    }
}

}  // namespace

namespace {

// Random point lists on a small integer grid: mostly self-crossing, often
// with repeated and collinear points. Every operation either refuses or
// returns a valid partition of the polygon.
TEST(PartitionBadInput, RandomGridPolygonsAreRefusedOrPartitionedCorrectly)
{
    // A fixed seed repeats the same polygons on each run, so a failing round can be reproduced.
    polygen::Rng rng(2024);
    // Nine values per axis make 81 grid points. With up to 16 corners among them, repeated points,
    // touching corners and collinear runs come up often.
    std::uniform_int_distribution<int> coord(0, 8), count(3, 16);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<double> xy;
        const int n = count(rng);
        for (int i = 0; i < 2 * n; ++i)
            xy.push_back(coord(rng));
        const PartitionPolygon poly = fromXY(xy);
        // Results are measured against the outline without zero-length edges, since the operations
        // drop those before they partition.
        const PartitionPolygonList clean{PP::withoutRepeatedPoints(poly)};
        // Prints the raw coordinates, from which a failing polygon can be turned into a case of
        // its own.
        SCOPED_TRACE(::testing::PrintToString(xy));

        // A polygon touching itself at a corner splits into loops there;
        // its triangulations then need fewer than n - 2 triangles.
        std::vector<std::pair<double, double>> corners;
        for (const PartitionPoint& p : clean.front().points())
            corners.emplace_back(p.x, p.y);
        // Sorting brings equal points together, so adjacent_find sees a corner visited twice from
        // anywhere in the outline. Consecutive repeats are already gone, so a hit means the
        // outline really returns to that point.
        std::sort(corners.begin(), corners.end());
        const bool pinched = std::adjacent_find(corners.begin(), corners.end()) != corners.end();
        // Picks the check that suits the outline. The return type is deduced, so every return in
        // it must yield the same gtest result type.
        auto triangulates = [&](const PartitionPolygonList& triangles) {
            if (!pinched)
                return checks::isTriangulation(clean, triangles);
            // For a pinched outline the number of triangles is not fixed; it is enough that each
            // piece has three points and that together they tile the polygon.
            for (const PartitionPolygon& t : triangles) {
                if (t.getNumPoints() != 3)
                    return ::testing::AssertionFailure() << "piece of " << t.getNumPoints() << " points";
            }
            return checks::tiles(clean, triangles, false);
        };

        // Declared inside the loop because the operations append: pieces from an earlier round
        // would spoil the check.
        PartitionPolygonList ears, monotone, minLength, merged, fewest;
        // Each operation is judged on its own, because one may refuse a polygon that another
        // accepts. A refusal is fine here, but an accepted polygon must be partitioned correctly.
        if (PP::Triangulate_EC(poly, ears)) {
            ++accepted;
            // Triangles are kept apart because a clockwise one is accepted as well, so just the
            // count of pieces and points is checked.
            if (clean.front().getNumPoints() == 3) {
                // A triangle comes back as it is, whichever way it runs.
                ASSERT_EQ(ears.size(), 1u);
                ASSERT_EQ(ears.front().points().size(), 3u);
            } else {
                ASSERT_TRUE(triangulates(ears));
            }
        }
        if (PP::Triangulate_Monotone(poly, monotone)) {
            ASSERT_TRUE(triangulates(monotone));
        }
        if (PP::Triangulate_MinLength(poly, minLength)) {
            ASSERT_TRUE(triangulates(minLength));
        }
        // The convex partitions pass true as the last argument of tiles, where the triangulations
        // pass false.
        if (PP::ConvexPartition_Merge(poly, merged)) {
            ASSERT_TRUE(checks::tiles(clean, merged, true));
        }
        if (PP::ConvexPartition_MinPieces(poly, fewest)) {
            ASSERT_TRUE(checks::tiles(clean, fewest, true));
        }
    }
    // Without this the test would also pass if everything were refused.
    EXPECT_GT(accepted, 50) << "some of the polygons are simple and must be accepted";
}

}  // namespace

namespace {

// The same with a hole or two: random boundaries on a grid, the first an
// outer one. List forms refuse or tile the region.
TEST(PartitionBadInput, RandomGridRegionsWithHolesAreRefusedOrTiled)
{
    polygen::Rng rng(77);
    // Few corners per hole, since a random outline of many points nearly always crosses itself and
    // would be refused.
    std::uniform_int_distribution<int> coord(0, 8), count(3, 6), holes(1, 2);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        PartitionPolygonList region;
        // A fixed outer square keeps some regions valid; random holes in it.
        region.push_back(fromXY({0, 0, 8, 0, 8, 8, 0, 8}));
        const int h = holes(rng);
        for (int k = 0; k < h; ++k) {
            std::vector<double> xy;
            const int n = count(rng);
            for (int i = 0; i < 2 * n; ++i)
                xy.push_back(coord(rng));
            // Marked as a hole whichever way its points happen to run. Many of them run
            // counter-clockwise, cross themselves or overlap the other hole, and those regions are
            // to be refused.
            region.push_back(fromXY(xy, true));
        }
        // Each boundary is cleaned separately; the tiling is then checked against the whole
        // region, holes included.
        PartitionPolygonList clean;
        for (const PartitionPolygon& p : region)
            clean.push_back(PP::withoutRepeatedPoints(p));
        // With the seed fixed, the round number is enough to find the region again.
        SCOPED_TRACE(round);

        PartitionPolygonList ears, monotone, merged;
        if (PP::Triangulate_EC(region, ears)) {
            ++accepted;
            // Checked as a tiling and not by the number of triangles: holes on this grid can touch
            // the outer square or each other, which changes how many are needed.
            ASSERT_TRUE(checks::tiles(clean, ears, false));
        }
        if (PP::Triangulate_Monotone(region, monotone)) {
            ASSERT_TRUE(checks::tiles(clean, monotone, false));
        }
        // Starts again from the raw region, not from the triangles above, so a fault in one
        // operation cannot carry over into another's result.
        if (PP::ConvexPartition_Merge(region, merged)) {
            ASSERT_TRUE(checks::tiles(clean, merged, true));
        }
    }
    // Ensures that enough regions got as far as the tiling checks; refusals alone would prove
    // nothing about holes.
    EXPECT_GT(accepted, 50);
}

}  // namespace

// Property tests over generated simple polygons, with and without holes.
#include "PartitionChecks.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

// Runs the partitions over generated regions and checks properties that hold for any correct
// result, since no exact answer is known for them. forEachRegion draws each region from a table of
// generators and hands it to the lambda of the calling test, which partitions it and passes the
// result to the shared checks. The seeds are computed from size and index, so a failing region can
// be rebuilt from its trace line. The last two tests leave the table and use fixed large shapes
// and the two-radius star itself.
typedef PolygonPartition PP;

// One generator. holes tells tests of operations that are given a single polygon to leave the
// family out.
struct Family
{
    const char* name;
    std::function<PartitionPolygonList(int n, polygen::Rng&)> make;
    bool holes;
};

// For the room with windows n sets only the number of windows, which cycles through 1 to 9: n = 8
// gives 9 and n = 9 gives 1. The star with holes uses n for its size and also for 1 to 5 holes.
const Family kFamilies[] = {
    {"star", [](int n, polygen::Rng& rng) { return checks::single(polygen::star(n, rng)); }, false},
    {"comb", [](int n, polygen::Rng& rng) { return checks::single(polygen::comb(n, rng)); }, false},
    {"room", [](int n, polygen::Rng& rng) { return checks::single(polygen::room(n, rng)); }, false},
    {"room with windows", [](int n, polygen::Rng& rng) { return polygen::roomWithWindows(1 + n % 9, rng); },
     true},
    {"star with holes", [](int n, polygen::Rng& rng) { return polygen::starWithHoles(n, 1 + n % 5, rng); },
     true},
};

// Sizes 3 to 40 for each family, several seeds each: a few thousand regions.
template <class Check>
void forEachRegion(int seedsPerSize, Check check)
{
    // Five families, 38 sizes and 12 seeds make 2280 regions. The seed does not depend on the
    // family, and it differs between sizes as long as seedsPerSize stays below 7919.
    for (const Family& family : kFamilies) {
        for (int n = 3; n <= 40; ++n) {
            for (int seed = 0; seed < seedsPerSize; ++seed) {
                polygen::Rng rng(static_cast<unsigned>(n * 7919 + seed));
                const PartitionPolygonList region = family.make(n, rng);
                SCOPED_TRACE(std::string(family.name) + " n=" + std::to_string(n) + " seed=" + std::to_string(seed));
                check(family, region);
                // An ASSERT inside check leaves only the lambda, so the loop has to stop by
                // itself; otherwise one fault would be reported again for many later regions.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

TEST(PartitionProperty, EarClippingTilesEveryRegion)
{
    forEachRegion(12, [](const Family&, const PartitionPolygonList& region) {
        PartitionPolygonList triangles;
        ASSERT_TRUE(PP::Triangulate_EC(region, triangles));
        EXPECT_TRUE(checks::isTriangulation(region, triangles));
        // Orientation 1 is counter-clockwise; it is required of the triangles whether or not the
        // region has holes.
        for (const PartitionPolygon& t : triangles)
            ASSERT_EQ(t.getOrientation(), 1);
    });
}

TEST(PartitionProperty, MonotoneTriangulationTilesEveryRegion)
{
    forEachRegion(12, [](const Family&, const PartitionPolygonList& region) {
        PartitionPolygonList triangles;
        ASSERT_TRUE(PP::Triangulate_Monotone(region, triangles));
        EXPECT_TRUE(checks::isTriangulation(region, triangles));
    });
}

TEST(PartitionProperty, MonotonePiecesAreMonotoneAndTile)
{
    forEachRegion(6, [](const Family&, const PartitionPolygonList& region) {
        PartitionPolygonList pieces;
        ASSERT_TRUE(PP::splitMonotone(region, pieces));
        EXPECT_TRUE(checks::tiles(region, pieces, false));
        // A piece counts as monotone when the piecewise triangulation accepts it, as that returns
        // false for a chain that turns back. The count n - 2, so 3 triangles for 5 corners, also
        // shows that no flat triangle was dropped.
        for (const PartitionPolygon& piece : pieces) {
            PartitionPolygonList triangles;
            ASSERT_TRUE(PP::triangulateMonotonePiece(piece, triangles));
            ASSERT_EQ(static_cast<int>(triangles.size()), piece.getNumPoints() - 2);
        }
    });
}

TEST(PartitionProperty, MergedConvexPiecesAreConvexAndTile)
{
    forEachRegion(12, [](const Family&, const PartitionPolygonList& region) {
        PartitionPolygonList parts;
        ASSERT_TRUE(PP::ConvexPartition_Merge(region, parts));
        EXPECT_TRUE(checks::tiles(region, parts, true));
    });
}

TEST(PartitionProperty, OptimalPartitionsAreValidAndNoWorseThanGreedy)
{
    forEachRegion(8, [](const Family& family, const PartitionPolygonList& region) {
        if (family.holes)
            return;
        const PartitionPolygon& poly = region.front();

        PartitionPolygonList minLength, ears, monotone;
        ASSERT_TRUE(PP::Triangulate_MinLength(poly, minLength));
        EXPECT_TRUE(checks::isTriangulation(region, minLength));
        ASSERT_TRUE(PP::Triangulate_EC(poly, ears));
        ASSERT_TRUE(PP::Triangulate_Monotone(poly, monotone));
        const double best = checks::diagonalLength(poly, minLength);
        // The other triangulations are candidates for the minimum too, so they cannot be shorter
        // except by rounding. The allowance grows with the perimeter and so fits polygons of any
        // scale.
        const double slack = 1e-9 * checks::perimeter(poly);
        EXPECT_LE(best, checks::diagonalLength(poly, ears) + slack);
        EXPECT_LE(best, checks::diagonalLength(poly, monotone) + slack);

        PartitionPolygonList fewest, merged;
        ASSERT_TRUE(PP::ConvexPartition_MinPieces(poly, fewest));
        EXPECT_TRUE(checks::tiles(region, fewest, true));
        ASSERT_TRUE(PP::ConvexPartition_Merge(poly, merged));
        EXPECT_LE(fewest.size(), merged.size());
    });
}

// The same regions with their points starting at another index triangulate
// just as well: no result depends on where the point list happens to start.
TEST(PartitionProperty, RotatedStartPointKeepsEveryTriangulationValid)
{
    forEachRegion(2, [](const Family&, const PartitionPolygonList& region) {
        PartitionPolygonList rotated;
        for (const PartitionPolygon& p : region) {
            PartitionPolygon r;
            const int n = p.getNumPoints();
            r.init(n);
            // Starts halfway round and keeps the cyclic order, so the orientation is unchanged:
            // five points come out as 2, 3, 4, 0, 1.
            for (int i = 0; i < n; ++i)
                r[i] = p[(i + n / 2) % n];
            // The points alone do not say that a ring is a hole, so the flag is carried over
            // separately.
            r.setHole(p.isHole());
            rotated.push_back(r);
        }
        PartitionPolygonList ears, monotone;
        ASSERT_TRUE(PP::Triangulate_EC(rotated, ears));
        EXPECT_TRUE(checks::isTriangulation(rotated, ears));
        ASSERT_TRUE(PP::Triangulate_Monotone(rotated, monotone));
        EXPECT_TRUE(checks::isTriangulation(rotated, monotone));
    });
}

// The large shapes the benchmark times: a star whose corners alternate
// between two radii and combs of thousands of points. Both triangulations
// cover each of them exactly, with no triangle outside.
TEST(PartitionProperty, LargeStarsAndCombsAreTiledByBothTriangulations)
{
    struct Shape
    {
        const char* name;
        PartitionPolygonList region;
    };
    polygen::Rng rng(2024);
    // The rows are evaluated in order and share rng, so what the small comb looks like depends on
    // the draws made for the large one before it.
    const Shape shapes[] = {
        {"two-radius star 1000", checks::single(polygen::twoRadiusStar(1000))},
        {"two-radius star 6", checks::single(polygen::twoRadiusStar(6))},
        {"comb 2000", checks::single(polygen::comb(2000, rng))},
        {"comb 4", checks::single(polygen::comb(4, rng))},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ASSERT_EQ(polygen::totalPoints(shape.region), shape.region.front().getNumPoints());
        PartitionPolygonList monotone, ears;
        ASSERT_TRUE(PP::Triangulate_Monotone(shape.region, monotone));
        EXPECT_TRUE(checks::isTriangulation(shape.region, monotone));
        // The library's own tiling test has to accept the same result as the test helper does.
        EXPECT_TRUE(PP::isTilingOf(shape.region, monotone));
        ASSERT_TRUE(PP::Triangulate_EC(shape.region, ears));
        EXPECT_TRUE(checks::isTriangulation(shape.region, ears));
        EXPECT_TRUE(PP::isTilingOf(shape.region, ears));
    }
}

// The two-radius star itself: corners alternate between the two radii on
// equal angles, every inner corner reflex.
TEST(PartitionProperty, TwoRadiusStarAlternatesBetweenItsRadii)
{
    const PartitionPolygon star = polygen::twoRadiusStar(12, 300.0);
    ASSERT_EQ(star.getNumPoints(), 12);
    EXPECT_EQ(star.getOrientation(), 1);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::hypot(star[i].x, star[i].y), i % 2 == 0 ? 300.0 : 100.0, 1e-9);
        // atan2 answers within -pi to pi, so the expected angle is folded into that range: corner
        // 7 stands at 210 degrees and is expected at -150. Corner 6 is expected at +pi, which a
        // slightly negative y would turn into -pi.
        EXPECT_NEAR(std::atan2(star[i].y, star[i].x), std::remainder(i * 3.14159265358979323846 / 6, 6.283185307179586),
                    1e-9);
        EXPECT_EQ(PP::isReflex(star[(i + 11) % 12], star[i], star[(i + 1) % 12]), i % 2 == 1);
    }
    // Corners come in outer and inner pairs, so an odd count loses one.
    EXPECT_EQ(polygen::twoRadiusStar(7).getNumPoints(), 6);
}

}  // namespace

// Minimum-length triangulation, minimum-piece convex partition and the
// monotone triangulation on hand-made cases with known answers.
#include "PartitionChecks.h"

#include <vector>

namespace {

typedef PolygonPartition PP;
using polygen::fromXY;

using checks::xyOf;

typedef std::vector<std::vector<double>> Pieces;

// --- input that is one piece already ----------------------------------------

TEST(OptimalAndMonotone, PolygonThatIsOnePieceComesBackAsItIs)
{
    typedef bool (*Operation)(const PartitionPolygon&, PartitionPolygonList&);
    const PartitionPolygon triangle = fromXY({0, 0, 3, 0, 0, 2});
    const PartitionPolygon hexagon = fromXY({2, 0, 4, 1, 4, 3, 2, 4, 0, 3, 0, 1});
    struct Case
    {
        const char* what;
        Operation operation;
        const PartitionPolygon* poly;
    };
    const Case cases[] = {
        {"minimum-length triangulation of a triangle", &PP::Triangulate_MinLength, &triangle},
        {"fewest convex pieces of a triangle", &PP::ConvexPartition_MinPieces, &triangle},
        // one piece, its corners in ascending index order
        {"fewest convex pieces of a convex hexagon", &PP::ConvexPartition_MinPieces, &hexagon},
        {"monotone pieces of a convex hexagon",
         [](const PartitionPolygon& p, PartitionPolygonList& out) {
             return PP::splitMonotone(PartitionPolygonList{p}, out);
         },
         &hexagon},
        {"triangulation of a three-point monotone piece", &PP::triangulateMonotonePiece, &triangle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartitionPolygonList out;
        ASSERT_TRUE(c.operation(*c.poly, out));
        EXPECT_EQ(xyOf(out), xyOf({*c.poly}));
    }
}

// --- minimum-length triangulation -----------------------------------------


TEST(MinLengthTriangulation, QuadrilateralIsSplitAlongItsShorterDiagonal)
{
    struct Case
    {
        const char* what;
        std::vector<double> xy;
        Pieces triangles;
    };
    const Case cases[] = {
        {"p1-p3 shorter", {0, 0, 4, 0, 5, 3, 0, 2}, {{0, 0, 4, 0, 0, 2}, {4, 0, 5, 3, 0, 2}}},
        {"p0-p2 shorter", {0, 0, 5, 0, 4, 3, 0, 4}, {{0, 0, 4, 3, 0, 4}, {0, 0, 5, 0, 4, 3}}},
        {"equal diagonals: split at vertex 1", {0, 0, 1, 0, 1, 1, 0, 1}, {{0, 0, 1, 0, 0, 1}, {1, 0, 1, 1, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartitionPolygonList out;
        ASSERT_TRUE(PP::Triangulate_MinLength(fromXY(c.xy), out));
        EXPECT_EQ(xyOf(out), c.triangles);
    }
}

TEST(MinLengthTriangulation, ReflexCornerKeepsEveryTriangleInside)
{
    // An arrow head with its reflex corner at (2,1).
    const PartitionPolygon arrow = fromXY({0, 0, 4, 0, 4, 3, 2, 1, 0, 3});
    PartitionPolygonList out;
    ASSERT_TRUE(PP::Triangulate_MinLength(arrow, out));
    EXPECT_TRUE(checks::isTriangulation(checks::single(arrow), out));
}

// --- minimum-piece convex partition ----------------------------------------



TEST(MinPiecesPartition, LShapedHexagonIsTwoConvexPieces)
{
    struct Case
    {
        const char* what;
        std::vector<double> xy;
    };
    const Case cases[] = {
        {"reflex corner in the middle of the list", {0, 0, 4, 0, 4, 1, 1, 1, 1, 4, 0, 4}},
        {"reflex corner first", {1, 1, 1, 4, 0, 4, 0, 0, 4, 0, 4, 1}},
        {"reflex corner last", {1, 4, 0, 4, 0, 0, 4, 0, 4, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PartitionPolygon l = fromXY(c.xy);
        PartitionPolygonList out;
        ASSERT_TRUE(PP::ConvexPartition_MinPieces(l, out));
        EXPECT_EQ(out.size(), 2u);
        EXPECT_TRUE(checks::tiles(checks::single(l), out, true));
    }
}

TEST(MinPiecesPartition, CrossIsTiledByNoMorePiecesThanMerging)
{
    // A plus sign. Its true minimum (3) needs pieces with straight corners
    // at the reflex vertices, which the partition does not look for; it
    // stays valid and no worse than merging ear-clipped triangles.
    const PartitionPolygon plus =
        fromXY({1, 0, 2, 0, 2, 1, 3, 1, 3, 2, 2, 2, 2, 3, 1, 3, 1, 2, 0, 2, 0, 1, 1, 1});
    PartitionPolygonList fewest, merged;
    ASSERT_TRUE(PP::ConvexPartition_MinPieces(plus, fewest));
    ASSERT_TRUE(PP::ConvexPartition_Merge(plus, merged));
    EXPECT_TRUE(checks::tiles(checks::single(plus), fewest, true));
    EXPECT_LE(fewest.size(), merged.size());
    EXPECT_LE(fewest.size(), 4u);
}

// --- monotone triangulation ----------------------------------------------


TEST(MonotoneTriangulation, SplitVertexIsJoinedToTheAnchorOfTheEdgeLeftOfIt)
{
    // A notch cut into the bottom: (3,2) is a split vertex; the edge to its
    // left runs down from (0,5), whose vertex is that edge's anchor.
    const PartitionPolygon notched = fromXY({0, 0, 2, 0, 3, 2, 4, 0, 6, 0, 6, 5, 0, 5});
    PartitionPolygonList pieces;
    ASSERT_TRUE(PP::splitMonotone(PartitionPolygonList{notched}, pieces));
    EXPECT_EQ(xyOf(pieces), (Pieces{{0, 0, 2, 0, 3, 2, 0, 5}, {4, 0, 6, 0, 6, 5, 0, 5, 3, 2}}));
}

TEST(MonotoneTriangulation, MergeVertexGetsItsDiagonalFromBelow)
{
    // The notch from above: (3,3) is a merge vertex, joined to the next
    // vertex down between its neighbouring edges.
    const PartitionPolygon notched = fromXY({0, 0, 6, 0, 6, 5, 4, 5, 3, 3, 2, 5, 0, 5});
    PartitionPolygonList pieces, triangles;
    ASSERT_TRUE(PP::splitMonotone(PartitionPolygonList{notched}, pieces));
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(checks::tiles(checks::single(notched), pieces, false));
    ASSERT_TRUE(PP::Triangulate_Monotone(notched, triangles));
    EXPECT_TRUE(checks::isTriangulation(checks::single(notched), triangles));
}

TEST(MonotoneTriangulation, OuterPolygonWithOneHoleNeedsNoBridge)
{
    // No two points at the same height: as many triangles as points in all.
    const PartitionPolygonList region{fromXY({0, 0, 10, 1, 11, 10, 1, 11}),
                                      fromXY({4, 4.5, 5, 6, 6, 5.5, 5.5, 4}, true)};
    PartitionPolygonList triangles;
    ASSERT_TRUE(PP::Triangulate_Monotone(region, triangles));
    EXPECT_EQ(triangles.size(), 8u);
    EXPECT_TRUE(checks::isTriangulation(region, triangles));
}


TEST(MonotoneTriangulation, PieceWhoseChainGoesUpAndDownAgainFails)
{
    // The right chain climbs from (4,0) to (4,2), dips to (3,1) and climbs again.
    const PartitionPolygon zigzag = fromXY({0, 0, 2, -1, 4, 0, 4, 2, 3, 1, 3, 4, 0, 3});
    PartitionPolygonList out;
    EXPECT_FALSE(PP::triangulateMonotonePiece(zigzag, out));
    EXPECT_TRUE(out.empty());
}

TEST(MonotoneTriangulation, MonotonePieceGivesCounterClockwiseTrianglesCoveringIt)
{
    const PartitionPolygon piece = fromXY({1, 0, 3, 1, 4, 3, 3, 5, 2, 7, 0, 6, -1, 4, 0, 2});
    PartitionPolygonList out;
    ASSERT_TRUE(PP::triangulateMonotonePiece(piece, out));
    EXPECT_TRUE(checks::isTriangulation(checks::single(piece), out));
    for (const PartitionPolygon& t : out)
        EXPECT_EQ(t.getOrientation(), 1);
}

}  // namespace

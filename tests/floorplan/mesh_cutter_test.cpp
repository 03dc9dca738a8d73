// Geometry of the mesh cutter on plain arrays.
#include "MeshFixtures.h"
#include "ZelMeshCuter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Ogre::Vector2;
using Ogre::Vector3;

typedef MeshArrays Mesh;

Mesh triangle(const Vector3& a, const Vector3& b, const Vector3& c)
{
    // Normals stay empty, so packed vertices from this mesh take five floats: position, then
    // texture coordinate. Meshes with normals take eight.
    Mesh m;
    m.positions = {a, b, c};
    m.uvs = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)};
    m.indices = {0, 1, 2};
    return m;
}

// Fills in the corners alone, for tests that call intersectTriangle directly without loading a
// cutter.
CutTriangle record(const Vector3& a, const Vector3& b, const Vector3& c)
{
    CutTriangle t;
    t.corners[0] = a;
    t.corners[1] = b;
    t.corners[2] = c;
    return t;
}

// `t` is an offset into the index list, not a triangle number, so callers step it by 3. The
// direction follows the winding and the length is twice the area: (0,0,0), (2,0,0), (0,2,0) gives
// (0, 0, 4) for an area of 2.
Vector3 faceNormal(const CutSide& side, size_t t)
{
    const Vector3& a = side.positions[side.indices[t]];
    const Vector3& b = side.positions[side.indices[t + 1]];
    const Vector3& c = side.positions[side.indices[t + 2]];
    return (b - a).crossProduct(c - a);
}

double area(const CutSide& side)
{
    double sum = 0.0;
    // Written as t + 2 < size because size - 2 would wrap around for an empty side; an empty side
    // has area 0.
    for (size_t t = 0; t + 2 < side.indices.size(); t += 3)
        sum += 0.5 * faceNormal(side, t).length();
    return sum;
}

bool load(ZelMeshCuter& cutter, const Mesh& m)
{
    return cutter.setGeometry(m.positions, m.uvs, m.normals, m.indices);
}

// Whatever the cut, each side is a well-formed indexed list lying on its
// side of the plane.
::testing::AssertionResult wellFormed(const CutSide& side, const Ogre::Plane& plane, float sign)
{
    if (side.indices.size() % 3 != 0)
        return ::testing::AssertionFailure() << "index count " << side.indices.size();
    // Runs over the whole list before any distance is taken, since the next loop uses these
    // indices to read positions.
    for (std::uint32_t i : side.indices) {
        if (i >= side.positions.size())
            return ::testing::AssertionFailure() << "index " << i << " of " << side.positions.size();
    }
    for (std::uint32_t i : side.indices) {
        // `sign` is 1 for the positive side and -1 for the negative one, so a correct position
        // gives a distance of zero or more on either. The slack of 0.002 is twice the 0.001 within
        // which cut points merge with a corner.
        const float d = plane.getDistance(side.positions[i]) * sign;
        if (d < -0.002f)
            return ::testing::AssertionFailure() << "position at distance " << d << " on the wrong side";
    }
    return ::testing::AssertionSuccess();
}

// --- the cases of a single triangle ---------------------------------------

TEST(MeshCutter, OneCornerOnThePositiveSide)
{
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, triangle(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0))));
    // The second argument is the distance along the normal, so the positive side is x > 1 and
    // holds just the corner (2, 0, 0).
    const Ogre::Plane plane(Vector3::UNIT_X, 1.0f);  // x = 1
    CutSide negative, positive;
    ASSERT_TRUE(cutter.cutGeometry(plane, negative, positive));

    // The edges are cut at (1, 0) and (1, 1). The corner piece is one triangle of area 0.5; the
    // rest is a four-cornered piece made of two triangles, with area 2 - 0.5 = 1.5.
    EXPECT_EQ(positive.positions.size(), 3u);
    EXPECT_EQ(positive.indices.size(), 3u);
    EXPECT_EQ(negative.positions.size(), 4u);
    EXPECT_EQ(negative.indices.size(), 6u);
    EXPECT_NEAR(area(positive), 0.5, 1e-6);
    EXPECT_NEAR(area(negative), 1.5, 1e-6);
    for (const CutSide* side : {&negative, &positive}) {
        for (size_t t = 0; t < side->indices.size(); t += 3)
            EXPECT_GT(faceNormal(*side, t).z, 0.0f) << "wound like the original";
    }
    EXPECT_TRUE(wellFormed(negative, plane, -1));
    EXPECT_TRUE(wellFormed(positive, plane, 1));

    // The cut points get texture coordinates interpolated along their edges.
    std::vector<float> packed;
    // Neither point is a vertex of the input, so this has to follow the cut. Both lie halfway
    // along their edge: (1, 0) is between texture coordinates (0, 0) and (1, 0), and (1, 1) is
    // between (1, 0) and (0, 1).
    ASSERT_TRUE(cutter.packSideVertices({Vector3(1, 0, 0), Vector3(1, 1, 0)}, packed));
    const std::vector<float> expected{1, 0, 0, 0.5f, 0, 1, 1, 0, 0.5f, 0.5f};
    ASSERT_EQ(packed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(packed[i], expected[i], 1e-6f) << i;
}

TEST(MeshCutter, TwoCornersOnThePositiveSide)
{
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, triangle(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0))));
    // Same line as in the previous test with the normal reversed, so the expected counts and areas
    // trade sides.
    const Ogre::Plane plane(-Vector3::UNIT_X, -1.0f);  // x = 1, positive side x < 1
    CutSide negative, positive;
    ASSERT_TRUE(cutter.cutGeometry(plane, negative, positive));
    EXPECT_EQ(negative.positions.size(), 3u);
    EXPECT_EQ(positive.positions.size(), 4u);
    EXPECT_NEAR(area(negative), 0.5, 1e-6);
    EXPECT_NEAR(area(positive), 1.5, 1e-6);
}

TEST(MeshCutter, PlaneMissingOrOnlyTouchingTheMeshCutsNothing)
{
    struct Case
    {
        const char* what;
        Ogre::Plane plane;
    };
    // The first four planes leave no area on one of their sides: x = 2 meets just the corner (2,
    // 0, 0), y = 0 contains the bottom edge and z = 0 the whole triangle. The last three do not
    // describe a usable plane.
    const Case cases[] = {
        {"beyond the mesh", Ogre::Plane(Vector3::UNIT_X, 5.0f)},
        {"through a corner only", Ogre::Plane(Vector3::UNIT_X, 2.0f)},
        {"along an edge", Ogre::Plane(Vector3::UNIT_Y, 0.0f)},
        {"the triangle's own plane", Ogre::Plane(Vector3::UNIT_Z, 0.0f)},
        {"zero normal", Ogre::Plane(Vector3::ZERO, 1.0f)},
        {"NaN normal", Ogre::Plane(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0), 1.0f)},
        {"infinite distance", Ogre::Plane(Vector3::UNIT_X, std::numeric_limits<float>::infinity())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cutter for each case, so that no result can depend on an earlier cut.
        ZelMeshCuter cutter;
        ASSERT_TRUE(load(cutter, triangle(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0))));
        CutSide negative, positive;
        EXPECT_FALSE(cutter.cutGeometry(c.plane, negative, positive));
        EXPECT_TRUE(negative.indices.empty());
        EXPECT_TRUE(positive.indices.empty());
    }
}

TEST(MeshCutter, TriangleTouchedAtACornerStaysWholeOnItsSide)
{
    // Two triangles: the first is divided by x = 1, the second only touches
    // the plane with its corner (1, 5).
    Mesh m = triangle(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
    m.positions.insert(m.positions.end(), {Vector3(-1, 4, 0), Vector3(1, 5, 0), Vector3(-1, 6, 0)});
    // One texture coordinate per added position; setGeometry refuses arrays of different lengths.
    m.uvs.insert(m.uvs.end(), 3, Vector2(0, 0));
    m.indices.insert(m.indices.end(), {3, 4, 5});
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, m));
    CutSide negative, positive;
    ASSERT_TRUE(cutter.cutGeometry(Ogre::Plane(Vector3::UNIT_X, 1.0f), negative, positive));
    // The second triangle has a base of 2 along x = -1 and a height of 2, so its area of 2 goes
    // undivided to the negative side, next to 1.5 from the first.
    EXPECT_NEAR(area(negative), 1.5 + 2.0, 1e-5);
    EXPECT_NEAR(area(positive), 0.5, 1e-5);
}

TEST(MeshCutter, PlaneGrazingACornerKeepsTheWholeArea)
{
    // The plane passes 0.0003 beyond corner (1.5, 1): the edge towards that
    // corner overshoots within the tolerance, but the triangle is divided
    // across the two edges leaving the negative corner (1, 1).
    const Mesh m = triangle(Vector3(1, 0.5f, 0), Vector3(1.5f, 1, 0), Vector3(1, 1, 0));
    const Vector3 normal = Vector3(1, -1, 0).normalisedCopy();
    // Corners (1, 0.5) and (1.5, 1) both lie about 0.3536 along the normal, and (1, 1) lies at 0.
    // Taking off 0.0003 puts the first two barely on the positive side. The strip between them and
    // the plane is about 0.707 long, so its area is near 0.0002, well within the 1e-3 allowed
    // below.
    const Ogre::Plane plane(normal, normal.dotProduct(Vector3(1.5f, 1, 0)) - 0.0003f);
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, m));
    CutSide negative, positive;
    ASSERT_TRUE(cutter.cutGeometry(plane, negative, positive));
    // Cut points within 0.001 of a corner merge with it: a sliver that thin
    // may go, nothing more.
    EXPECT_NEAR(area(negative) + area(positive), 0.125, 1e-3);
    EXPECT_TRUE(wellFormed(negative, plane, -1));
    EXPECT_TRUE(wellFormed(positive, plane, 1));
}

TEST(MeshCutter, EdgeOvershootWithinToleranceStillCounts)
{
    struct Case
    {
        float planeX;
        bool cut;
    };
    // The edge from corner 0 to corner 1 ends at x = 1. Overshooting by 0.0005 is within the
    // tolerance of 0.001, ending exactly on the plane counts too, and 0.002 is too far.
    const Case cases[] = {{1.0005f, true}, {1.0f, true}, {1.002f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planeX);
        CutTriangle t = record(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
        ZelMeshCuter::intersectTriangle(t, Ogre::Plane(Vector3::UNIT_X, c.planeX));
        // A counted edge records the point on the plane, even past the end of the edge, and is not
        // clamped to the corner. An edge that is not counted leaves zeros in its slots.
        EXPECT_EQ(t.cutPoints[0].x, c.cut ? c.planeX : 0.0f);
        EXPECT_EQ(t.edges[0][1], c.cut ? Vector3(1, 0, 0) : Vector3::ZERO);
    }
}

TEST(MeshCutter, IntersectTriangleNeedsTwoCutEdges)
{
    struct Case
    {
        const char* what;
        float planeX;
        bool crosses;
    };
    const Case cases[] = {
        {"through the middle", 0.5f, true},
        {"outside", 3.0f, false},
        {"behind", -1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CutTriangle t = record(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
        // Different lengths make the interpolation visible: x = 0.5 is a quarter of the way from
        // corner 0 to corner 1, so the expected z is 1 + 0.25 * 2 = 1.5. A normalised result would
        // have length 1.
        t.normals[0] = Vector3(0, 0, 1);
        t.normals[1] = Vector3(0, 0, 3);
        EXPECT_EQ(ZelMeshCuter::intersectTriangle(t, Ogre::Plane(Vector3::UNIT_X, c.planeX)), c.crosses);
        if (c.crosses) {
            EXPECT_TRUE(t.cutPoints[0].positionEquals(Vector3(0.5f, 0, 0), 1e-6f));
            EXPECT_TRUE(t.cutNormals[0].positionEquals(Vector3(0, 0, 1.5f), 1e-6f)) << "interpolated, not normalised";
            // The second cut lies on the edge from corner 1 to corner 2, where x + y = 2.
            EXPECT_TRUE(t.cutPoints[1].positionEquals(Vector3(0.5f, 1.5f, 0), 1e-6f));
        }
    }
}

// --- vertex values ----------------------------------------------------------

TEST(MeshCutter, FirstVertexAtAPositionGivesItsTextureCoordinate)
{
    // Two triangles sharing the edge (1,0)-(1,2) through separate vertices
    // with different texture coordinates (a seam).
    Mesh m;
    m.positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 2, 0),
                   Vector3(1, 0, 0), Vector3(3, 0, 0), Vector3(1, 2, 0)};
    // Vertices 1 and 3 share a position but have u = 0.25 and 0.75, and so do vertices 2 and 5.
    // Lookup goes by position, so the lower-numbered vertex decides for both.
    m.uvs = {Vector2(0, 0), Vector2(0.25f, 0), Vector2(0.25f, 1), Vector2(0.75f, 0), Vector2(1, 0), Vector2(0.75f, 1)};
    m.indices = {0, 1, 2, 3, 4, 5};
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, m));
    CutSide negative, positive;
    ASSERT_TRUE(cutter.cutGeometry(Ogre::Plane(Vector3::UNIT_Y, 1.0f), negative, positive));
    for (const CutSide* side : {&negative, &positive}) {
        std::vector<float> packed;
        ASSERT_TRUE(cutter.packSideVertices(side->positions, packed));
        // Offset 3 in each group of five floats is u, right after the position.
        for (size_t i = 0; i < side->positions.size(); ++i) {
            if (side->positions[i].positionEquals(Vector3(1, 0, 0), 0.001f)) {
                EXPECT_EQ(packed[5 * i + 3], 0.25f);
            }
            if (side->positions[i].positionEquals(Vector3(1, 2, 0), 0.001f)) {
                EXPECT_EQ(packed[5 * i + 3], 0.25f);
            }
        }
    }
}

TEST(MeshCutter, PositionsWithinToleranceAreOneVertex)
{
    CutVertexMap map;
    map.setHasNormals(true);
    EXPECT_TRUE(map.add(Vector3(1, 1, 1), Vector2(0.1f, 0.2f), Vector3(0, 1, 0)));
    // Tolerance applies to each axis separately: 0.0009 on x and on y is within 0.001, so nothing
    // is added and the new values are dropped. The next position is 0.0012 away on x and becomes
    // an entry of its own.
    EXPECT_FALSE(map.add(Vector3(1.0009f, 0.9991f, 1), Vector2(5, 5), Vector3(1, 0, 0)));
    EXPECT_TRUE(map.add(Vector3(1.0012f, 1, 1), Vector2(7, 7), Vector3(0, 0, 1)));
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.textureCoord(Vector3(1.0005f, 1, 1)), Vector2(0.1f, 0.2f)) << "first equal entry wins";
    // The probe is nearer to the second entry, 0.0004 on x against 0.0008, yet insertion order
    // decides and not distance.
    EXPECT_EQ(map.normal(Vector3(1.0008f, 1, 1.0008f)), Vector3(0, 1, 0)) << "equal to both: the first";
    EXPECT_EQ(map.normal(Vector3(1.0019f, 1, 1)), Vector3(0, 0, 1));
    // An unknown position yields zero values, which a caller cannot tell from stored zeros.
    EXPECT_EQ(map.textureCoord(Vector3(9, 9, 9)), Vector2::ZERO);
    EXPECT_EQ(map.normal(Vector3(9, 9, 9)), Vector3::ZERO);
}

TEST(MeshCutter, PositionListFindsTheFirstEqualEntryAcrossCells)
{
    CutPositionList list(0.001f);
    std::mt19937 rng(11);
    // The box is 20 tolerances wide on each axis and spans zero, so 400 random points leave about
    // a third of the probes with a match. Hits, misses and negative coordinates are thus all
    // exercised.
    std::uniform_real_distribution<float> coord(-0.01f, 0.01f);
    std::vector<Vector3> points;
    for (int i = 0; i < 400; ++i) {
        points.emplace_back(coord(rng), coord(rng), coord(rng));
        list.add(points.back());
    }
    for (int q = 0; q < 400; ++q) {
        const Vector3 probe(coord(rng), coord(rng), coord(rng));
        int expected = -1;
        // A plain scan in insertion order serves as the reference: it stops at the lowest matching
        // index and leaves -1 when nothing matches, which is what find() must return.
        for (size_t i = 0; i < points.size() && expected < 0; ++i) {
            if (points[i].positionEquals(probe, 0.001f))
                expected = static_cast<int>(i);
        }
        EXPECT_EQ(list.find(probe), expected);
    }
}

// --- refusals ---------------------------------------------------------------

TEST(MeshCutter, SetGeometryRefusesInconsistentArrays)
{
    const Mesh good = triangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    struct Case
    {
        const char* what;
        Mesh mesh;
    };
    // Each case is a copy of the good mesh with one thing broken, so a refusal can be traced to
    // that one change.
    std::vector<Case> cases;
    cases.push_back({"index beyond the vertices", good});
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    cases.back().mesh.indices = {0, 1, 3};
    cases.push_back({"fewer texture coordinates", good});
    cases.back().mesh.uvs.pop_back();
    cases.push_back({"normals for some vertices only", good});
    cases.back().mesh.normals = {Vector3::UNIT_Z};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZelMeshCuter cutter;
        EXPECT_FALSE(load(cutter, c.mesh));
        EXPECT_TRUE(cutter.positions().empty());
        CutSide negative, positive;
        // x = 0.5 runs through the middle of the good triangle, so the failed cut confirms that a
        // refused mesh leaves nothing to cut.
        EXPECT_FALSE(cutter.cutGeometry(Ogre::Plane(Vector3::UNIT_X, 0.5f), negative, positive));
    }
}

TEST(MeshCutter, NonFinitePositionRefusesTheCut)
{
    Mesh m = triangle(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
    // No index refers to this vertex, and with its texture coordinate the arrays still agree in
    // length. Loading therefore succeeds, and it is the cut that refuses, although x = 1 would
    // divide the triangle.
    m.positions.push_back(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    m.uvs.push_back(Vector2::ZERO);
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, m));
    CutSide negative, positive;
    EXPECT_FALSE(cutter.cutGeometry(Ogre::Plane(Vector3::UNIT_X, 1.0f), negative, positive));
}

TEST(MeshCutter, IndexCountIsRoundedDownToWholeTriangles)
{
    Mesh m = triangle(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
    // Four indices: one whole triangle and one left over, which is dropped rather than making the
    // load fail.
    m.indices.push_back(1);
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, m));
    EXPECT_EQ(cutter.indices().size(), 3u);
}

// --- winding and larger meshes ------------------------------------------------

TEST(MeshCutter, EveryPieceKeepsTheFacingOfItsTriangle)
{
    // A fold: the first triangle faces +z, the second -z.
    Mesh m;
    // The second triangle lists its corners in the opposite order at z = 1, which turns its normal
    // to -z.
    m.positions = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0),
                   Vector3(0, 0, 1), Vector3(0, 2, 1), Vector3(2, 0, 1)};
    m.uvs.assign(6, Vector2::ZERO);
    m.indices = {0, 1, 2, 3, 4, 5};
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, m));
    CutSide negative, positive;
    ASSERT_TRUE(cutter.cutGeometry(Ogre::Plane(Vector3::UNIT_X, 0.5f), negative, positive));
    for (const CutSide* side : {&negative, &positive}) {
        for (size_t t = 0; t < side->indices.size(); t += 3) {
            const Vector3 n = faceNormal(*side, t);
            // The plane is parallel to the z axis, so cut points keep the z of their triangle and
            // any corner tells which of the two a piece came from.
            const float z = side->positions[side->indices[t]].z;
            EXPECT_GT(z < 0.5f ? n.z : -n.z, 0.0f) << "triangle at z = " << z;
        }
    }
}

TEST(MeshCutter, RandomPlanesSplitAGridIntoTwoWellFormedHalves)
{
    const Mesh m = grid(12, 9, 0.5f);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), offset(0.2f, 4.3f);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const float a = angle(rng);
        // The normal is up to about 1.005 long, not exactly 1. Its z part tilts the plane without
        // moving the cut line, since both the mesh and the plane's point lie at z = 0.
        const Vector3 normal(std::cos(a), std::sin(a), 0.1f * std::sin(3 * a));
        // The point falls within x 0.2 to 4.3 and y 0.16 to 3.44, inside the 6 by 4.5 grid.
        const Ogre::Plane plane(normal, Vector3(offset(rng), offset(rng) * 0.8f, 0.0f));
        ZelMeshCuter cutter;
        ASSERT_TRUE(load(cutter, m));
        CutSide negative, positive;
        if (!cutter.cutGeometry(plane, negative, positive))
            continue;
        EXPECT_TRUE(wellFormed(negative, plane, -1));
        EXPECT_TRUE(wellFormed(positive, plane, 1));
        EXPECT_NEAR(area(negative) + area(positive), 6.0 * 4.5, 1e-3);
        for (const CutSide* side : {&negative, &positive}) {
            // Allows zero and a little rounding below it, because a cut close to a grid vertex can
            // leave slivers with almost no area.
            for (size_t t = 0; t < side->indices.size(); t += 3)
                EXPECT_GE(faceNormal(*side, t).z, -1e-6f);
            std::vector<float> packed;
            ASSERT_TRUE(cutter.packSideVertices(side->positions, packed));
            for (size_t v = 0; v < side->positions.size(); ++v) {
                // uv = position / size everywhere, cut points included.
                EXPECT_NEAR(packed[8 * v + 3], side->positions[v].x / 6.0f, 0.002f);
                EXPECT_NEAR(packed[8 * v + 4], side->positions[v].y / 4.5f, 0.002f);
                // Eight floats per vertex here, with the normal in the last three. All normals in
                // the grid are (0, 0, 1), so interpolated ones must have z = 1 too.
                EXPECT_EQ(packed[8 * v + 7], 1.0f) << "normal carried";
            }
        }
    }
}

TEST(MeshCutter, SideWithMoreThan65536PositionsKeepsFullIndices)
{
    // 300 x 230 cells: 69,531 vertices; a cut near one end leaves more
    // positions on the negative side than 16 bits can number.
    const Mesh m = grid(300, 230, 0.01f);
    ZelMeshCuter cutter;
    ASSERT_TRUE(load(cutter, m));
    CutSide negative, positive;
    // Falls between vertex columns 295 and 296, so 296 columns of 231 vertices, 68,376 in all, lie
    // on the negative side before any cut points are added.
    const Ogre::Plane plane(Vector3::UNIT_X, 2.955f);
    ASSERT_TRUE(cutter.cutGeometry(plane, negative, positive));
    ASSERT_GT(negative.positions.size(), 65536u);
    std::uint32_t highest = 0;
    for (std::uint32_t i : negative.indices)
        highest = std::max(highest, i);
    // 65535 is the largest 16-bit value. Indices cut down to 16 bits would still be in range for
    // wellFormed, so this check is needed to notice them.
    EXPECT_GT(highest, 65535u);
    EXPECT_TRUE(wellFormed(negative, plane, -1));
    EXPECT_NEAR(area(negative) + area(positive), 3.0 * 2.3, 1e-3);
}

}  // namespace

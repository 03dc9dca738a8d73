// Triangle-exact ray casts, move collisions and the camera height.
#include "editing_test_support.h"

#include "RayCollision.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using editing_test::EditingScene;
using editing_test::Section;

class RayCast : public EditingScene
{
protected:
    void SetUp() override
    {
        EditingScene::SetUp();
        if (HasFatalFailure())
            return;
        collision = std::make_unique<ZelCore::RayCollision>(scene());
        collision->setCamera(engine->getOgreCamera());
        // The first frame parks the (hidden, pickable) colour panel far away.
        op()->Update();
    }
    void TearDown() override
    {
        collision.reset();
        EditingScene::TearDown();
    }

    struct Hit {
        bool hit = false;
        Ogre::Entity* entity = nullptr;
        Ogre::Vector3 point = Ogre::Vector3::ZERO;
        Ogre::Vector3 normal = Ogre::Vector3::ZERO;
        float distance = -1;
        int subMesh = -1;
    };
    Hit cast(const Ogre::Vector3& origin, const Ogre::Vector3& direction, unsigned mask = 256)
    {
        frame();
        Hit h;
        h.hit = collision->castRay(Ogre::Ray(origin, direction), h.normal, h.point, h.entity, h.distance,
                                   h.subMesh, mask);
        return h;
    }

    std::unique_ptr<ZelCore::RayCollision> collision;
};

// Kept mesh triangles skip runs whose box the ray misses: the nearest hit
// must be the one a test of every triangle finds, to the same triangle and
// distance, also for rays through corners and along edges.
TEST(MeshTrianglesRuns, NearestHitIsTheSameAsTestingEveryTriangle)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    struct Mesh {
        const char* name;
        ZelCore::MeshTriangles triangles;
    };
    std::vector<Mesh> meshes;
    {
        // A wavy sheet of 40 x 40 cells.
        Mesh sheet{"sheet", {}};
        const int n = 40;
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                sheet.triangles.positions.emplace_back(x / float(n) - 0.5f, y / float(n) - 0.5f,
                                                       0.05f * std::sin(x * 0.7f + y * 0.3f));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const std::uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
                sheet.triangles.indices.insert(sheet.triangles.indices.end(), {a, b, c, a, c, d});
            }
        meshes.push_back(std::move(sheet));
    }
    {
        // A soup of 1,000 small scattered triangles, some indices out of
        // range and a last triangle cut short.
        Mesh soup{"soup", {}};
        for (int i = 0; i < 1000; ++i) {
            const Ogre::Vector3 centre(unit(rng), unit(rng), unit(rng));
            for (int k = 0; k < 3; ++k)
                soup.triangles.positions.push_back(centre + 0.08f * Ogre::Vector3(unit(rng), unit(rng), unit(rng)));
        }
        for (std::uint32_t i = 0; i < 3000; ++i)
            soup.triangles.indices.push_back(i % 97 == 0 ? 5000 : i);
        soup.triangles.indices.push_back(1);
        meshes.push_back(std::move(soup));
    }
    for (Mesh& mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        ZelCore::MeshTriangles plain = mesh.triangles;
        ZelCore::MeshTriangles runs = mesh.triangles;
        runs.buildBlocks();
        ASSERT_FALSE(runs.blocks.empty());
        std::vector<Ogre::Ray> rays;
        for (int i = 0; i < 400; ++i) {
            const Ogre::Vector3 from(unit(rng) * 3, unit(rng) * 3, 3 + unit(rng));
            const Ogre::Vector3 to(unit(rng) * 0.6f, unit(rng) * 0.6f, unit(rng) * 0.2f);
            rays.emplace_back(from, to - from);
        }
        // Through corners, along an edge and from inside the mesh.
        for (std::uint32_t k = 0; k < 60; ++k) {
            const Ogre::Vector3& corner = mesh.triangles.positions[k * 7 % mesh.triangles.positions.size()];
            rays.emplace_back(Ogre::Vector3(corner.x, corner.y, 5), Ogre::Vector3::NEGATIVE_UNIT_Z);
            rays.emplace_back(corner + Ogre::Vector3(2, 0, 0), Ogre::Vector3::NEGATIVE_UNIT_X);
            rays.emplace_back(Ogre::Vector3(corner.x * 0.5f, corner.y * 0.5f, 0), Ogre::Vector3(unit(rng), unit(rng), unit(rng)));
        }
        int hits = 0;
        for (bool bothFaces : {false, true}) {
            for (std::size_t r = 0; r < rays.size(); ++r) {
                float expectedNearest = -1.0f, nearest = -1.0f;
                std::size_t expectedAt = 0, at = 0;
                const bool expected = plain.nearestHit(rays[r], bothFaces, expectedNearest, expectedAt);
                const bool got = runs.nearestHit(rays[r], bothFaces, nearest, at);
                ASSERT_EQ(got, expected) << "ray " << r;
                ASSERT_EQ(nearest, expectedNearest) << "ray " << r;
                ASSERT_EQ(at, expectedAt) << "ray " << r;
                hits += expected ? 1 : 0;
            }
        }
        // Enough rays hit and enough miss for the comparison to mean something.
        EXPECT_GT(hits, 100);
        EXPECT_LT(hits, 2 * static_cast<int>(rays.size()) - 100);
    }
}

TEST_F(RayCast, HitsTheFrontFaceWithPointNormalAndDistance)
{
    Ogre::Entity* box = cube("box", Ogre::Vector3::ZERO);
    const Hit h = cast(Ogre::Vector3(0.25f, -0.5f, 10), Ogre::Vector3::NEGATIVE_UNIT_Z);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.entity, box);
    EXPECT_NEAR(h.distance, 9.0f, 1e-4);
    EXPECT_TRUE(h.point.positionEquals(Ogre::Vector3(0.25f, -0.5f, 1), 1e-4f));
    EXPECT_TRUE(h.normal.positionEquals(Ogre::Vector3::UNIT_Z, 1e-4f));
    EXPECT_EQ(h.subMesh, 0);
}

TEST_F(RayCast, BackFacesAreNotHit)
{
    cube("box", Ogre::Vector3::ZERO);
    // From inside the cube every face turns its back to the ray.
    const Hit h = cast(Ogre::Vector3::ZERO, Ogre::Vector3::NEGATIVE_UNIT_Z);
    EXPECT_FALSE(h.hit);
    EXPECT_EQ(h.entity, nullptr);
}

TEST_F(RayCast, BoundingBoxWithoutTriangleGoesOnToTheNextEntity)
{
    // One triangle whose box is hit by the ray at (0.9, 0.9) but whose
    // surface is not; a cube lies behind it.
    makeMesh("corner_triangle.mesh", {Section{Ogre::Vector3(0, 0, 0), Ogre::Vector3(1, 0, 0), Ogre::Vector3(0, 1, 0)}});
    place("triangle", "corner_triangle.mesh", Ogre::Vector3(0, 0, 5));
    Ogre::Entity* box = place("box", "Prefab_Cube", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                              Ogre::Vector3(0.04f, 0.04f, 0.04f));
    const Hit h = cast(Ogre::Vector3(0.9f, 0.9f, 10), Ogre::Vector3::NEGATIVE_UNIT_Z);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.entity, box);
    EXPECT_NEAR(h.distance, 8.0f, 1e-4);
    // Through the triangle itself it is the triangle.
    EXPECT_EQ(cast(Ogre::Vector3(0.2f, 0.2f, 10), Ogre::Vector3::NEGATIVE_UNIT_Z).entity->getName(), "triangle");
}

TEST_F(RayCast, NearestTriangleWinsOverNearestBoundingBox)
{
    // A slanted triangle whose box begins at z = 2 but whose surface the ray
    // meets at z = -3, and a cube whose front face is at z = 1.
    makeMesh("slant.mesh",
             {Section{Ogre::Vector3(-3, -3, 2), Ogre::Vector3(3, -3, 2), Ogre::Vector3(0, 3, -8)}});
    Ogre::Entity* slant = place("slant", "slant.mesh", Ogre::Vector3::ZERO);
    const Hit alone = cast(Ogre::Vector3(0, 0, 10), Ogre::Vector3::NEGATIVE_UNIT_Z);
    ASSERT_TRUE(alone.hit);
    EXPECT_EQ(alone.entity, slant);
    EXPECT_NEAR(alone.distance, 13.0f, 1e-3);

    Ogre::Entity* box = cube("box", Ogre::Vector3::ZERO);
    const Hit h = cast(Ogre::Vector3(0, 0, 10), Ogre::Vector3::NEGATIVE_UNIT_Z);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.entity, box);
    EXPECT_NEAR(h.distance, 9.0f, 1e-4);
}

TEST_F(RayCast, ReportsTheSubMeshOfTheHitTriangle)
{
    Section left = square(1), right = square(1);
    for (auto& v : left)
        v.x -= 2;
    for (auto& v : right)
        v.x += 2;
    makeMesh("two_parts.mesh", {left, right});
    place("parts", "two_parts.mesh", Ogre::Vector3::ZERO);
    EXPECT_EQ(cast(Ogre::Vector3(-2, 0, 5), Ogre::Vector3::NEGATIVE_UNIT_Z).subMesh, 0);
    EXPECT_EQ(cast(Ogre::Vector3(2, 0, 5), Ogre::Vector3::NEGATIVE_UNIT_Z).subMesh, 1);
    EXPECT_FALSE(cast(Ogre::Vector3(0, 0, 5), Ogre::Vector3::NEGATIVE_UNIT_Z).hit);
}

TEST_F(RayCast, UsesTheNodesWorldTransformAndTheQueryMask)
{
    // Turned a quarter about Y and doubled: the square faces +X, 2 wide.
    makeMesh("unit_square.mesh", {square(1)});
    Ogre::Entity* wall = place("wall", "unit_square.mesh", Ogre::Vector3(3, 0, 0),
                               Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y),
                               Ogre::Vector3(2, 2, 2));
    const Hit h = cast(Ogre::Vector3(10, 0, 0.9f), Ogre::Vector3::NEGATIVE_UNIT_X);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.entity, wall);
    EXPECT_NEAR(h.distance, 7.0f, 1e-4);
    EXPECT_TRUE(h.normal.positionEquals(Ogre::Vector3::UNIT_X, 1e-4f));
    // Outside the doubled square.
    EXPECT_FALSE(cast(Ogre::Vector3(10, 0, 1.1f), Ogre::Vector3::NEGATIVE_UNIT_X).hit);
    // The gizmo's mask does not see a product (this ray passes beside the
    // hidden gizmo at the origin).
    EXPECT_EQ(cast(Ogre::Vector3(10, -0.5f, -0.5f), Ogre::Vector3::NEGATIVE_UNIT_X).entity, wall);
    EXPECT_FALSE(cast(Ogre::Vector3(10, -0.5f, -0.5f), Ogre::Vector3::NEGATIVE_UNIT_X, 1).hit);
}

TEST_F(RayCast, FromScreenCastsTheCameraRayThroughThePixel)
{
    putCamera(Ogre::Vector3(0, 0, 10));
    Ogre::Entity* box = cube("box", Ogre::Vector3::ZERO);
    Ogre::RenderWindow* window = engine->getOgreRenderWindow();
    Ogre::Vector3 normal, point;
    Ogre::Entity* entity = nullptr;
    float distance = 0;
    int subMesh = -1;
    frame();
    const float cx = window->getWidth() / 2.0f, cy = window->getHeight() / 2.0f;
    ASSERT_TRUE(collision->castFromScreen(window, engine->getOgreCamera(), cx, cy, normal, point, entity, distance,
                                          subMesh, 256));
    EXPECT_EQ(entity, box);
    // The camera ray starts on the near plane, 0.01 in front of the camera.
    EXPECT_NEAR(distance, 9.0f - engine->getOgreCamera()->getNearClipDistance(), 1e-4);
    EXPECT_TRUE(point.positionEquals(Ogre::Vector3(0, 0, 1), 1e-4f));
    // The top-left corner of the view looks past the cube.
    EXPECT_FALSE(collision->castFromScreen(window, engine->getOgreCamera(), 0, 0, normal, point, entity, distance,
                                           subMesh, 256));
}

struct MoveCase {
    Ogre::Vector3 to;
    float radius;
    bool collides;
};
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << "to " << c.to << " radius " << c.radius;
}

class MoveCollision : public RayCast, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveCollision, ObstacleWithinTheMovePlusRadius)
{
    // A face at z = -5.2 facing the walker, at the height level 1.
    makeMesh("unit_square.mesh", {square(1)});
    place("wall", "unit_square.mesh", Ogre::Vector3(0, 1, -5.2f));
    frame();
    const MoveCase& c = GetParam();
    EXPECT_EQ(collision->collides(Ogre::Vector3::ZERO, c.to, c.radius, 1.0f, 256), c.collides);
    // At another height the walker passes under the face.
    EXPECT_FALSE(collision->collides(Ogre::Vector3::ZERO, c.to, c.radius, -1.0f, 256));
}

INSTANTIATE_TEST_SUITE_P(Table, MoveCollision,
                         ::testing::Values(MoveCase{Ogre::Vector3(0, 0, -5), 0.5f, true},    // 5 >= 4.7
                                           MoveCase{Ogre::Vector3(0, 0, -4.8f), 0.5f, true}, // 4.8 >= 4.7
                                           MoveCase{Ogre::Vector3(0, 0, -4), 0.5f, false},   // 4 < 4.7
                                           MoveCase{Ogre::Vector3(0, 0, -5), 0.0f, false},   // 5 < 5.2
                                           MoveCase{Ogre::Vector3(0, 0, 5), 0.5f, false},    // moving away
                                           MoveCase{Ogre::Vector3(0, 0, 0), 0.5f, false}));  // not moving

TEST_F(RayCast, WorldHeightIsZeroWithoutWorldGeometry)
{
    // An entity right below is not world geometry.
    makeMesh("floor.mesh", {square(4)});
    place("floor", "floor.mesh", Ogre::Vector3(0, 3, 0), Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    frame();
    EXPECT_EQ(collision->worldHeightAt(0, 0), 0.0f);
    EXPECT_EQ(collision->worldHeightAt(100, -100), 0.0f);
}

struct HeightCase {
    const char* what;
    float floorUnder;  // floor height right under the camera (NaN: none)
    float floorBehind; // floor height under the point behind it (NaN: none)
    unsigned floorMask;
    float expected;
};
void PrintTo(const HeightCase& c, std::ostream* os)
{
    *os << c.what;
}

class CameraHeight : public RayCast, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(CameraHeight, StandsTheOffsetAboveTheFloor)
{
    const HeightCase& c = GetParam();
    // Small floor tiles facing up: one under the camera at x = z = 0, one
    // under the point 0.5 behind it (z = 0.5).
    makeMesh("tile.mesh", {square(0.4f)});
    const Ogre::Quaternion up(Ogre::Degree(-90), Ogre::Vector3::UNIT_X);
    if (!std::isnan(c.floorUnder))
        place("under", "tile.mesh", Ogre::Vector3(0, c.floorUnder, 0), up, Ogre::Vector3::UNIT_SCALE, c.floorMask);
    if (!std::isnan(c.floorBehind))
        place("behind", "tile.mesh", Ogre::Vector3(0, c.floorBehind, 0.5f), up, Ogre::Vector3::UNIT_SCALE,
              c.floorMask);
    putCamera(Ogre::Vector3(0, 7, 0));
    frame();
    collision->setHeightOffset(0.5f);
    collision->adjustCameraHeight(0.5f, 256);
    EXPECT_TRUE(cameraPosition().positionEquals(Ogre::Vector3(0, c.expected, 0), 1e-4f)) << c.what;
}

const float kNone = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Table, CameraHeight,
    ::testing::Values(HeightCase{"nothing below", kNone, kNone, 256, 0.5f},
                      HeightCase{"floor under the camera", 1.0f, kNone, 256, 1.5f},
                      HeightCase{"floor behind replaces the one under", 1.0f, 2.0f, 256, 2.5f},
                      HeightCase{"floor only behind", kNone, 2.0f, 256, 2.5f},
                      HeightCase{"floor below zero", -3.0f, kNone, 256, 0.5f},
                      HeightCase{"floor outside the mask", 1.0f, 2.0f, 1, 0.5f}));

TEST_F(EditingScene, ControllerPutsTheCameraHalfAUnitAboveTheGround)
{
    // The empty scene has nothing below the camera: it stands at 0.5.
    EXPECT_FLOAT_EQ(cameraPosition().y, 0.5f);
    // A new scene after moving the camera below the ground puts it back up.
    putCamera(Ogre::Vector3(2, -4, 3));
    engine->createScene(std::string());
    EXPECT_TRUE(cameraPosition().positionEquals(Ogre::Vector3(2, 0.5f, 3), 1e-5f));
}

TEST_F(EditingScene, ControllerCollisionUsesTheScene)
{
    op()->Update();
    makeMesh("unit_square.mesh", {square(1)});
    place("wall", "unit_square.mesh", Ogre::Vector3(0, 1, -5.2f));
    frame();
    EXPECT_TRUE(op()->collidesWithEntity(Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, -5), 0.5f, 1.0f, 256));
    EXPECT_FALSE(op()->collidesWithEntity(Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, -4), 0.5f, 1.0f, 256));
}

} // namespace

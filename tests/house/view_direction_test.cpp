// Where a camera put inside a generated house looks: the level direction
// with the most room ahead, checked against distances to the inner wall
// faces worked out from the room's box.
#include "HouseGeneration.h"
#include "HouseTestPlans.h"
#include "ViewDirection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Distance from eye along a level direction to the walls of a box room
// (inner faces from lo to hi in x and z).
float toBoxWall(const Ogre::Vector3& eye, const Ogre::Vector3& d, const Ogre::Vector3& lo, const Ogre::Vector3& hi)
{
    float t = std::numeric_limits<float>::infinity();
    if (std::fabs(d.x) > 1e-6f)
        t = std::min(t, ((d.x > 0 ? hi.x : lo.x) - eye.x) / d.x);
    if (std::fabs(d.z) > 1e-6f)
        t = std::min(t, ((d.z > 0 ? hi.z : lo.z) - eye.z) / d.z);
    return t;
}

} // namespace

TEST(ViewDirection, MostRoomAheadInsideTheRoomTheEyeIsIn)
{
    struct Case
    {
        const char* what;
        std::vector<PlanPointF> outline;
        std::vector<std::vector<PlanPointF>> wallLines;
        Ogre::Vector3 eye;
        Ogre::Vector3 lo, hi;  // inner faces of the room holding the eye, metres
    };
    const Case cases[] = {
        {"one 6 m x 4 m room, eye in its middle",
         housetest::closedOutline({{100, 100}, {700, 100}, {700, 500}, {100, 500}}),
         {},
         {4.0f, 1.4f, 3.0f},
         {1.06f, 0, 1.06f},
         {6.94f, 0, 4.94f}},
        {"a wall line at x 2 m, the eye 1 m right of it",
         housetest::closedOutline({{100, 100}, {500, 100}, {500, 300}, {100, 300}}),
         {{{200, 100}, {200, 300}}},
         {3.0f, 1.4f, 2.0f},
         {2.06f, 0, 1.06f},
         {4.94f, 0, 2.94f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZelHouse::HousePlan plan;
        ZelHouse::PlanRoom room;
        room.name = "R_2";
        room.outline = c.outline;
        room.wallLines = c.wallLines;
        plan.rooms.push_back(room);
        const ZelHouse::GeneratedHouse house = ZelHouse::generateHouse(plan);

        const ZelHouse::ViewDirection got = ZelHouse::openestViewDirection(house, c.eye, 16);
        // The best of the same 16 directions, measured on the box.
        float best = 0;
        Ogre::Vector3 bestDirection;
        for (int i = 0; i < 16; ++i) {
            const float a = Ogre::Math::TWO_PI * i / 16;
            const Ogre::Vector3 d(std::sin(a), 0, -std::cos(a));
            const float t = toBoxWall(c.eye, d, c.lo, c.hi);
            if (t > best + 1e-3f) {
                best = t;
                bestDirection = d;
            }
        }
        EXPECT_NEAR(got.freeDistance, best, 1e-3f);
        EXPECT_NEAR(toBoxWall(c.eye, got.direction, c.lo, c.hi), best, 1e-3f);
        EXPECT_NEAR(got.direction.y, 0.0f, 1e-6f);
        EXPECT_NEAR(got.direction.length(), 1.0f, 1e-5f);
        // Never the wall at arm's length: more room than straight to the
        // nearest face.
        EXPECT_GT(got.freeDistance, std::min({c.eye.x - c.lo.x, c.hi.x - c.eye.x, c.eye.z - c.lo.z, c.hi.z - c.eye.z}));
    }
}

TEST(ViewDirection, NothingToSeeKeepsLookingAlongMinusZ)
{
    const ZelHouse::ViewDirection none = ZelHouse::openestViewDirection(ZelHouse::GeneratedHouse{}, Ogre::Vector3::ZERO);
    EXPECT_EQ(none.direction, Ogre::Vector3(0, 0, -1));
    EXPECT_EQ(none.freeDistance, 0.0f);
    // Outside the house looking away from it: no surface is met.
    ZelHouse::HousePlan plan;
    ZelHouse::PlanRoom room;
    room.name = "R_2";
    room.outline = housetest::closedOutline({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    plan.rooms.push_back(room);
    const ZelHouse::ViewDirection far =
        ZelHouse::openestViewDirection(ZelHouse::generateHouse(plan), Ogre::Vector3(100, 1.4f, 100), 4);
    EXPECT_EQ(far.freeDistance, 0.0f);
}

TEST(ViewDirection, AnEyeOffTheFloorsMovesOverTheNearestFloor)
{
    // An L whose box has its middle at the inner corner (3 m, 3 m), which is
    // in the walls. Inner faces: the long arm x 1.06..4.94, z 1.06..2.94;
    // the short arm x 1.06..2.94, z 2.94..4.94.
    ZelHouse::HousePlan plan;
    ZelHouse::PlanRoom room;
    room.name = "R_2";
    room.outline = housetest::closedOutline({{100, 100}, {500, 100}, {500, 300}, {300, 300}, {300, 500}, {100, 500}});
    plan.rooms.push_back(room);
    const ZelHouse::GeneratedHouse house = ZelHouse::generateHouse(plan);
    auto onFloor = [](const Ogre::Vector3& p) {
        const bool inX = p.x > 1.06f && p.x < 4.94f, inZ = p.z > 1.06f && p.z < 2.94f;
        const bool inShortX = p.x > 1.06f && p.x < 2.94f, inShortZ = p.z > 1.06f && p.z < 4.94f;
        return (inX && inZ) || (inShortX && inShortZ);
    };
    const struct
    {
        const char* what;
        Ogre::Vector3 eye;
        bool kept;
        float within;  // how far the eye may move, metres
    } cases[] = {
        {"over the long arm", {4.0f, 1.4f, 2.0f}, true, 0.0f},
        {"over the short arm", {2.0f, 1.4f, 4.0f}, true, 0.0f},
        {"the inner corner, in the walls", {3.0f, 1.4f, 3.0f}, false, 1.5f},
        {"beside the L, outside the house", {4.0f, 1.4f, 4.0f}, false, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ogre::Vector3 got = ZelHouse::eyeOverFloor(house, c.eye);
        EXPECT_TRUE(onFloor(got)) << got;
        EXPECT_EQ(got.y, c.eye.y);
        if (c.kept)
            EXPECT_EQ(got, c.eye);
        else
            EXPECT_LT(Ogre::Vector2(got.x - c.eye.x, got.z - c.eye.z).length(), c.within) << got;
    }
    // No floor at all: the eye stays.
    const Ogre::Vector3 anywhere(3.0f, 1.4f, 3.0f);
    EXPECT_EQ(ZelHouse::eyeOverFloor(ZelHouse::GeneratedHouse{}, anywhere), anywhere);
}

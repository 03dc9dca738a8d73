// The axis gizmo on its own, on a scene manager of its own (no controller):
// what it builds, what it takes away when it goes, and its parts picked by a
// ray.
#include "editing_test_support.h"

#include "AxisGizmo.h"

#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <memory>

namespace {

using editing_test::EditingSceneWithOwnManager;

class AxisGizmoAlone : public EditingSceneWithOwnManager
{
protected:
    void SetUp() override
    {
        EditingSceneWithOwnManager::SetUp();
        if (!HasFatalFailure())
            gizmo = std::make_unique<ZelCore::AxisGizmo>(other, nullptr, nullptr);
    }
    void TearDown() override
    {
        gizmo.reset();
        EditingSceneWithOwnManager::TearDown();
    }

    std::unique_ptr<ZelCore::AxisGizmo> gizmo;
};

const char* const kParts[6] = {"scbwx", "scbwy", "scbwz", "scbwt", "scbwu", "scbwv"};

TEST_F(AxisGizmoAlone, ItBuildsItsPartsHiddenAndTakesThemAwayButThePanelWhenItGoes)
{
    ASSERT_TRUE(other->hasSceneNode("scbWidgetNode"));
    EXPECT_EQ(gizmo->node(), other->getSceneNode("scbWidgetNode"));
    for (const char* child : {"scbnwx", "scbnwy", "scbnwz"})
        EXPECT_EQ(other->getSceneNode(child)->getParent(), gizmo->node()) << child;
    for (const char* part : kParts) {
        ASSERT_TRUE(other->hasEntity(part)) << part;
        EXPECT_FALSE(other->getEntity(part)->isVisible()) << part;
    }
    ASSERT_TRUE(other->hasEntity("colorpanel"));
    EXPECT_FALSE(other->getEntity("colorpanel")->isVisible());
    EXPECT_EQ(gizmo->mode(), static_cast<int>(TOOL_SELECT));

    gizmo.reset();
    EXPECT_FALSE(other->hasSceneNode("scbWidgetNode"));
    for (const char* child : {"scbnwx", "scbnwy", "scbnwz"})
        EXPECT_FALSE(other->hasSceneNode(child)) << child;
    for (const char* part : kParts)
        EXPECT_FALSE(other->hasEntity(part)) << part;
    EXPECT_TRUE(other->hasEntity("colorpanel")) << "the panel stays until the scene is cleared";
}

TEST_F(AxisGizmoAlone, ARayPicksTheNearestShownPartAndNothingWhileItIsHidden)
{
    gizmo->setMode(TOOL_MOVE);
    Ogre::SceneNode* root = gizmo->node();
    root->setVisible(true, true);
    root->_update(true, false);
    // Down the Y axis from above: the Y arrow's head is the first part met.
    Ogre::Ray down(Ogre::Vector3(0, 50, 0), Ogre::Vector3::NEGATIVE_UNIT_Y);
    int axis = AXIS_NONE;
    int cell = -1;
    ASSERT_TRUE(gizmo->pick(down, axis, cell));
    EXPECT_EQ(axis, AXIS_Y);
    EXPECT_EQ(cell, -1);

    // A ray past every part.
    axis = AXIS_NONE;
    Ogre::Ray past(Ogre::Vector3(50, 50, 50), Ogre::Vector3::UNIT_Y);
    EXPECT_FALSE(gizmo->pick(past, axis, cell));
    EXPECT_EQ(axis, AXIS_NONE);

    gizmo->hide();
    EXPECT_FALSE(gizmo->pick(down, axis, cell)) << "a hidden gizmo is not picked";
}

} // namespace

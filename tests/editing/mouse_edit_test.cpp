// Picking and mouse editing in a real OGRE scene: clicks select the object
// under the mouse, gizmo drags move along the engaged axis only, the wheel
// turns by its step, and the end of a drag writes its undo record.
#include "editing_test_support.h"

#include "Operate.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

using editing_test::DemoScene;

namespace {

// Fixture behind every test here: it lays out five cubes before a +Z camera, then the tests drive
// the editor through op() in the order of a real gesture: pick and select, choose tool and axis,
// recordInfo at the start point, mouseMoveLeftBtn for the travel, and mousePressLeftBtn as the
// release.
class MouseEditing : public DemoScene
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function, so the check below stops
        // this one before it builds cubes in a scene that may not exist.
        DemoScene::SetUp();
        if (HasFatalFailure())
            return;
        // Three cubes of side 2 side by side with gaps of 1, a fourth far
        // behind the middle one; the camera looks at them from +Z.
        cube("left", Ogre::Vector3(-3, 0, 0));
        cube("middle", Ogre::Vector3(0, 0, 0));
        cube("right", Ogre::Vector3(3, 0, 0));
        cube("behind", Ogre::Vector3(0, 0, -10));
        // With side 2 this cube spans y from 1.2 to 3.2, clear of the middle cube's top at y = 1,
        // so a click at y = 2.2 can meet nothing but the invisible cube.
        cube("hidden", Ogre::Vector3(0, 2.2f, 0))->setVisible(false);
        putCamera(Ogre::Vector3(0, 0, 10));
        frame();
    }

    // A left click: pick and select, then the release.
    std::string click(const Ogre::Vector2& at)
    {
        if (!op()->MouseClickPickSubEntity(static_cast<int>(at.x), static_cast<int>(at.y), 256, true)) {
            // A miss drops the entity and node of the previous pick. Otherwise currentNode() below
            // would still be set and the release would act on an object that is not under the
            // mouse.
            op()->selection().setCurrentEntity(nullptr);
            op()->selection().setCurrentNode(nullptr);
        }
        if (op()->selection().currentNode())
            op()->mousePressLeftBtn();
        // Gives the last selected name, or an empty string when nothing is selected. With several
        // objects selected this is not the whole answer, so such tests read getAllSelVector()
        // themselves.
        const std::vector<std::string> selected = op()->getAllSelVector();
        return selected.empty() ? std::string() : selected.back();
    }

    // The position is relative to the parent node. OGRE throws for an unknown node name, so a
    // misspelt one fails the test at once.
    Ogre::Vector3 positionOf(const std::string& name) const { return scene()->getSceneNode(name)->getPosition(); }
};

TEST_F(MouseEditing, AClickSelectsTheObjectUnderTheMouseNotItsNeighbour)
{
    struct Case {
        Ogre::Vector3 world; // a point on the front faces (z = 1) or beside them
        const char* selected;
    };
    // The points stay at least 0.05 inside a face, because click() cuts the screen point down to
    // whole pixels. Gap points must also clear the cubes' sides further back: the ray from z = 10
    // through x = -1.45 at z = 1 has spread to about -1.77 at z = -1, still short of the left
    // cube's side at -2.
    const Case cases[] = {
        {{-3, 0, 1}, "left"},          {{-2.1f, 0.9f, 1}, "left"}, {{-0.95f, 0, 1}, "middle"},
        {{0.95f, -0.9f, 1}, "middle"}, {{2.1f, 0, 1}, "right"},    {{3.9f, 0.5f, 1}, "right"},
        {{0, 0, 1}, "middle"},
        // Between two cubes the ray goes on to nothing; above them the cube
        // there is hidden and cannot be picked.
        {{-1.45f, 0, 1}, ""},          {{1.5f, 0.5f, 1}, ""},      {{0, 2.2f, 1}, ""},
    };
    Ogre::RenderWindow* window = engine->getOgreRenderWindow();
    Ogre::Viewport* viewport = engine->getOgreCamera()->getViewport();
    // Screen points are used as window pixels, which holds only while the viewport fills the
    // window. A mismatch would shift every pick, so the test stops here instead of failing case by
    // case.
    ASSERT_EQ(window->getWidth(), static_cast<unsigned>(viewport->getActualWidth()));
    ASSERT_EQ(window->getHeight(), static_cast<unsigned>(viewport->getActualHeight()));
    for (const Case& c : cases) {
        op()->selection().clear();
        EXPECT_EQ(click(screenPoint(c.world)), c.selected)
            << "click at " << c.world << " = " << screenPoint(c.world) << " camera " << cameraPosition() << " "
            << engine->getOgreCamera()->getDerivedDirection() << " window " << window->getWidth() << "x"
            << window->getHeight();
    }
    // The cube far behind the middle one is hidden by it.
    op()->selection().clear();
    EXPECT_EQ(click(screenPoint(Ogre::Vector3(0.5f, 0.5f, 1))), "middle");
}

TEST_F(MouseEditing, ControlClicksAddAndToggle)
{
    op()->selection().setMultiSelect(true);
    click(screenPoint(Ogre::Vector3(-3, 0, 1)));
    click(screenPoint(Ogre::Vector3(3, 0, 1)));
    // The comparison depends on order: names are listed in the order they were clicked.
    EXPECT_EQ(op()->getAllSelVector(), (std::vector<std::string>{"left", "right"}));
    click(screenPoint(Ogre::Vector3(-3, 0, 1)));
    EXPECT_EQ(op()->getAllSelVector(), (std::vector<std::string>{"right"}));
    // Empty space keeps the selection while Control is held...
    click(screenPoint(Ogre::Vector3(-1.45f, 0, 1)));
    EXPECT_EQ(op()->getAllSelVector(), (std::vector<std::string>{"right"}));
    // ...and empties it without.
    op()->selection().setMultiSelect(false);
    click(screenPoint(Ogre::Vector3(-1.45f, 0, 1)));
    EXPECT_TRUE(op()->getAllSelVector().empty());
}

TEST_F(MouseEditing, DraggingTheXAxisMovesAlongXOnlyAndRecordsTheMove)
{
    click(screenPoint(Ogre::Vector3(0, 0, 1)));
    ASSERT_EQ(op()->getAllSelVector(), (std::vector<std::string>{"middle"}));
    op()->SetEditorTool(TOOL_MOVE);
    // Setting the axis directly takes the place of grabbing the gizmo's handle with the mouse.
    op()->setEditorAxis(AXIS_X);
    const Ogre::Vector3 before = positionOf("middle");
    const Ogre::Vector3 centreBefore = op()->selection().centre()->_getDerivedPosition();

    const Ogre::Vector2 start = screenPoint(Ogre::Vector3(0, 0, 0));
    op()->recordInfo(start);
    // A diagonal mouse path: only its X part may move the cube.
    Ogre::Vector2 previous = start;
    for (int step = 1; step <= 4; ++step) {
        // Each point is measured from the start, so the path ends 120 pixels right and 100 up;
        // screen Y grows downwards, hence the minus. The move call also gets the point before it,
        // which is why previous advances every step.
        const Ogre::Vector2 at = start + Ogre::Vector2(30.0f * step, -25.0f * step);
        op()->mouseMoveLeftBtn(0.0f, at, previous);
        previous = at;
        frame();
    }
    // The same call that completes a selecting click also ends a drag, and it is here that the
    // undo record gets written.
    EXPECT_EQ(op()->mousePressLeftBtn(), ClickResult::Object);

    const Ogre::Vector3 after = positionOf("middle");
    EXPECT_GT(after.x - before.x, 0.5f) << "the cube follows the mouse to the right";
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_FLOAT_EQ(after.z, before.z);
    // The displacement matches the mouse's X travel in the cube's plane.
    const Ogre::Vector2 end = screenPoint(after);
    // The drag began on the projection of the cube's centre, so projecting the new centre must
    // land under the last mouse X, within a pixel and a half. Y is left out because the mouse
    // moved up and the cube did not.
    EXPECT_NEAR(end.x, previous.x, 1.5f);

    const auto& list = op()->undoList().records();
    // Four move steps make one record, and the click that selected the cube adds none.
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list.back()->kind, OPERATE_MOVE);
    // The cast is unchecked, so the kind must be asserted first. The list keeps ownership of the
    // record; the pointer is only read before undo and redo run.
    const auto* move = static_cast<const OperateMove*>(list.back().get());
    ASSERT_EQ(move->moves.size(), 1u);
    EXPECT_EQ(move->moves[0].nodeName, "middle");
    EXPECT_EQ(move->moves[0].positionBefore, before);
    EXPECT_EQ(move->moves[0].positionAfter, after);

    const Ogre::Vector3 centreAfter = op()->selection().centre()->_getDerivedPosition();
    EXPECT_GT(centreAfter.x - centreBefore.x, 0.5f) << "the gizmo's centre went with the cube";

    // Undo and redo take the gizmo's centre along and bring the shadows up
    // to date.
    const int refreshes = effects()->shadowRefreshes;
    // The refresh count was read after the drag, so whatever the drag itself caused is left out
    // and undo and redo must add exactly one each.
    op()->undoList().undo();
    EXPECT_EQ(positionOf("middle"), before);
    EXPECT_TRUE(op()->selection().centre()->_getDerivedPosition().positionEquals(centreBefore, 1e-4f));
    EXPECT_EQ(effects()->shadowRefreshes, refreshes + 1);
    op()->undoList().redo();
    EXPECT_EQ(positionOf("middle"), after);
    EXPECT_TRUE(op()->selection().centre()->_getDerivedPosition().positionEquals(centreAfter, 1e-4f));
    EXPECT_EQ(effects()->shadowRefreshes, refreshes + 2);
}

TEST_F(MouseEditing, APlaneHandleMovesInItsPlane)
{
    click(screenPoint(Ogre::Vector3(0, 0, 1)));
    op()->SetEditorTool(TOOL_MOVE);
    op()->setEditorAxis(AXIS_XY);
    const Ogre::Vector2 start = screenPoint(Ogre::Vector3(0, 0, 0));
    op()->recordInfo(start);
    // Forty pixels right and forty up must raise both X and Y. The drag is never released, so this
    // looks at the live position and not at a record.
    op()->mouseMoveLeftBtn(0.0f, start + Ogre::Vector2(40, -40), start);
    const Ogre::Vector3 after = positionOf("middle");
    EXPECT_GT(after.x, 0.3f);
    EXPECT_GT(after.y, 0.3f);
    EXPECT_FLOAT_EQ(after.z, 0.0f);
}

TEST_F(MouseEditing, AClickWithoutMovementRecordsNothing)
{
    click(screenPoint(Ogre::Vector3(0, 0, 1)));
    op()->SetEditorTool(TOOL_MOVE);
    op()->recordInfo(screenPoint(Ogre::Vector3(0, 0, 0)));
    EXPECT_EQ(op()->mousePressLeftBtn(), ClickResult::Object);
    // Covers both halves of the gesture: neither the selecting click nor a drag started and
    // released without a move leaves a record.
    EXPECT_TRUE(op()->undoList().records().empty());
}

TEST_F(MouseEditing, TheWheelTurnsByThreeDegreesAboutTheEngagedAxis)
{
    click(screenPoint(Ogre::Vector3(0, 0, 1)));
    op()->SetEditorTool(TOOL_ROTATE);
    struct Case {
        int delta;
        int axis;
        float degrees; // the turn about that axis
    };
    // Only the sign of the delta counts, not its size: 120 and 1 both turn by 3 degrees. Zero
    // falls on the backward side and turns by -3.
    const Case cases[] = {{120, AXIS_Y, 3}, {-120, AXIS_Y, -3}, {1, AXIS_X, 3}, {0, AXIS_Z, -3}};
    for (const Case& c : cases) {
        Ogre::SceneNode* node = scene()->getSceneNode("middle");
        // Node, gizmo centre and kept angle all carry over between cases, so each is reset.
        // Without this the second case would start at 3 degrees and end at 0 instead of -3.
        node->setOrientation(Ogre::Quaternion::IDENTITY);
        op()->selection().centre()->setOrientation(Ogre::Quaternion::IDENTITY);
        op()->recordInfo(screenPoint(Ogre::Vector3(0, 0, 0)));
        op()->setRotateAngle("middle", Ogre::Vector3::ZERO, false);
        op()->setEditorAxis(c.axis);
        op()->mouseWheelBtn(c.delta);
        const Ogre::Vector3 axis = c.axis == AXIS_X ? Ogre::Vector3::UNIT_X
                                   : c.axis == AXIS_Y ? Ogre::Vector3::UNIT_Y
                                                      : Ogre::Vector3::UNIT_Z;
        const Ogre::Quaternion expected(Ogre::Degree(c.degrees), axis);
        EXPECT_TRUE(node->getOrientation().equals(expected, Ogre::Degree(0.01f)))
            << "delta " << c.delta << " axis " << c.axis << ": " << node->getOrientation();
        const Ogre::Vector3 angles = op()->getRotateAngle("middle");
        // The kept angles are stored apart from the node's orientation, so both are checked; a
        // turn that updated only one of them would fail.
        const float stored = c.axis == AXIS_X ? angles.x : c.axis == AXIS_Y ? angles.y : angles.z;
        EXPECT_FLOAT_EQ(stored, c.degrees);
    }
}

TEST_F(MouseEditing, ARotateDragTurnsFiveDegreesPerPixelAndUndoes)
{
    click(screenPoint(Ogre::Vector3(-3, 0, 1)));
    op()->SetEditorTool(TOOL_ROTATE);
    op()->setEditorAxis(AXIS_NONE);
    const Ogre::Vector2 start(400, 300);
    op()->recordInfo(start);
    // The larger part of the travel decides: 10 down beats 7 right, and 10 times -5 gives -50
    // degrees. The 7 pixels add nothing.
    op()->mouseMoveLeftBtn(0.0f, start + Ogre::Vector2(7, 10), start);
    Ogre::SceneNode* node = scene()->getSceneNode("left");
    EXPECT_TRUE(node->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(-50), Ogre::Vector3::UNIT_Y),
                                              Ogre::Degree(0.01f)));
    EXPECT_FLOAT_EQ(op()->getRotateAngle("left").y, -50.0f);
    // The left cube stands away from the origin, so a turn about the world's centre would show up
    // as a changed position.
    EXPECT_TRUE(node->getPosition().positionEquals(Ogre::Vector3(-3, 0, 0), 1e-5f)) << "turns about itself";
    op()->mousePressLeftBtn();
    ASSERT_EQ(op()->undoList().records().size(), 1u);
    EXPECT_EQ(op()->undoList().records().back()->kind, OPERATE_ROTATE);
    op()->undoList().undo();
    EXPECT_EQ(node->getOrientation(), Ogre::Quaternion::IDENTITY);
}

TEST_F(MouseEditing, ARotateDragTurnsAlongItsMainDirectionHorizontalOrVertical)
{
    click(screenPoint(Ogre::Vector3(-3, 0, 1)));
    op()->SetEditorTool(TOOL_ROTATE);
    struct Case {
        Ogre::Vector2 moved;
        float degrees; // the turn about Y
    };
    // Right and up turn positively, left and down negatively, at 5 degrees a pixel. In the mixed
    // cases the longer part wins: (-7, 3) gives -7 * 5 = -35, and (2, -9) gives 9 * 5 = 45.
    const Case cases[] = {
        {{0, 10}, -50}, {{0, -4}, 20}, {{10, 0}, 50}, {{-6, 0}, -30}, {{-7, 3}, -35}, {{2, -9}, 45},
    };
    Ogre::SceneNode* node = scene()->getSceneNode("left");
    for (const Case& c : cases) {
        node->setOrientation(Ogre::Quaternion::IDENTITY);
        op()->selection().centre()->setOrientation(Ogre::Quaternion::IDENTITY);
        op()->setEditorAxis(AXIS_NONE);
        op()->setRotateAngle("left", Ogre::Vector3::ZERO, false);
        const Ogre::Vector2 start(400, 300);
        op()->recordInfo(start);
        op()->mouseMoveLeftBtn(0.0f, start + c.moved, start);
        EXPECT_TRUE(node->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(c.degrees), Ogre::Vector3::UNIT_Y),
                                                  Ogre::Degree(0.01f)))
            << "drag " << c.moved << ": " << node->getOrientation();
        EXPECT_FLOAT_EQ(op()->getRotateAngle("left").y, c.degrees) << "drag " << c.moved;
    }
}

TEST_F(MouseEditing, TheKeptTurnStaysWithinAHalfTurnHoweverManyDragsAddUp)
{
    click(screenPoint(Ogre::Vector3(-3, 0, 1)));
    op()->SetEditorTool(TOOL_ROTATE);
    op()->setEditorAxis(AXIS_NONE);
    Ogre::SceneNode* node = scene()->getSceneNode("left");
    // Forty small drags of 25 degrees each way down: -1000 degrees in all,
    // which is the same turn as 80.
    Ogre::Vector2 at(400, 300);
    op()->recordInfo(at);
    for (int i = 0; i < 40; ++i) {
        // The old point is passed as the previous one and only then advanced, so each call adds
        // just its own 5 pixels, or -25 degrees. In all, -1000 + 3 * 360 = 80.
        op()->mouseMoveLeftBtn(0.0f, at + Ogre::Vector2(0, 5), at);
        at += Ogre::Vector2(0, 5);
    }
    EXPECT_TRUE(node->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(80), Ogre::Vector3::UNIT_Y),
                                              Ogre::Degree(0.05f)))
        << node->getOrientation();
    EXPECT_NEAR(op()->getRotateAngle("left").y, 80.0f, 1e-3f);
    // Set outright, an angle is kept within the half turn too.
    op()->setRotateAngle("left", Ogre::Vector3(540, -190, 180), false);
    const Ogre::Vector3 kept = op()->getRotateAngle("left");
    // 540 - 360 = 180 and -190 + 360 = 170. Exactly 180 stays as it is and does not flip to -180.
    EXPECT_NEAR(kept.x, 180.0f, 1e-4f);
    EXPECT_NEAR(kept.y, 170.0f, 1e-4f);
    EXPECT_NEAR(kept.z, 180.0f, 1e-4f);
}

TEST_F(MouseEditing, TheHousePartsArePickedButNeverSelectedOrMoved)
{
    openDemoHouse();
    // The tiny Z part keeps the view direction from being exactly parallel to the Y axis, where no
    // sideways axis can be derived from Y as up.
    putCamera(Ogre::Vector3(0, 1.0f, 0), Ogre::Vector3(0, 1, 0.001f));
    frame();
    // Straight up from the middle of the room: the house's ceiling is hit.
    const Ogre::Vector2 at(400, 300);
    EXPECT_TRUE(op()->MouseClickPickSubEntity(400, 300, 256, true));
    // Asserted because the next line dereferences it.
    ASSERT_NE(op()->selection().currentEntity(), nullptr);
    EXPECT_EQ(op()->selection().currentEntity()->getName(), "house_house");
    EXPECT_GE(op()->selection().currentSubIndex(), 0);
    // The picked entity and the selection list are separate: the pick fills in the current entity
    // and sub-index while the list stays empty.
    EXPECT_TRUE(op()->getAllSelVector().empty());
    const Ogre::Vector3 before = scene()->getSceneNode("house_house")->getPosition();
    op()->SetEditorTool(TOOL_MOVE);
    op()->setEditorAxis(AXIS_X);
    op()->recordInfo(at);
    // This is the same sequence that moves a cube in the tests above, so an unchanged position
    // comes from the house and not from a skipped step.
    op()->mouseMoveLeftBtn(0.0f, at + Ogre::Vector2(50, 0), at);
    EXPECT_EQ(scene()->getSceneNode("house_house")->getPosition(), before);
}

} // namespace

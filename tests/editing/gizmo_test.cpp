// Construction of the controller, the grid and the axis gizmo: parts, modes,
// highlight, hover picking and per-frame placement.
#include "editing_test_support.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreViewport.h>

#include <set>

namespace {

using editing_test::EditingScene;
using editing_test::LogCapture;
using editing_test::Section;

// The order is shared with kNormalMaterials and the lit arrays below: 0 to 2 are the X, Y and Z
// arrows, 3 to 5 the XY, YZ and ZX handles. Reordering one list means reordering all of them.
const char* const kParts[6] = {"scbwx", "scbwy", "scbwz", "scbwt", "scbwu", "scbwv"};
const char* const kNormalMaterials[6] = {"MAT_GIZMO_X",  "MAT_GIZMO_Y",  "MAT_GIZMO_Z",
                                         "MAT_GIZMO_XY", "MAT_GIZMO_YZ", "MAT_GIZMO_ZX"};

// Gives the gizmo tests short access to the parts by index. Parts are looked up by name on each
// call, because createScene replaces the scene's objects and a stored pointer would go stale.
class Gizmo : public EditingScene
{
protected:
    Ogre::Entity* part(int i) const { return scene()->getEntity(kParts[i]); }
    // This is the sub-entity's own flag. It can be true while the entity as a whole is hidden, so
    // modes can be tested without a selection.
    bool subVisible(int i, unsigned sub) const { return part(i)->getSubEntity(sub)->isVisible(); }
    Ogre::SceneNode* gizmoRoot() const { return scene()->getSceneNode("scbWidgetNode"); }

    // The gizmo materials of the program's media, made here, and a scene
    // whose controller picks them up.
    void withGizmoMaterials()
    {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        // createOrRetrieve accepts a material left by an earlier test, where create would throw.
        for (const char* name : kNormalMaterials)
            materials.createOrRetrieve(name, Ogre::RGN_DEFAULT);
        materials.createOrRetrieve("MAT_GIZMO_XY_L", Ogre::RGN_DEFAULT);
        // The controller looks the materials up while it is built, so they have to exist before
        // this call. It also replaces the controller, so pointers taken before it are stale.
        engine->createScene(std::string());
    }

    // A product selected at a point, the camera some way off on +Z.
    Ogre::Entity* selectBoxAt(const Ogre::Vector3& position)
    {
        // Current entity, current node and selected set are separate pieces of state, and all
        // three are filled here. Calling this twice in one scene would fail on the duplicate name
        // "product".
        Ogre::Entity* box = cube("product", position);
        op()->selection().setCurrentEntity(box);
        op()->selection().setCurrentNode(box->getParentSceneNode());
        op()->selection().toggle(box);
        return box;
    }
};

// Pins the state that the other tests start from: select tool, mode 1, highlight value 256 and all
// six parts hidden as entities.
TEST_F(Gizmo, ConstructionBuildsCentreGridAndHiddenGizmo)
{
    Ogre::SceneNode* centre = scene()->getSceneNode("scbn_Gizmo");
    EXPECT_EQ(centre, op()->selection().centre());
    EXPECT_EQ(centre->getParent(), scene()->getRootSceneNode());
    EXPECT_EQ(centre->getPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(op()->GetEditorTool(), 1u);
    EXPECT_EQ(op()->gizmo().mode(), 1);
    EXPECT_EQ(op()->gizmo().highlightedAxes(), 256);

    Ogre::SceneNode* root = gizmoRoot();
    EXPECT_EQ(root->getParent(), scene()->getRootSceneNode());
    for (int i = 0; i < 6; ++i) {
        Ogre::Entity* e = part(i);
        EXPECT_FALSE(e->isVisible()) << kParts[i];
        EXPECT_FALSE(e->getCastShadows()) << kParts[i];
        EXPECT_EQ(e->getRenderQueueGroup(), 95) << kParts[i];
        // The parts carry query flag 1, while the panel below and placed products carry 256. The
        // bits do not overlap, so a query mask can tell the gizmo from the things it edits.
        EXPECT_EQ(e->getQueryFlags(), 1u) << kParts[i];
        EXPECT_EQ(e->getParentSceneNode()->getParent(), root) << kParts[i];
    }
    // Arrows have five sub-meshes: line, arc, head, arc cones, rotate handle.
    EXPECT_EQ(part(0)->getNumSubEntities(), 5u);
    EXPECT_EQ(part(3)->getNumSubEntities(), 1u);

    Ogre::Entity* panel = scene()->getEntity("colorpanel");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getQueryFlags(), 256u);
    EXPECT_EQ(panel->getRenderQueueGroup(), 95);
    EXPECT_EQ(panel->getParentSceneNode()->getName(), "colorpanel");
}

TEST_F(Gizmo, ChildNodesTurnTheArrowsOntoTheirAxes)
{
    struct Expect {
        const char* node;
        Ogre::Vector3 localX, localY;
    };
    // Two directions are needed per node: the local X alone would leave the roll about the arrow
    // open. Local Y goes to the next axis in the cycle X, Y, Z, so for the Z arrow it points along
    // X.
    const Expect table[] = {{"scbnwx", Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y},
                            {"scbnwy", Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z},
                            {"scbnwz", Ogre::Vector3::UNIT_Z, Ogre::Vector3::UNIT_X}};
    for (const Expect& e : table) {
        const Ogre::Quaternion q = scene()->getSceneNode(e.node)->getOrientation();
        EXPECT_TRUE((q * Ogre::Vector3::UNIT_X).positionEquals(e.localX, 1e-5f)) << e.node;
        EXPECT_TRUE((q * Ogre::Vector3::UNIT_Y).positionEquals(e.localY, 1e-5f)) << e.node;
    }
    // Each arrow lies along its axis: its box reaches 3.75 along it.
    EXPECT_NEAR(part(1)->getParentSceneNode()->convertLocalToWorldPosition(Ogre::Vector3(3.75f, 0, 0)).y, 3.75f,
                1e-4);
}

// Reads the grid back from its line objects. A U line runs along X and is identified by its z; a V
// line runs along Z and is identified by its x.
TEST_F(Gizmo, GridHasLinesEveryTwoUnitsButNotAtTheBorder)
{
    Ogre::SceneNode* grid = scene()->getSceneNode("GridNode");
    std::set<int> zs, xs;
    for (unsigned short i = 0; i < grid->numAttachedObjects(); ++i) {
        const auto* line = static_cast<const Ogre::ManualObject*>(grid->getAttachedObject(i));
        const Ogre::AxisAlignedBox& box = line->getBoundingBox();
        const std::string name = line->getName();
        EXPECT_EQ(box.getMinimum().y, 0.0f);
        EXPECT_EQ(box.getMaximum().y, 0.0f);
        // rfind with start 0 can match at the beginning alone, so this is a prefix test.
        if (name.rfind("LineU", 0) == 0) {
            EXPECT_EQ(box.getSize().x, 100.0f) << name;
            zs.insert(static_cast<int>(box.getMinimum().z));
        } else {
            ASSERT_EQ(name.rfind("LineV", 0), 0u) << name;
            EXPECT_EQ(box.getSize().z, 100.0f) << name;
            xs.insert(static_cast<int>(box.getMinimum().x));
        }
    }
    // From -48 to 48 in steps of 2 makes 96 / 2 + 1 = 49 values. The sets drop repeats, so 49
    // entries also mean that many distinct places, and with 50 and -50 absent the border stays
    // free.
    for (const std::set<int>* values : {&zs, &xs}) {
        EXPECT_EQ(values->size(), 49u);
        EXPECT_EQ(*values->begin(), -48);
        EXPECT_EQ(*values->rbegin(), 48);
        EXPECT_EQ(values->count(0), 1u);
        EXPECT_EQ(values->count(50) + values->count(-50), 0u);
    }
    EXPECT_TRUE(scene()->hasManualObject("LineU1"));
    EXPECT_TRUE(scene()->hasManualObject("LineV49"));
    EXPECT_FALSE(scene()->hasManualObject("LineU50"));
}

// What one tool should show. The flags stand for move heads, rotate handles, plane handles and the
// colour panel; the axis lines are expected with each tool and need no flag.
struct ModeCase {
    unsigned tool;
    bool head, rotateHandle, planes, panel;
};
// GoogleTest finds this overload through the type's namespace and prints it in place of raw bytes.
// The two similar functions below serve the same end.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << "tool " << c.tool;
}

class GizmoMode : public Gizmo, public ::testing::WithParamInterface<ModeCase> {};

// The mode is read from the sub-entity flags alone: nothing is selected, so the gizmo as a whole
// stays hidden.
TEST_P(GizmoMode, ShowsThePartsOfTheTool)
{
    const ModeCase& c = GetParam();
    // Start from another mode so every switch really happens.
    op()->SetEditorTool(c.tool == 2 ? 3 : 2);
    op()->SetEditorTool(c.tool);
    EXPECT_EQ(op()->GetEditorTool(), c.tool);
    EXPECT_EQ(op()->gizmo().mode(), static_cast<int>(c.tool));
    // Sub-meshes 1 and 3 are expected to be off with each listed tool. 0 stays on, 2 follows the
    // head flag and 4 the rotate flag.
    for (int arrow = 0; arrow < 3; ++arrow) {
        EXPECT_TRUE(subVisible(arrow, 0));
        EXPECT_FALSE(subVisible(arrow, 1));
        EXPECT_EQ(subVisible(arrow, 2), c.head);
        EXPECT_FALSE(subVisible(arrow, 3));
        EXPECT_EQ(subVisible(arrow, 4), c.rotateHandle);
    }
    for (int plane = 3; plane < 6; ++plane)
        EXPECT_EQ(subVisible(plane, 0), c.planes);
    // The panel is switched as a whole entity, not through a sub-entity, and of the listed tools
    // just 13 shows it.
    EXPECT_EQ(scene()->getEntity("colorpanel")->isVisible(), c.panel);
}

// 0, 1 and 11 leave the bare axis lines. 2 adds heads and planes, 3 the rotate handles, and 13 the
// panel.
INSTANTIATE_TEST_SUITE_P(Tools, GizmoMode,
                         ::testing::Values(ModeCase{0, false, false, false, false},
                                           ModeCase{1, false, false, false, false},
                                           ModeCase{2, true, false, true, false},
                                           ModeCase{3, false, true, false, false},
                                           ModeCase{13, false, false, false, true},
                                           ModeCase{11, false, false, false, false}));

TEST_F(Gizmo, SameModeAgainChangesNothing)
{
    // Right after construction the select tool leaves only the axis lines,
    // even when a part was changed by hand.
    part(0)->getSubEntity(2)->setVisible(true);
    // The mode is already 1, so nothing may be applied. A repeated set-up would hide the head that
    // was just switched on by hand, while the head of arrow 1 shows what the mode itself would do.
    op()->SetEditorTool(1);
    EXPECT_TRUE(subVisible(0, 2));
    EXPECT_FALSE(subVisible(1, 2));
    op()->gizmo().setMode(2);
    op()->gizmo().setMode(2);
    EXPECT_TRUE(subVisible(1, 2));
}

// The mask has one bit per axis: 1 for X, 2 for Y and 4 for Z. A plane handle lights when both of
// its axes are in the mask, so 3 lights X, Y and XY, and 5 lights X, Z and ZX.
struct HighlightCase {
    int mask;
    bool lit[6]; // X, Y, Z arrows, XY, YZ, ZX handles
};
void PrintTo(const HighlightCase& c, std::ostream* os)
{
    *os << "mask " << c.mask;
}

class GizmoHighlight : public Gizmo, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(GizmoHighlight, LightsThePartsTheMaskCovers)
{
    // Must come before the first use of the gizmo: with the materials missing the parts wear a
    // built-in one and no change of name could be seen.
    withGizmoMaterials();
    const HighlightCase& c = GetParam();
    op()->gizmo().highlight(c.mask);
    EXPECT_EQ(op()->gizmo().highlightedAxes(), c.mask);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(part(i)->getSubEntity(0)->getMaterialName(), c.lit[i] ? "MAT_GIZMO_XY_L" : kNormalMaterials[i])
            << "mask " << c.mask << " part " << kParts[i];
    // 0 keeps the highlight as it is.
    op()->gizmo().highlight(0);
    EXPECT_EQ(op()->gizmo().highlightedAxes(), c.mask);
    EXPECT_EQ(part(0)->getSubEntity(0)->getMaterialName(), c.lit[0] ? "MAT_GIZMO_XY_L" : "MAT_GIZMO_X");
}

INSTANTIATE_TEST_SUITE_P(Masks, GizmoHighlight,
                         ::testing::Values(HighlightCase{1, {true, false, false, false, false, false}},
                                           HighlightCase{2, {false, true, false, false, false, false}},
                                           HighlightCase{4, {false, false, true, false, false, false}},
                                           HighlightCase{3, {true, true, false, true, false, false}},
                                           HighlightCase{6, {false, true, true, false, true, false}},
                                           HighlightCase{5, {true, false, true, false, false, true}},
                                           HighlightCase{7, {true, true, true, true, true, true}}));

TEST_F(Gizmo, HighlightMovesFromOnePartToAnother)
{
    withGizmoMaterials();
    // The second call has to give X its normal material back as well as light Z; otherwise both
    // would stay lit.
    op()->gizmo().highlight(1);
    op()->gizmo().highlight(4);
    EXPECT_EQ(part(0)->getSubEntity(0)->getMaterialName(), "MAT_GIZMO_X");
    EXPECT_EQ(part(2)->getSubEntity(0)->getMaterialName(), "MAT_GIZMO_XY_L");
}

// Takes materials and the panel mesh away and builds a new controller, which must log each gap,
// use built-in replacements and go on working.
TEST_F(Gizmo, MissingMediaIsLoggedAndReplacedByBuiltIns)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // A material from another test may still be registered in this process, so each is removed if
    // present. Removing one that is absent is avoided by the check.
    for (const char* name : {"MAT_GIZMO_X", "MAT_GIZMO_XY_L", "Axes/grid"}) {
        if (materials.resourceExists(name, Ogre::RGN_AUTODETECT))
            materials.remove(name, Ogre::RGN_AUTODETECT);
    }
    // The mesh must be gone from disk too: meshes load on demand from the
    // group's folders.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (groups.resourceLocationExists("./Media/models", Ogre::RGN_DEFAULT))
        groups.removeResourceLocation("./Media/models", Ogre::RGN_DEFAULT);
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    if (meshes.resourceExists("huePanel.mesh", Ogre::RGN_AUTODETECT))
        meshes.remove("huePanel.mesh", Ogre::RGN_AUTODETECT);
    // Created just before the rebuild, so it hears the messages of the new controller's
    // construction.
    LogCapture log;
    engine->createScene(std::string());
    ASSERT_NE(op(), nullptr);
    EXPECT_TRUE(log.contains("ERROR:Material 'MAT_GIZMO_X' not found"));
    EXPECT_TRUE(log.contains("ERROR:Material 'Axes/grid' not found"));
    EXPECT_TRUE(log.contains("ERROR:Cannot load huePanel.mesh"));
    EXPECT_EQ(part(0)->getSubEntity(0)->getMaterialName(), "BaseWhiteNoLighting");
    EXPECT_EQ(scene()->getEntity("colorpanel")->getMesh()->getName(), "Prefab_Plane");
    // The gizmo still works without its highlight material.
    op()->gizmo().highlight(3);
    EXPECT_EQ(part(0)->getSubEntity(0)->getMaterialName(), "BaseWhiteNoLighting");
}

TEST_F(Gizmo, EveryNewSceneReplacesTheController)
{
    LogCapture log;
    // After createScene this pointer is dead and must not be used. Comparing it with the new one
    // would prove little, as the address may be reused; the log line shows the release instead.
    ZelCore::OperateObject* first = op();
    first->SetEditorTool(2);
    engine->createScene(std::string());
    ASSERT_NE(op(), nullptr);
    EXPECT_TRUE(log.contains("_RELEASESINGLE OperateObject"));
    // A fresh controller: select tool, gizmo rebuilt from the same meshes.
    EXPECT_EQ(op()->GetEditorTool(), 1u);
    EXPECT_FALSE(subVisible(0, 2));
    EXPECT_EQ(part(0)->getMesh()->getName(), "ZelAxisGizmoMesh");
    EXPECT_EQ(scene()->getSceneNode("scbn_Gizmo"), op()->selection().centre());
}

// Shows the gizmo at a selected object first, so that the hidden state afterwards is a real change
// and not the starting state.
TEST_F(Gizmo, UpdateWithoutSelectionHidesGizmoAndParksThePanel)
{
    op()->SetEditorTool(2);
    Ogre::Entity* box = selectBoxAt(Ogre::Vector3(1, 2, 3));
    ASSERT_TRUE(op()->Update());
    EXPECT_TRUE(part(0)->isVisible());
    EXPECT_TRUE(gizmoRoot()->getPosition().positionEquals(Ogre::Vector3(1, 2, 3), 1e-5f));

    // Toggle the only object off: the centre returns to the origin.
    op()->selection().toggle(box);
    EXPECT_EQ(op()->selection().centre()->getPosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(op()->selection().centre()->getOrientation(), Ogre::Quaternion::IDENTITY);
    ASSERT_TRUE(op()->Update());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(part(i)->isVisible());
    EXPECT_FALSE(scene()->getEntity("colorpanel")->isVisible());
    EXPECT_EQ(op()->gizmo().colourPanelPosition(), Ogre::Vector3(9999, 9999, 9999));
    // The far-off point has to reach the node as well as the stored position.
    EXPECT_EQ(scene()->getSceneNode("colorpanel")->getPosition(), Ogre::Vector3(9999, 9999, 9999));
}

// The world scale must grow with the distance so that the size on screen stays the same. The
// numbers below hold for a smaller window side of 600, which the assertions make sure of.
TEST_F(Gizmo, KeepsItsSizeOnScreen)
{
    Ogre::Viewport* viewport = engine->getOgreCamera()->getViewport();
    ASSERT_NE(viewport, nullptr);
    ASSERT_EQ(viewport->getActualWidth(), 800);
    ASSERT_EQ(viewport->getActualHeight(), 600);
    selectBoxAt(Ogre::Vector3(0, 0, 0));

    // m = 600: at distance 30 the scale is 30 / (600 / 20) = 1.
    putCamera(Ogre::Vector3(0, 0, 30));
    op()->Update();
    EXPECT_NEAR(gizmoRoot()->getScale().x, 1.0f, 1e-5);
    // Twice the distance gives 60 / (600 / 20) = 2.
    putCamera(Ogre::Vector3(0, 0, 60));
    op()->Update();
    EXPECT_NEAR(gizmoRoot()->getScale().x, 2.0f, 1e-5);
    // The user's factor multiplies the computed scale: 2 times 1.5 is 3.
    op()->gizmo().setScale(1.5f);
    op()->Update();
    EXPECT_NEAR(gizmoRoot()->getScale().y, 3.0f, 1e-5);

    // An orthographic camera uses its window width in place of the distance.
    op()->gizmo().setScale(1.0f);
    engine->getOgreCamera()->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    // 90 / 30 = 3, with the factor back at 1. The camera still stands at 60, which would give 2,
    // so the result shows that the window width was used.
    engine->getOgreCamera()->setOrthoWindowWidth(90);
    op()->Update();
    EXPECT_NEAR(gizmoRoot()->getScale().z, 3.0f, 1e-4);
}

// One turned object, two settings: the gizmo takes the object's 40 degrees at first and the
// identity once world space is on. The selection stays the same in between, so the setting alone
// makes the difference.
TEST_F(Gizmo, FollowsTheObjectOrWorldOrientation)
{
    Ogre::Entity* box = cube("turned", Ogre::Vector3(2, 0, 0));
    const Ogre::Quaternion turn(Ogre::Degree(40), Ogre::Vector3::UNIT_Y);
    box->getParentSceneNode()->setOrientation(turn);
    op()->selection().setCurrentEntity(box);
    op()->selection().toggle(box);
    op()->Update();
    EXPECT_TRUE(gizmoRoot()->getOrientation().equals(turn, Ogre::Degree(0.01f)));
    op()->gizmo().setWorldSpace(true);
    op()->Update();
    EXPECT_TRUE(gizmoRoot()->getOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Degree(0.01f)));
}

// The expected render queue group of each arrow. Groups with higher numbers are drawn later, so 95
// ends up on top of 93 and 94.
struct OrderCase {
    Ogre::Vector3 camera;
    unsigned tool;
    int groups[3]; // X, Y, Z arrows
};
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << "camera " << c.camera << " tool " << c.tool;
}

class GizmoDrawOrder : public Gizmo, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(GizmoDrawOrder, NearestArrowIsDrawnLastExceptWhileRotating)
{
    const OrderCase& c = GetParam();
    op()->SetEditorTool(c.tool);
    selectBoxAt(Ogre::Vector3::ZERO);
    putCamera(c.camera);
    // One Update is not enough: the order is worked out from boxes that the first call has yet to
    // put in place.
    op()->Update(); // places the gizmo
    op()->Update(); // orders the arrows by their placed boxes
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(part(i)->getRenderQueueGroup(), c.groups[i]) << "arrow " << i;
}

// From (40, 20, 5) the arrows rank X, Y, Z by nearness, so moving gives 95, 94, 93 and rotating
// the reverse. From (10, -20, 40) the Y arrow points away from the camera and ranks last. Tool 13
// keeps the order of the move tool.
INSTANTIATE_TEST_SUITE_P(
    Cameras, GizmoDrawOrder,
    ::testing::Values(
        // Near X, then Y, then Z.
        OrderCase{Ogre::Vector3(40, 20, 5), 2, {95, 94, 93}}, OrderCase{Ogre::Vector3(40, 20, 5), 3, {93, 94, 95}},
        // Near Z, then X, then Y.
        OrderCase{Ogre::Vector3(10, -20, 40), 2, {94, 93, 95}},
        OrderCase{Ogre::Vector3(10, -20, 40), 3, {94, 95, 93}},
        OrderCase{Ogre::Vector3(10, -20, 40), 13, {94, 93, 95}}));

TEST_F(Gizmo, ColourToolFloatsThePanelAtThePickPoint)
{
    op()->SetEditorTool(13);
    selectBoxAt(Ogre::Vector3::ZERO);
    putCamera(Ogre::Vector3(0, 0, 30));
    const Ogre::Vector3 pick(0.5f, 0.25f, 1);
    op()->setPickPoint(pick);
    Ogre::SceneNode* panelNode = scene()->getSceneNode("colorpanel");
    // The arrows are hidden by hand, so the last check can show that Update does not switch them
    // on again with this tool.
    gizmoRoot()->setVisible(false, true);
    op()->Update();
    EXPECT_TRUE(scene()->getEntity("colorpanel")->isVisible());
    // The panel is four times the gizmo's scale, which is 30 / 30 = 1 here.
    EXPECT_NEAR(panelNode->getScale().x, 4.0f, 1e-4); // s = 1 at distance 30
    // The panel is turned up to face the camera.
    EXPECT_TRUE((panelNode->getOrientation() * Ogre::Vector3::UNIT_Y)
                    .positionEquals(Ogre::Vector3::UNIT_Z, 1e-4f));
    // Its position is the pick point plus the half size of its box as the
    // last frame left it.
    frame();
    const Ogre::Vector3 half = panelNode->_getWorldAABB().getHalfSize();
    EXPECT_GT(half.x, 0.0f);
    // The second Update reads that box and moves the panel by its half size from the pick point.
    op()->Update();
    EXPECT_TRUE(panelNode->getPosition().positionEquals(pick + half, 1e-3f));
    // The colour tool leaves the arrows as they were.
    EXPECT_FALSE(part(0)->isVisible());
}

// Casts rays at the gizmo directly, without mouse or camera. A hit on a part reports an axis and a
// hit on the panel reports a cell; the other output keeps the value it had.
class GizmoPick : public Gizmo
{
protected:
    bool pick(const Ogre::Vector3& origin, const Ogre::Vector3& direction, int& axis, int& cell)
    {
        Ogre::Ray ray(origin, direction);
        return op()->gizmo().pick(ray, axis, cell);
    }
};

TEST_F(GizmoPick, FindsTheArrowHeadOrPlaneUnderTheRay)
{
    op()->SetEditorTool(2);
    selectBoxAt(Ogre::Vector3::ZERO);
    // At scale 1 the coordinates in the table are the gizmo's own measures as well as world
    // positions.
    putCamera(Ogre::Vector3(0, 0, 30)); // gizmo scale 1
    op()->Update();

    struct PickCase {
        Ogre::Vector3 origin, direction;
        bool hit;
        int axis;
    };
    // The axis numbers are the bits of the highlight mask: 1, 2 and 4 for the heads, and sums for
    // the planes, such as 1 + 2 = 3 for XY and 2 + 4 = 6 for YZ. The rows with no hit expect the
    // starting value back.
    const PickCase table[] = {
        {Ogre::Vector3(3.3f, 10, 0), Ogre::Vector3::NEGATIVE_UNIT_Y, true, 1},  // X head from above
        {Ogre::Vector3(0, 3.3f, 10), Ogre::Vector3::NEGATIVE_UNIT_Z, true, 2},  // Y head
        {Ogre::Vector3(10, 0, 3.3f), Ogre::Vector3::NEGATIVE_UNIT_X, true, 4},  // Z head
        {Ogre::Vector3(0.5f, 0.5f, 10), Ogre::Vector3::NEGATIVE_UNIT_Z, true, 3},  // XY handle
        {Ogre::Vector3(0.5f, 0.5f, -10), Ogre::Vector3::UNIT_Z, true, 3},          // XY handle from behind
        {Ogre::Vector3(10, 0.5f, 0.5f), Ogre::Vector3::NEGATIVE_UNIT_X, true, 6},  // YZ handle
        {Ogre::Vector3(0.5f, 10, 0.5f), Ogre::Vector3::NEGATIVE_UNIT_Y, true, 5},  // ZX handle
        {Ogre::Vector3(1.5f, 10, 0), Ogre::Vector3::NEGATIVE_UNIT_Y, false, -7},   // the bare axis line
        {Ogre::Vector3(5, 5, 10), Ogre::Vector3::NEGATIVE_UNIT_Z, false, -7},      // beside the gizmo
    };
    for (const PickCase& c : table) {
        // -7 is no axis and no cell, so finding it afterwards proves that pick did not write to
        // that output.
        int axis = -7, cell = -7;
        EXPECT_EQ(pick(c.origin, c.direction, axis, cell), c.hit) << c.origin;
        EXPECT_EQ(axis, c.axis) << c.origin;
        EXPECT_EQ(cell, -7) << c.origin;
    }
}

// Uses rays that hit the X head and the XY handle in the test above, so visibility is what makes
// them miss here.
TEST_F(GizmoPick, HiddenPartsAreNotPicked)
{
    int axis = -7, cell = -7;
    // Nothing shown at all.
    EXPECT_FALSE(pick(Ogre::Vector3(3.3f, 10, 0), Ogre::Vector3::NEGATIVE_UNIT_Y, axis, cell));
    // With the select tool only the axis lines show: no head, no handle.
    selectBoxAt(Ogre::Vector3::ZERO);
    // Same camera as in the hit test, so the gizmo has the same size and place.
    putCamera(Ogre::Vector3(0, 0, 30));
    op()->Update();
    EXPECT_FALSE(pick(Ogre::Vector3(3.3f, 10, 0), Ogre::Vector3::NEGATIVE_UNIT_Y, axis, cell));
    EXPECT_FALSE(pick(Ogre::Vector3(0.5f, 0.5f, 10), Ogre::Vector3::NEGATIVE_UNIT_Z, axis, cell));
    EXPECT_EQ(axis, -7);
}

TEST_F(GizmoPick, ColourPanelReportsTheCellUnderTheRay)
{
    // A hue panel of two cells side by side in its local XZ plane.
    Section left = square(1), right = square(1);
    // The squares run from -0.5 to 0.5; the shift puts them at x -1 to 0 and 0 to 1, edge to edge.
    // Turning y into -z lays them flat and leaves them facing +Y, the side that the controller
    // turns towards the camera.
    for (Section* s : {&left, &right}) {
        for (auto& v : *s)
            v = Ogre::Vector3(v.x + (s == &left ? -0.5f : 0.5f), 0, -v.y);
    }
    // Has to be made before createScene, since the new controller takes the panel mesh by this
    // name.
    makeMesh("huePanel.mesh", {left, right});
    engine->createScene(std::string());
    op()->SetEditorTool(13);
    selectBoxAt(Ogre::Vector3::ZERO);
    putCamera(Ogre::Vector3(0, 0, 30));
    op()->setPickPoint(Ogre::Vector3(0, 0, 1));
    op()->Update();
    op()->Update();
    Ogre::SceneNode* panelNode = scene()->getSceneNode("colorpanel");
    // The panel faces the camera; cast at the centres of its two cells.
    for (int cellIndex = 0; cellIndex < 2; ++cellIndex) {
        // The aim is taken from the node itself, so the test holds wherever the controller has put
        // the panel. Local -0.5 and 0.5 are the middles of the two cells.
        const Ogre::Vector3 target =
            panelNode->convertLocalToWorldPosition(Ogre::Vector3(cellIndex == 0 ? -0.5f : 0.5f, 0, 0));
        int axis = -7, cell = -7;
        EXPECT_TRUE(pick(target + Ogre::Vector3(0, 0, 20), Ogre::Vector3::NEGATIVE_UNIT_Z, axis, cell));
        // The cell number is the index of the sub-mesh that was hit, in the order in which the
        // sections were given to makeMesh.
        EXPECT_EQ(cell, cellIndex);
        EXPECT_EQ(axis, -7);
    }
}

// Renders for real and counts bright pixels in a small patch that the arrow head covers and the
// axis line does not. The same patch must be dark with the select tool and lit with the move tool.
TEST_F(Gizmo, MoveHeadsAreDrawnOverTheSceneOnlyWithTheMoveTool)
{
    // Count lit pixels just above the X axis near the arrow head (x 3.0 to
    // 3.3, where the head's cone is about 0.2 thick and the axis line has
    // ended) as the camera sees them from (0, 0, 30).
    scene()->getSceneNode("GridNode")->setVisible(false);
    // Only the gizmo may light pixels: no sky behind it, and a black
    // background where the sky was.
    scene()->setSkyDome(false, "");
    selectBoxAt(Ogre::Vector3::ZERO);
    putCamera(Ogre::Vector3(0, 0, 30));
    Ogre::Camera* camera = engine->getOgreCamera();
    Ogre::RenderWindow* window = engine->getOgreRenderWindow();
    Ogre::Viewport* viewport = window->getViewport(0);
    // Kept so that the viewport gets its own colour back at the end.
    const Ogre::ColourValue background = viewport->getBackgroundColour();
    viewport->setBackgroundColour(Ogre::ColourValue::Black);
    // The usual mapping from -1..1 to pixels with y flipped, cut to whole numbers; it needs the
    // camera where putCamera left it.
    const auto toPixel = [&](const Ogre::Vector3& p) {
        const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * p);
        return std::make_pair(static_cast<int>((ndc.x + 1) / 2 * window->getWidth()),
                              static_cast<int>((1 - ndc.y) / 2 * window->getHeight()));
    };
    // Renders three frames, reads the window back and returns the number of lit pixels in the
    // patch. The captured camera and window must outlive the calls.
    const auto litNearHead = [&]() {
        for (int i = 0; i < 3; ++i)
            widget->renderFrame();
        // Three bytes per pixel with no padding, so an 800 by 600 window takes 1,440,000 bytes.
        // Widening before the multiplication keeps the size out of int arithmetic.
        std::vector<unsigned char> rgb(3 * static_cast<std::size_t>(window->getWidth()) * window->getHeight());
        Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGB, rgb.data());
        window->copyContentsToMemory(box, box);
        // The higher point has the smaller row number, so this is the top left corner and the next
        // one the bottom right. Swapped, the loops would not run and the count would be 0 whatever
        // was drawn.
        const auto from = toPixel(Ogre::Vector3(3.0f, 0.15f, 0));
        const auto to = toPixel(Ogre::Vector3(3.3f, 0.08f, 0));
        int lit = 0;
        for (int y = from.second; y <= to.second; ++y) {
            for (int x = from.first; x <= to.first; ++x) {
                const unsigned char* c = &rgb[3 * (static_cast<std::size_t>(y) * window->getWidth() + x)];
                // The sum of the three channels must exceed 60, so a nearly black pixel such as
                // 20, 20, 20 does not count as lit.
                if (c[0] + c[1] + c[2] > 60)
                    ++lit;
            }
        }
        return lit;
    };
    const int before = widget->framesRendered();
    op()->Update();
    EXPECT_EQ(litNearHead(), 0);
    // Proves that the dark result comes from three frames that were really drawn, not from a
    // window that never rendered.
    EXPECT_EQ(static_cast<int>(widget->framesRendered()), before + 3);
    op()->SetEditorTool(2);
    // The tool change alone does not place the gizmo; Update does that for the frames that follow.
    op()->Update();
    EXPECT_GT(litNearHead(), 0);
    // Reached even when a count is wrong, because the checks above do not end the test.
    viewport->setBackgroundColour(background);
}

} // namespace

// The four camera modes on the demo house, switched by keys as a user does.
#include "ViewFixture.h"

#include "ViewHandlers.h"

#include <OgreSceneNode.h>

#include <cmath>

using zeltest::DemoView;

namespace {

struct ModePose {
    const char* what;
    int key;
    // Expected camera position and view direction from the scene's centre.
    std::function<Ogre::Vector3(const Ogre::Vector3& centre)> position;
    Ogre::Vector3 direction;
    // Width of the orthographic window from the scene's size.
    std::function<float(const Ogre::Vector3& size)> width;
};

} // namespace

TEST_F(DemoView, OrthographicModesFrameTheHouseFromTheirSides)
{
    openDemoHouse();
    const Ogre::Vector3 freePosition(-2.0f, 1.6f, 1.5f);
    ZelCore::setCameraPosition(camera(), freePosition);
    ZelCore::setCameraOrientation(camera(), Ogre::Quaternion(Ogre::Degree(-30), Ogre::Vector3::UNIT_Y));
    const Ogre::Quaternion freeOrientation = ZelCore::cameraOrientation(camera());

    const std::vector<ModePose> table = {
        {"front, first: from behind", Qt::Key_F,
         [](const Ogre::Vector3& c) { return Ogre::Vector3(c.x, c.y, -30); }, Ogre::Vector3::UNIT_Z,
         [](const Ogre::Vector3& s) { return 2 * s.x; }},
        {"front, second: from the front", Qt::Key_F,
         [](const Ogre::Vector3& c) { return Ogre::Vector3(c.x, c.y, 30); }, Ogre::Vector3::NEGATIVE_UNIT_Z,
         [](const Ogre::Vector3& s) { return 2 * s.x; }},
        {"top", Qt::Key_T, [](const Ogre::Vector3& c) { return Ogre::Vector3(c.x, 30, c.z); },
         Ogre::Vector3::NEGATIVE_UNIT_Y, [](const Ogre::Vector3& s) { return 2 * s.x; }},
        {"left, first: from the right side", Qt::Key_L,
         [](const Ogre::Vector3& c) { return Ogre::Vector3(30, c.y, c.z); }, Ogre::Vector3::NEGATIVE_UNIT_X,
         [](const Ogre::Vector3& s) { return 2 * s.z; }},
        {"left, second: from the left side", Qt::Key_L,
         [](const Ogre::Vector3& c) { return Ogre::Vector3(-30, c.y, c.z); }, Ogre::Vector3::UNIT_X,
         [](const Ogre::Vector3& s) { return 2 * s.z; }},
    };
    for (const ModePose& row : table) {
        pressAndRelease(row.key);
        // The first orthographic mode fitted the bounds: at least the house
        // with its walls (6.24 by 2.8 by 5.24 around the room's middle),
        // and not much more.
        for (int axis = 0; axis < 3; ++axis) {
            const float house[3] = {6.24f, 2.8f, 5.24f};
            ASSERT_GE(widget->sceneBounds().size[axis], house[axis] - 0.01f) << axis;
            ASSERT_LE(widget->sceneBounds().size[axis], house[axis] + 1.5f) << axis;
        }
        ASSERT_NEAR(widget->sceneBounds().centre.x, 0.0f, 0.5f);
        ASSERT_NEAR(widget->sceneBounds().centre.z, 0.0f, 0.5f);
        EXPECT_EQ(camera()->getProjectionType(), Ogre::PT_ORTHOGRAPHIC) << row.what;
        const Ogre::Vector3 expected = row.position(widget->sceneBounds().centre);
        EXPECT_TRUE(camera()->getDerivedPosition().positionEquals(expected, 1e-3f))
            << row.what << ": " << camera()->getDerivedPosition() << " expected " << expected;
        EXPECT_TRUE(camera()->getDerivedDirection().directionEquals(row.direction, Ogre::Degree(0.1f)))
            << row.what << ": " << camera()->getDerivedDirection();
        EXPECT_NEAR(camera()->getOrthoWindowWidth(), row.width(widget->sceneBounds().size), 1e-3f) << row.what;
        EXPECT_EQ(widget->cameraMode(), row.key == Qt::Key_F ? 1 : row.key == Qt::Key_T ? 2 : 3) << row.what;
    }

    // P brings the free view back with the pose it had before the first switch.
    pressAndRelease(Qt::Key_P);
    EXPECT_EQ(widget->cameraMode(), 0);
    EXPECT_EQ(camera()->getProjectionType(), Ogre::PT_PERSPECTIVE);
    EXPECT_NEAR(camera()->getFOVy().valueDegrees(), 60.0f, 1e-3f);
    EXPECT_TRUE(camera()->getDerivedPosition().positionEquals(freePosition, 1e-4f));
    EXPECT_TRUE(camera()->getDerivedOrientation().equals(freeOrientation, Ogre::Degree(0.01f)));

    const QImage top = grab();
    saveToGallery(top, "camera_free_view_demo_house");
}

// An empty scene has no bounds: the orthographic window keeps its minimum
// and the camera stays a number.
TEST_F(DemoView, OrthographicViewOfAnEmptySceneKeepsAWindow)
{
    for (int key : {Qt::Key_F, Qt::Key_T, Qt::Key_L}) {
        pressAndRelease(key);
        EXPECT_EQ(widget->sceneBounds().size, Ogre::Vector3::ZERO);
        EXPECT_GE(camera()->getOrthoWindowHeight(), Zel::kMinOrthoWindow);
        EXPECT_GE(camera()->getOrthoWindowWidth(), Zel::kMinOrthoWindow);
        const Ogre::Matrix4& projection = camera()->getProjectionMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(std::isfinite(projection[r][c])) << key;
        EXPECT_FALSE(camera()->getDerivedPosition().isNaN());
    }
    // Zooming in stops at the minimum window.
    for (int i = 0; i < 40; ++i) {
        widget->takeFrameInput();
        turnWheel(120);
        widget->updateCamera(0.02f);
    }
    EXPECT_NEAR(std::min(camera()->getOrthoWindowWidth(), camera()->getOrthoWindowHeight()), Zel::kMinOrthoWindow,
                1e-4f);
    grab(1);
}

TEST_F(DemoView, WheelZoomMovesThePerspectiveCameraOneStepPerFrame)
{
    openDemoHouse();
    ZelCore::setCameraPosition(camera(), Ogre::Vector3::ZERO);
    ZelCore::setCameraOrientation(camera(), Ogre::Quaternion::IDENTITY);
    widget->takeFrameInput();
    turnWheel(120);   // one notch away from the user
    widget->updateCamera(0.5f);
    EXPECT_TRUE(ZelCore::cameraPosition(camera()).positionEquals(Ogre::Vector3(0, 0, -0.5f * 2.2f * 3.0f), 1e-4f));
    widget->takeFrameInput();
    widget->updateCamera(0.5f);   // no new turn: no move
    EXPECT_TRUE(ZelCore::cameraPosition(camera()).positionEquals(Ogre::Vector3(0, 0, -3.3f), 1e-4f));
    turnWheel(-240);
    widget->updateCamera(0.5f);
    EXPECT_TRUE(ZelCore::cameraPosition(camera()).positionEquals(Ogre::Vector3::ZERO, 1e-4f));
}

namespace {

// Walks the camera forward from inside the room towards the solid part of
// the right wall (x = 3) for three seconds of frames; returns its final x.
float walkTowardsTheRightWall(zeltest::DemoView& t, Zel::EventHandlingOgreWidget& view, Ogre::Camera* camera)
{
    // One frame brings the scene's world boxes up to date for the ray casts.
    view.renderFrame();
    ZelCore::setCameraPosition(camera, Ogre::Vector3(2.0f, 1.6f, 1.2f));
    ZelCore::setCameraOrientation(camera, Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y));
    QTest::keyPress(&view, Qt::Key_W);
    for (int i = 0; i < 60; ++i)
        view.updateCamera(0.05f);
    QTest::keyRelease(&view, Qt::Key_W);
    (void)t;
    return ZelCore::cameraPosition(camera).x;
}

} // namespace

TEST_F(DemoView, FreeViewCollisionStopsAtTheWall)
{
    openDemoHouse();
    widget->setCollision(false);
    const float through = walkTowardsTheRightWall(*this, *widget, camera());
    EXPECT_GT(through, 3.5f) << "without collision the camera walks through the wall";

    // Control + K switches collision on through the main window's command.
    pressAndRelease(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(widget->collision());
    const float stopped = walkTowardsTheRightWall(*this, *widget, camera());
    EXPECT_LT(stopped, 3.0f) << "with collision the camera went through the wall";
    EXPECT_GT(stopped, 2.3f) << "the camera did not walk at all";
}

TEST_F(DemoView, ZFramesTheSelectedObjectAndSetsThePivot)
{
    openDemoHouse();
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    Ogre::Entity* product = scene->getEntity("20001_2");
    ZelCore::OperateObject* controller = session->controller();
    controller->selection().setCurrentEntity(product);
    controller->selection().setCurrentNode(product->getParentSceneNode());
    controller->setCenterObjectExist(false);
    ZelCore::setCameraPosition(camera(), Ogre::Vector3(-2, 1.6f, 2));
    QTest::keyPress(widget.get(), Qt::Key_Z);
    QTest::keyRelease(widget.get(), Qt::Key_Z);
    const Ogre::Vector3 centre = Zel::objectFrame(product, product->getParentSceneNode()).centre;
    EXPECT_TRUE(controller->getCenterObjectExist());
    EXPECT_TRUE(widget->cameraMotion().pivot.positionEquals(centre, 1e-4f));
    EXPECT_TRUE(camera()->getDerivedDirection().directionEquals((centre - camera()->getDerivedPosition()),
                                                                Ogre::Degree(0.1f)));
    // Control + Z is undo, not framing: the camera stays.
    controller->setCenterObjectExist(false);
    const Ogre::Vector3 before = camera()->getDerivedPosition();
    ZelCore::setCameraPosition(camera(), before + Ogre::Vector3(0, 0, 1));
    QTest::keyPress(widget.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(controller->getCenterObjectExist());
}

TEST_F(DemoView, ShiftLTogglesTheLightMarkers)
{
    openDemoHouse();
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    std::vector<Ogre::Entity*> markers;
    for (const ZelCore::ZelEntityNode* record : engine->getSceneLoader()->records().entities)
        if (std::string(record->entity->name).rfind("light", 0) == 0 && scene->hasEntity(record->entity->name))
            markers.push_back(scene->getEntity(record->entity->name));
    ASSERT_FALSE(markers.empty()) << "the demo house has light markers";
    std::vector<bool> before;
    for (Ogre::Entity* e : markers)
        before.push_back(e->isVisible());
    QTest::keyPress(widget.get(), Qt::Key_Shift);
    QTest::keyPress(widget.get(), Qt::Key_L, Qt::ShiftModifier);
    QTest::keyRelease(widget.get(), Qt::Key_L, Qt::ShiftModifier);
    QTest::keyRelease(widget.get(), Qt::Key_Shift);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_NE(markers[i]->isVisible(), before[i]) << markers[i]->getName();
        EXPECT_EQ(markers[i]->getQueryFlags(), markers[i]->isVisible() ? 256u : 0u);
    }
    // Shift + L is no mode switch.
    EXPECT_EQ(widget->cameraMode(), 0);
}

// A house drawn on the plan away from the origin and generated, as a user
// does it in the signed-in window: inside it is lit, the top view frames
// it (not the house before it), and the front view shows its lit walls.
#include "AnswerBox.h"
#include "PictureCompare.h"
#include "PlanSceneDriver.h"
#include "ShellWindowFixture.h"

#include "CameraPose.h"
#include "DiagramScene.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "PlanDesignCommands.h"
#include "PatientWait.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>

#include <QDir>

namespace {

Zel::EventHandlingOgreWidget* view3d(Zel::OgreMainWindow* w)
{
    return w->view();
}

double meanLuma(const QImage& image, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    return count ? sum / count : 0;
}

// What the 3D view shows after a few frames of the window's own loop.
QImage shown(Zel::OgreMainWindow* w, const char* galleryName)
{
    // The plan view has just gone: the 3D view takes its room back first.
    Ogre::RenderWindow* window = w->engine()->getOgreRenderWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return static_cast<int>(window->getHeight()) >= view3d(w)->height() * view3d(w)->devicePixelRatioF() - 1
            && window->getHeight() > 100;
    }, zeltest::kPatientWaitMs)) << "the 3D view is " << window->getWidth() << " by " << window->getHeight();
    for (int i = 0; i < 3; ++i)
        view3d(w)->renderFrame();
    const QImage picture = zeltest::targetPicture(w->engine()->getOgreRenderWindow());
    QDir().mkpath(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery"));
    picture.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/") + QLatin1String(galleryName) + QStringLiteral(".png"));
    return picture;
}

void pressKey(QWidget* view, Qt::Key key)
{
    QTest::keyPress(view, key);
    QTest::keyRelease(view, key);
}

} // namespace

TEST(GeneratedHouseView, AHouseAwayFromTheOriginIsLitAndFramed)
{
    zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
    ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    Zel::OgreMainWindow* w = shell.window();
    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    Ogre::SceneManager* sm = w->engine()->getOgreSceneManager();
    Ogre::Camera* camera = w->engine()->getOgreCamera();

    // Another house is on screen first: the demo house, framed once.
    const QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House/DemoHouse/DemoHouse.osm");
    ASSERT_TRUE(w->session()->open(demo));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), view3d(w)));
    pressKey(view3d(w), Qt::Key_T);
    pressKey(view3d(w), Qt::Key_P);
    ASSERT_TRUE(w->session()->close());

    // A room of 300 by 200 plan pixels far from the plan's corner, with a
    // door and a window.
    w->planCommands()->manualCreate();
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{1500, 1100}, {1800, 1100}, {1800, 1300}, {1500, 1300}});
    ASSERT_NE(room, nullptr);
    plantest::insertOpening(*plan, Zel::DiagramDoor, {1600, 1290}, {1620, 1299});
    plantest::insertOpening(*plan, Zel::DiagramWindow, {1780, 1150}, {1799, 1170});
    w->planCommands()->generateH();
    const std::string g = room->getName().toStdString() + "_0";
    ASSERT_TRUE(sm->hasEntity(g));
    const Ogre::AxisAlignedBox house = sm->getEntity(g)->getWorldBoundingBox(true);
    ASSERT_GT(house.getMinimum().x, 5.0f) << "the house stands away from the origin";

    // Inside, where generation put the camera: walls, floor and ceiling are lit.
    ASSERT_TRUE(house.contains(camera->getDerivedPosition())) << camera->getDerivedPosition();
    const QImage inside = shown(w, "generated_house_inside");
    const QRect whole = inside.rect();
    EXPECT_GT(meanLuma(inside, whole), 60.0) << "the room is dark inside";
    EXPECT_GT(meanLuma(inside, QRect(0, whole.height() * 3 / 4, whole.width(), whole.height() / 4)), 40.0)
        << "the floor is dark";

    // The top view frames this house, not the one before it.
    pressKey(view3d(w), Qt::Key_T);
    ASSERT_EQ(view3d(w)->cameraMode(), 2);
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    EXPECT_NEAR(eye.x, house.getCenter().x, 0.5f);
    EXPECT_NEAR(eye.z, house.getCenter().z, 0.5f);
    EXPECT_GE(camera->getOrthoWindowWidth(), house.getSize().x);
    const QImage top = shown(w, "generated_house_top");
    const QPoint middle(top.width() / 2, top.height() / 2);
    EXPECT_GT(meanLuma(top, QRect(middle - QPoint(10, 10), QSize(20, 20))), 40.0) << "the floor seen from above is dark";

    // The front view shows the lit outer wall against the background.
    pressKey(view3d(w), Qt::Key_F);
    ASSERT_EQ(view3d(w)->cameraMode(), 1);
    const QImage front = shown(w, "generated_house_front");
    const QRect wall(front.width() / 2 - 10, front.height() / 2 - 10, 20, 20);
    EXPECT_GT(meanLuma(front, wall), 60.0) << "the outer wall is dark in the front view";
    pressKey(view3d(w), Qt::Key_P);

    // The plan is left empty for the other tests.
    zeltest::answerBox([&] { plan->deleteAllItems(); }, QMessageBox::Yes);
    w->planCommands()->generateH();
    EXPECT_FALSE(sm->hasEntity(g));
}

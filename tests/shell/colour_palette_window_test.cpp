// The colour panel and the move tool of the signed-in window as a user
// works with them, with the mouse and the keys of the 3D view on the demo
// house: the sofa clicked, Alt+K, a colour cell of the panel clicked, Alt+K
// again (or the sofa clicked with the move tool, then Alt+S). Afterwards a
// click selects and deselects as before; a recoloured sofa deleted and taken
// back with Ctrl+Z looks as it did, and so after Ctrl+Y and Ctrl+Z again.
#include "PictureCompare.h"
#include "ShellWindowFixture.h"

#include "AxisGizmo.h"
#include "CameraPose.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "Operate.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "Selection.h"
#include "UndoList.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include <QDir>
#include <QMouseEvent>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The sofa along the right wall, the top of its middle seat cushion, and a
// bare spot of the floor between the camera and the sofa.
const std::string kSofa = "20003_2";
const Ogre::Vector3 kSeatTop(2.3f, 0.53f, -0.6f);
const Ogre::Vector3 kBareFloor(1.2f, 0.0f, -0.6f);

class ColourPaletteWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell = &zeltest::ShellWindow::get();
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        w = shell->window();
        view = w->view();
        engine = w->engine();
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("Module/House/DemoHouse/DemoHouse.osm"));
        ASSERT_TRUE(w->session()->open(path));
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), view));
        ASSERT_TRUE(scene()->hasEntity(kSofa));
        // The user clicked into the 3D view: it has the keyboard, and each
        // frame places the gizmo and the colour panel.
        w->activateWindow();
        ASSERT_TRUE(zeltest::waitActive(w));
        view->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }, zeltest::kPatientWaitMs));
        // Standing in the room's middle, looking down at the sofa.
        Ogre::Camera* camera = engine->getOgreCamera();
        if (Ogre::SceneNode* node = camera->getParentSceneNode()) {
            node->setPosition(Ogre::Vector3::ZERO);
            node->setOrientation(Ogre::Quaternion::IDENTITY);
        }
        ZelCore::setCameraPosition(camera, Ogre::Vector3(0.4f, 1.5f, -0.6f));
        ZelCore::lookCameraAt(camera, Ogre::Vector3(2.3f, 0.45f, -0.6f));
        ASSERT_TRUE(frames(3));
        shell->takeLog();
    }

    void TearDown() override
    {
        if (ctl() && ctl()->GetEditorTool() != TOOL_SELECT)
            QTest::keyClick(view, Qt::Key_K, Qt::AltModifier);
    }

    ZelCore::OperateObject* ctl() const { return w->session()->controller(); }
    Ogre::SceneManager* scene() const { return engine->getOgreSceneManager(); }

    // Lets the window draw n more frames.
    bool frames(int n)
    {
        w->frameTimer()->start();
        const quint64 from = view->framesRendered();
        return QTest::qWaitFor([&] { return view->framesRendered() >= from + static_cast<quint64>(n); },
                               zeltest::kPatientWaitMs);
    }

    // Where a point of the world shows in the 3D view.
    QPoint onView(const Ogre::Vector3& world) const
    {
        Ogre::Camera* camera = engine->getOgreCamera();
        const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        return QPoint(static_cast<int>((clip.x * 0.5f + 0.5f) * view->width()),
                      static_cast<int>((0.5f - clip.y * 0.5f) * view->height()));
    }
    // The part of the view a box of the world covers.
    QRect onView(const Ogre::AxisAlignedBox& box) const
    {
        QRect area;
        for (const Ogre::Vector3& corner : box.getAllCorners()) {
            const QPoint at = onView(corner);
            area = area.isNull() ? QRect(at, QSize(1, 1)) : area.united(QRect(at, QSize(1, 1)));
        }
        return area.intersected(view->rect());
    }

    void moveTo(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    // The pointer moved there, and a click.
    void click(const QPoint& at)
    {
        moveTo(at);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view, k, modifiers); }

    // The sofa's seat cushion clicked with the select tool.
    void clickCushion()
    {
        click(onView(kSeatTop));
        ASSERT_EQ(ctl()->getAllSelVector(), std::vector<std::string>{kSofa}) << "the click missed the sofa";
        Ogre::Entity* sofa = ctl()->selection().currentEntity();
        const int part = ctl()->selection().currentSubIndex();
        ASSERT_TRUE(sofa && part >= 0 && static_cast<unsigned>(part) < sofa->getNumSubEntities());
        ASSERT_EQ(sofa->getSubEntity(static_cast<unsigned>(part))->getSubMesh()->getMaterialName(), "20003_cushion");
    }

    // With the colour panel shown: the pointer moved over it until it is on
    // a cell; where that is.
    QPoint pointAtACell()
    {
        QPoint found(-1, -1);
        if (!scene()->hasEntity("colorpanel"))
            return found;
        Ogre::Entity* panel = scene()->getEntity("colorpanel");
        if (!panel->isVisible())
            return found;
        const QRect area = onView(panel->getWorldBoundingBox(true));
        for (int y = area.top(); y <= area.bottom() && found.x() < 0; y += 3)
            for (int x = area.left(); x <= area.right(); x += 3) {
                moveTo(QPoint(x, y));
                if (ctl()->gizmo().colourPanelCell() != -1) {
                    found = QPoint(x, y);
                    break;
                }
            }
        return found;
    }

    // Sofa clicked, Alt+K, a cell clicked, Alt+K with the pointer still on
    // the panel: the cushion wears the cell's colour, the select tool is back.
    void recolourCushion()
    {
        clickCushion();
        key(Qt::Key_K, Qt::AltModifier);
        ASSERT_EQ(ctl()->GetEditorTool(), static_cast<unsigned>(TOOL_COLOURPANEL));
        ASSERT_TRUE(frames(2));
        const QPoint cell = pointAtACell();
        ASSERT_GE(cell.x(), 0) << "the colour panel shows no cell under the pointer";
        const Operate* before = ctl()->undoList().cursorRecord();
        click(cell);
        const Operate* applied = ctl()->undoList().cursorRecord();
        ASSERT_NE(applied, before) << "the cell's click recoloured nothing";
        ASSERT_EQ(applied->kind, OPERATE_COLOURPANEL);
        ASSERT_EQ(applied->name, kSofa);
        key(Qt::Key_K, Qt::AltModifier);
        ASSERT_EQ(ctl()->GetEditorTool(), static_cast<unsigned>(TOOL_SELECT));
    }

    // The view once a few more frames are drawn.
    QImage shown()
    {
        EXPECT_TRUE(frames(4));
        return zeltest::targetPicture(engine->getOgreRenderWindow()).convertToFormat(QImage::Format_RGB32);
    }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
    Zel::EventHandlingOgreWidget* view = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
};

} // namespace

// After the colour panel was put away with the pointer still on it, a click
// on the bare floor deselects the sofa, so Delete deletes nothing; a click
// on the sofa selects it again.
TEST_F(ColourPaletteWindow, AfterThePaletteAClickSelectsAndDeselectsAsBefore)
{
    recolourCushion();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ctl()->gizmo().colourPanelCell(), -1) << "the hidden panel still holds a cell";

    click(onView(kBareFloor));
    EXPECT_TRUE(ctl()->getAllSelVector().empty()) << "the click on the floor did not deselect the sofa";
    key(Qt::Key_Delete);
    EXPECT_TRUE(scene()->hasEntity(kSofa)) << "Delete deleted the sofa the user had deselected";

    click(onView(kSeatTop));
    EXPECT_EQ(ctl()->getAllSelVector(), std::vector<std::string>{kSofa}) << "a click on the sofa does not select it";
    click(onView(kBareFloor));
    EXPECT_TRUE(ctl()->getAllSelVector().empty());
}

// The sofa clicked with the move tool (Q), which takes hold of its gizmo's
// floor plane, then the select tool (Alt+S) with the pointer where it was: a
// click on the bare floor deselects the sofa, a click on it selects it again.
TEST_F(ColourPaletteWindow, AfterTheMoveToolAClickSelectsAndDeselectsAsBefore)
{
    key(Qt::Key_Q);
    ASSERT_EQ(ctl()->GetEditorTool(), static_cast<unsigned>(TOOL_MOVE));
    click(onView(kSeatTop));
    ASSERT_EQ(ctl()->getAllSelVector(), std::vector<std::string>{kSofa});
    key(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(ctl()->GetEditorTool(), static_cast<unsigned>(TOOL_SELECT));

    click(onView(kBareFloor));
    EXPECT_TRUE(ctl()->getAllSelVector().empty()) << "the click on the floor did not deselect the sofa";
    click(onView(kSeatTop));
    EXPECT_EQ(ctl()->getAllSelVector(), std::vector<std::string>{kSofa}) << "a click on the sofa does not select it";

    // Back with the move tool, a click on the floor deselects there too.
    key(Qt::Key_Q);
    click(onView(kBareFloor));
    EXPECT_TRUE(ctl()->getAllSelVector().empty());
    key(Qt::Key_S, Qt::AltModifier);
}

// The recoloured sofa deleted and brought back with Ctrl+Z looks as it did
// before the deletion, its new colour included; so does it after Ctrl+Y and
// Ctrl+Z again, and nothing is missing from its look.
TEST_F(ColourPaletteWindow, ARecolouredSofaDeletedAndTakenBackLooksAsItDid)
{
    click(onView(kBareFloor));
    Ogre::Entity* sofa = scene()->getEntity(kSofa);
    const QRect area = onView(sofa->getWorldBoundingBox(true));
    ASSERT_GT(area.width() * area.height(), 2000) << "the sofa is hardly in view";
    const QImage plain = shown().copy(area);

    recolourCushion();
    ASSERT_FALSE(HasFatalFailure());
    click(onView(kBareFloor));
    ASSERT_TRUE(ctl()->getAllSelVector().empty());
    const QImage recoloured = shown().copy(area);
    ASSERT_GT(zeltest::meanDifference(plain, recoloured), 3.0) << "the cushion did not change its colour";

    const QString gallery = QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/");
    QDir().mkpath(gallery);
    recoloured.save(gallery + QStringLiteral("recoloured_sofa.png"));
    shell->takeLog();

    click(onView(kSeatTop));
    ASSERT_EQ(ctl()->getAllSelVector(), std::vector<std::string>{kSofa});
    key(Qt::Key_Delete);
    ASSERT_FALSE(scene()->hasEntity(kSofa));
    const QImage deleted = shown().copy(area);
    ASSERT_GT(zeltest::meanDifference(recoloured, deleted), 10.0) << "the deleted sofa still shows";

    struct Step {
        const char* keys;
        Qt::Key key;
        bool sofaThere;
    };
    const Step steps[] = {{"Ctrl+Z", Qt::Key_Z, true}, {"Ctrl+Y", Qt::Key_Y, false}, {"Ctrl+Z again", Qt::Key_Z, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        key(step.key, Qt::ControlModifier);
        ASSERT_EQ(scene()->hasEntity(kSofa), step.sofaThere);
        const QImage now = shown().copy(area);
        if (step.sofaThere) {
            now.save(gallery + QStringLiteral("recoloured_sofa_taken_back.png"));
            EXPECT_LT(zeltest::meanDifference(recoloured, now), 1.5) << "the sofa came back with another look";
        } else {
            EXPECT_LT(zeltest::meanDifference(deleted, now), 1.5) << "the sofa did not leave again";
        }
    }
    const QStringList missing = shell->takeLog().filter(QStringLiteral("Cannot locate resource"));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

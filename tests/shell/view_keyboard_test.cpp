// The keyboard of the 3D view in the signed-in window, as a user meets it:
// after a message box the view has the keyboard again and W walks, and a
// key pressed with Control runs its own command only.
#include "AnswerBox.h"
#include "ShellWindowFixture.h"

#include "CameraPose.h"
#include "OgreEditorSystem.h"

#include <OgreCamera.h>

#include <QMessageBox>
#include <QTest>

#include <functional>

namespace {

Zel::EventHandlingOgreWidget* view3d(Zel::OgreMainWindow* w)
{
    return w->view();
}

// Runs the event loop (and with it the frames) until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    return QTest::qWaitFor(done, timeoutMs);
}

class ViewKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
        ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
        w = shell.window();
        view = view3d(w);
        ASSERT_NE(view, nullptr);
        camera = ZelCore::OgreEditorSystem::getSingleton().getOgreCamera();
        // The user clicked into the 3D view: its window is active, it has the keyboard.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        view->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([this] { return view->hasFocus(); }));
    }

    // Holds W until the camera has moved (or the time is up); how far it went.
    float walkWithW()
    {
        const Ogre::Vector3 start = ZelCore::cameraPosition(camera);
        QTest::keyPress(view, Qt::Key_W);
        waitFor([&] { return ZelCore::cameraPosition(camera).distance(start) > 0.01f; }, 3000);
        QTest::keyRelease(view, Qt::Key_W);
        return ZelCore::cameraPosition(camera).distance(start);
    }

    Zel::OgreMainWindow* w = nullptr;
    Zel::EventHandlingOgreWidget* view = nullptr;
    Ogre::Camera* camera = nullptr;
};

} // namespace

// "Viewpoint recorded" and "start recording" are boxes over the 3D view:
// once the user has closed one, W walks again without a click.
TEST_F(ViewKeyboardTest, AfterAMessageBoxTheViewHasTheKeyboardAgain)
{
    ASSERT_GT(walkWithW(), 0.01f) << "W does not walk even before any box";
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_B}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        const zeltest::Seen seen = zeltest::answerBox([&] { QTest::keyClick(view, key); }, QMessageBox::Ok);
        ASSERT_TRUE(seen.found) << "no box came";
        EXPECT_TRUE(waitFor([this] { return view->hasFocus(); })) << "the 3D view lost the keyboard";
        EXPECT_GT(walkWithW(), 0.01f) << "W does nothing after the box";
    }
    // The track recording that B started ends with B.
    if (view->m_recording)
        zeltest::answerBox([&] { QTest::keyClick(view, Qt::Key_B); }, QMessageBox::Ok);
}

// Control+T takes the screenshot its menu entry names; it does not also
// switch to the top view, whichever key is let go first.
TEST_F(ViewKeyboardTest, ControlTTakesAScreenshotAndKeepsTheView)
{
    int asked = 0;
    w->saveFileDialog = [&](QWidget*, const QString&, const QString&, const QString&) {
        ++asked;
        return QString();   // the user cancels the save dialog
    };
    for (bool controlFirst : {false, true}) {
        SCOPED_TRACE(controlFirst ? "Control let go first" : "T let go first");
        view->switchView(0);
        QTest::keyPress(view, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(view, Qt::Key_T, Qt::ControlModifier);
        if (controlFirst) {
            QTest::keyRelease(view, Qt::Key_Control, Qt::NoModifier);
            QTest::keyRelease(view, Qt::Key_T, Qt::NoModifier);
        } else {
            QTest::keyRelease(view, Qt::Key_T, Qt::ControlModifier);
            QTest::keyRelease(view, Qt::Key_Control, Qt::NoModifier);
        }
        EXPECT_TRUE(w->screenshotPending()) << "no screenshot asked for";
        // The screenshot is taken after the next frame; by then a view
        // switch the keys had asked for would have happened too.
        EXPECT_TRUE(waitFor([this] { return !w->screenshotPending(); }));
        EXPECT_EQ(view->m_currentView, 0) << "the top view came up";
    }
    EXPECT_EQ(asked, 2) << "each screenshot asks where to save it";
    w->saveFileDialog = Zel::runSaveFileDialog;
}

// The keyboard of the 3D view in the signed-in window, as a user meets it:
// after a message box the view has the keyboard again and W walks (over the
// plan editor, Ctrl+Q works again), and a key pressed with Control runs its
// own command only.
#include "AnswerBox.h"
#include "DisplayKeyboard.h"
#include "ShellWindowFixture.h"

#include "CameraPose.h"
#include "EditCommands.h"
#include "PlanDesignCommands.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "QImageButtonP.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ViewHost.h"
#include "PatientWait.h"

#include <OgreCamera.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsView>
#include <QProcess>
#include <QSignalSpy>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include <functional>

namespace {

Zel::EventHandlingOgreWidget* view3d(Zel::OgreMainWindow* w)
{
    return w->view();
}

// Runs the event loop (and with it the frames) until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs = zeltest::kPatientWaitMs)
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
        ASSERT_TRUE(zeltest::waitActive(w));
        view->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([this] { return view->hasFocus(); }));
    }

    // Holds a key until the camera has moved (or the time is up); how it moved.
    Ogre::Vector3 walkWith(Qt::Key key)
    {
        const Ogre::Vector3 start = ZelCore::cameraPosition(camera);
        QTest::keyPress(view, key);
        waitFor([&] { return ZelCore::cameraPosition(camera).distance(start) > 0.01f; }, zeltest::kPatientWaitMs);
        QTest::keyRelease(view, key);
        return ZelCore::cameraPosition(camera) - start;
    }
    float walkWithW() { return walkWith(Qt::Key_W).length(); }
    // Holds W where a key of the keyboard goes: to the widget that has the
    // keyboard, nowhere while none has it. How far the camera moved.
    float walkWhereTheKeyboardIs()
    {
        QWidget* holder = QApplication::focusWidget();
        if (!holder)
            return 0.0f;
        const Ogre::Vector3 start = ZelCore::cameraPosition(camera);
        QTest::keyPress(holder, Qt::Key_W);
        waitFor([&] { return ZelCore::cameraPosition(camera).distance(start) > 0.01f; }, zeltest::kPatientWaitMs);
        QTest::keyRelease(holder, Qt::Key_W);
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
        EXPECT_TRUE(waitFor([this] { return zeltest::displayKeyboardIsIn(w->winId()); }))
            << "the display sends the keys to another window";
        EXPECT_GT(walkWithW(), 0.01f) << "W does nothing after the box";
    }
    // The track recording that B started ends with B.
    if (view->isRecordingTrack())
        zeltest::answerBox([&] { QTest::keyClick(view, Qt::Key_B); }, QMessageBox::Ok);
}

// The open dialog closed as the user closes it, with Escape pressed on the
// display's keyboard: the display then sends the keys on to the window the
// dialog came from, and W walks without a click into the view.
TEST_F(ViewKeyboardTest, AfterTheOpenDialogIsClosedWithEscapeTheWalkKeysWorkWithoutAClick)
{
    ASSERT_TRUE(zeltest::displayKeyboardIsIn(w->winId())) << "the window does not have the keyboard to begin with";
    bool pressed = false;
    QStringList dialogs;
    zeltest::answerModals([&] { QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier); },
                          [&](QWidget* modal) {
                              if (pressed)
                                  return;
                              dialogs << QString::fromLatin1(modal->metaObject()->className());
                              ASSERT_TRUE(waitFor([&] { return zeltest::displayKeyboardIsIn(modal->winId()); }))
                                  << "the dialog never had the display's keyboard";
                              pressed = true;
                              ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                                          {QStringLiteral("key"), QStringLiteral("Escape")}),
                                        0)
                                  << "xdotool is missing";
                          });
    ASSERT_EQ(dialogs, QStringList{QStringLiteral("QFileDialog")});
    EXPECT_TRUE(waitFor([this] { return zeltest::displayKeyboardIsIn(w->winId()); }))
        << "the display sends the keys to another window";
    EXPECT_TRUE(waitFor([this] { return view->hasFocus(); })) << "the 3D view did not get the keyboard back";
    EXPECT_GT(walkWhereTheKeyboardIs(), 0.01f) << "W does nothing after the dialog";
}

// Ctrl+O, a house chosen in the open dialog: once it has loaded, the walk
// keys move through it without a click into the view.
TEST_F(ViewKeyboardTest, AfterAHouseIsOpenedWithCtrlOTheWalkKeysWorkWithoutAClick)
{
    const QString house =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Module/House/DemoHouse/DemoHouse.osm"));
    ASSERT_TRUE(QFileInfo::exists(house)) << "the demo library is missing";
    QSignalSpy loaded(w->session(), &Zel::SceneSession::sceneLoaded);
    QStringList dialogs;
    zeltest::answerModals([&] { QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier); },
                          [&](QWidget* modal) {
                              dialogs << QString::fromLatin1(modal->metaObject()->className());
                              if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                                  dialog->selectFile(house);
                                  QMetaObject::invokeMethod(dialog, "accept");
                              } else {
                                  modal->close();
                              }
                          });
    ASSERT_EQ(dialogs, QStringList{QStringLiteral("QFileDialog")});
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000)) << "the house did not load";
    ASSERT_TRUE(waitFor([this] { return !w->session()->isLoading(); }, 30000));
    EXPECT_TRUE(waitFor([this] { return view->hasFocus(); })) << "the 3D view did not get the keyboard back";
    EXPECT_TRUE(waitFor([this] { return zeltest::displayKeyboardIsIn(w->winId()); }))
        << "the display sends the keys to another window";
    EXPECT_GT(walkWhereTheKeyboardIs(), 0.01f) << "W does nothing after the house opened";
}

// With the plan editor on screen, a page window that goes and the message
// box after it, closed with Return on the display's keyboard (a house saved
// over the plan): the keys go to the plan again without a click, and
// Ctrl+Q pressed there asks the quit question as 文件 → 退出程序 does.
TEST_F(ViewKeyboardTest, OverThePlanEditorTheKeysWorkAfterAMessageBox)
{
    w->planCommands()->manualCreate();
    QWidget* plan = w->ui().planView;
    ASSERT_TRUE(plan->isVisible());
    plan->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&] { return plan->hasFocus() && zeltest::displayKeyboardIsIn(w->winId()); }))
        << "the plan does not have the keyboard to begin with";

    auto pressOnTheDisplay = [](const char* keys) {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
    };
    // A window of its own over the plan, as the page that names a house is:
    // it has the keyboard, it goes, and the box that says the house was
    // saved comes.
    QDialog page(w);
    page.setWindowTitle(QString::fromUtf8("保存户型"));
    page.show();
    page.activateWindow();
    ASSERT_TRUE(waitFor([&] { return zeltest::displayKeyboardIsIn(page.winId()); }))
        << "the page never had the display's keyboard";
    bool pressed = false;
    zeltest::answerModals([&] {
                              page.hide();
                              w->commandHost().showMessage(QString::fromUtf8("成功保存当前场景!"), 0);
                          },
                          [&](QWidget* modal) {
                              if (pressed)
                                  return;
                              ASSERT_TRUE(waitFor([&] { return zeltest::displayKeyboardIsIn(modal->winId()); }))
                                  << "the box never had the display's keyboard";
                              pressed = true;
                              ASSERT_EQ(pressOnTheDisplay("Return"), 0) << "xdotool is missing";
                          });
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(waitFor([this] { return zeltest::displayKeyboardIsIn(w->winId()); }))
        << "the display sends the keys to another window";
    EXPECT_TRUE(waitFor([&] { return plan->hasFocus(); })) << "the plan did not get the keyboard back";

    QStringList asked;
    zeltest::answerModals(
        [&] {
            EXPECT_EQ(pressOnTheDisplay("ctrl+q"), 0);
            waitFor([&] { return !asked.isEmpty(); });
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box)
                asked << box->text();
            if (box && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else
                modal->close();
        });
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("确定要退出当前场景么?")}) << "Ctrl+Q over the plan did nothing";
    EXPECT_NE(w->engine(), nullptr) << "the program stays after 否";
}

// Whatever dialog the user closes, the keys go to the 3D view again without
// a click into it: the open dialog of Ctrl+O cancelled, the screenshot's
// save dialog of Ctrl+T cancelled.
TEST_F(ViewKeyboardTest, AfterADialogClosesTheWalkKeysWorkWithoutAClick)
{
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"Ctrl+O, the open dialog cancelled",
         [&] { QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier); }},
        {"Ctrl+T, the screenshot's save dialog cancelled",
         [&] {
             QTest::keyPress(view, Qt::Key_Control, Qt::ControlModifier);
             QTest::keyPress(view, Qt::Key_T, Qt::ControlModifier);
             QTest::keyRelease(view, Qt::Key_T, Qt::ControlModifier);
             QTest::keyRelease(view, Qt::Key_Control, Qt::NoModifier);
             waitFor([this] { return !w->screenshots()->screenshotPending(); }, zeltest::kPatientWaitMs);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->switchView(0);
        ASSERT_GT(walkWhereTheKeyboardIs(), 0.01f) << "W does not walk even before the dialog";
        QStringList dialogs;
        zeltest::answerModals(c.open, [&](QWidget* modal) {
            dialogs << QString::fromLatin1(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        ASSERT_EQ(dialogs, QStringList{QStringLiteral("QFileDialog")});
        EXPECT_TRUE(waitFor([this] { return view->hasFocus(); })) << "the 3D view did not get the keyboard back";
        // Qt may believe the view has the keyboard while the display, with
        // no window manager to activate the window again, sends the keys
        // elsewhere: the user's keys then do nothing.
        EXPECT_TRUE(waitFor([this] { return zeltest::displayKeyboardIsIn(w->winId()); }))
            << "the display sends the keys to another window";
        EXPECT_GT(walkWhereTheKeyboardIs(), 0.01f) << "W does nothing after the dialog";
    }
}

// Control+T takes the screenshot its menu entry names; it does not also
// switch to the top view, whichever key is let go first.
TEST_F(ViewKeyboardTest, ControlTTakesAScreenshotAndKeepsTheView)
{
    int asked = 0;
    w->screenshots()->setSaveFileDialog([&](QWidget*, const QString&, const QString&, const QString&) {
        ++asked;
        return QString();   // the user cancels the save dialog
    });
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
        EXPECT_TRUE(w->screenshots()->screenshotPending()) << "no screenshot asked for";
        // The screenshot is taken after the next frame; by then a view
        // switch the keys had asked for would have happened too.
        EXPECT_TRUE(waitFor([this] { return !w->screenshots()->screenshotPending(); }));
        EXPECT_EQ(view->cameraMode(), 0) << "the top view came up";
    }
    EXPECT_EQ(asked, 2) << "each screenshot asks where to save it";
    w->screenshots()->setSaveFileDialog(Zel::runSaveFileDialog);
}

// The arrow keys walk and turn as W, S, A and D do: each moves the camera
// the way its letter does from the same place and heading.
TEST_F(ViewKeyboardTest, ArrowKeysWalkAsTheLettersDo)
{
    view->switchView(0);
    const struct {
        Qt::Key arrow;
        Qt::Key letter;
    } pairs[] = {{Qt::Key_Up, Qt::Key_W}, {Qt::Key_Down, Qt::Key_S}, {Qt::Key_Left, Qt::Key_A},
                 {Qt::Key_Right, Qt::Key_D}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(QKeySequence(pair.arrow).toString().toStdString());
        const Ogre::Vector3 byLetter = walkWith(pair.letter);
        ASSERT_GT(byLetter.length(), 0.01f) << "the letter does not walk";
        const Ogre::Vector3 byArrow = walkWith(pair.arrow);
        ASSERT_GT(byArrow.length(), 0.01f) << "the arrow does not walk";
        EXPECT_GT(byArrow.normalisedCopy().dotProduct(byLetter.normalisedCopy()), 0.95f)
            << "the arrow walks another way than its letter";
    }
}

namespace {

// What a key press opened as a modal window (its class name; empty for
// none). The window is closed at once; a modal window opens inside the
// key's own handling, so when the press returns without one, none came.
QString modalOpenedBy(const std::function<void()>& press)
{
    QString opened;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    poll.start();
    press();
    return opened;
}

} // namespace

// The menu's keys work wherever the keyboard is in the main window, not
// only in the 3D view: after a menu was opened and left with Escape (the
// menu bar holds the keyboard), and in another control of the window.
TEST_F(ViewKeyboardTest, MenuKeysWorkWhereverTheKeyboardIsInTheWindow)
{
    ZelCore::OperateObject* ctl = w->session()->controller();
    ASSERT_NE(ctl, nullptr);
    // A control other than the view holds the keyboard (as a panel's list
    // does once the user clicked into it).
    QListWidget list(w->centralWidget());
    list.addItem(QStringLiteral("客厅"));
    list.show();
    QWidget* other = &list;
    int openAsked = 0;
    w->sceneFiles()->openFileDialog = [&](QWidget*, const QString&, const QString&, const QString&, QString*) {
        ++openAsked;
        return QString();   // the user cancels
    };
    const std::function<void()> places[] = {
        [&] {
            // 文件 opened with the mouse, closed with Escape.
            QMenu* file = w->menu(QStringLiteral("fileMenu"));
            w->menuBar()->setActiveAction(file->menuAction());
            ASSERT_TRUE(waitFor([file] { return file->isVisible(); }));
            QTest::keyClick(file, Qt::Key_Escape);
            ASSERT_TRUE(waitFor([file] { return !file->isVisible(); }));
        },
        [&] {
            other->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(waitFor([&] { return other->hasFocus(); }));
        },
    };
    for (std::size_t i = 0; i < std::size(places); ++i) {
        SCOPED_TRACE(i == 0 ? "after a menu and Escape" : "in a list of the window");
        w->editCommands()->setToolSelect();
        places[i]();
        QWidget* holder = QApplication::focusWidget();
        ASSERT_NE(holder, view) << "the 3D view has the keyboard: nothing is tried";
        QTest::keyClick(holder, Qt::Key_Y, Qt::AltModifier);
        EXPECT_EQ(ctl->GetEditorTool(), TOOL_MOVE) << "Alt+Y did not choose the move tool";

        places[i]();
        const int before = openAsked;
        const QString modal = modalOpenedBy([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_O,
                                                                  Qt::ControlModifier); });
        EXPECT_EQ(openAsked, before + 1) << "Ctrl+O did not ask for a file";
        EXPECT_TRUE(modal.isEmpty()) << modal.toStdString() << " opened instead";
        if (i == 0)
            EXPECT_FALSE(w->menuBar()->hasFocus()) << "the menu bar keeps the keyboard after the command";
    }
    w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;
    w->editCommands()->setToolSelect();
}

// In the 3D view a key of the table is the view's: Alt+S chooses the select
// tool there, and the 设置(&S) menu does not open.
TEST_F(ViewKeyboardTest, TheViewKeepsItsKeysFromTheMenuBar)
{
    ZelCore::OperateObject* ctl = w->session()->controller();
    ASSERT_NE(ctl, nullptr);
    w->editCommands()->setToolMove();
    ASSERT_EQ(ctl->GetEditorTool(), TOOL_MOVE);
    QTest::keyClick(view, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(ctl->GetEditorTool(), TOOL_SELECT);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// A text field keeps its own keys: Ctrl+A selects its text and Ctrl+C
// copies it; neither runs the window's 另存文件 (Ctrl+A) or anything else.
TEST_F(ViewKeyboardTest, ATextFieldKeepsItsOwnKeys)
{
    QLineEdit field(w->centralWidget());
    field.setText(QStringLiteral("客厅 3"));
    field.show();
    field.setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&] { return field.hasFocus(); }));
    QApplication::clipboard()->clear();
    const QString modal = modalOpenedBy([&] {
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    });
    EXPECT_TRUE(modal.isEmpty()) << modal.toStdString() << " opened";
    EXPECT_EQ(field.selectedText(), field.text());
    EXPECT_EQ(QApplication::clipboard()->text(), field.text());
}

// Every key of the table that belongs to a menu command is the key the
// menu's entry names, and the window gives it to that command outside the
// view unless the menu bar uses it to open a menu.
TEST_F(ViewKeyboardTest, TheKeyTableAgreesWithTheMenus)
{
    for (const Zel::KeyRow& row : Zel::commandKeys()) {
        if (!row.action)
            continue;
        SCOPED_TRACE(row.action);
        QAction* action = w->action(QString::fromLatin1(row.action));
        ASSERT_NE(action, nullptr) << "the table names an action the window does not have";
        QString key = Zel::keySequenceOf(row).toString(QKeySequence::PortableText);
        key.replace(QStringLiteral("Return"), QStringLiteral("Enter"));
        EXPECT_TRUE(action->text().contains(key))
            << action->text().toStdString() << " does not name " << key.toStdString();
    }
}

// The window runs each command the 3D view hands to its host: it reaches the
// command object (or the window's own part) that the menu's entry reaches.
TEST_F(ViewKeyboardTest, TheWindowRunsEachCommandTheViewHandsOn)
{
    using K = Zel::KeyCommand;
    ZelCore::OperateObject* ctl = w->session()->controller();
    ASSERT_NE(ctl, nullptr);
    Zel::ViewHost& host = view->host();
    int openAsked = 0;
    w->sceneFiles()->openFileDialog = [&](QWidget*, const QString&, const QString&, const QString&, QString*) {
        ++openAsked;
        return QString();   // the user cancels
    };
    w->screenshots()->setSaveFileDialog(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    const auto tool = [ctl] { return ctl->GetEditorTool(); };
    const auto page = [this] { return w->editCommands()->state().propertyPage; };
    const auto shown = [this](Zel::ShellPanel which) {
        QWidget* panel = w->panel(which);
        return panel && panel->isVisible();
    };
    const auto hide = [this](Zel::ShellPanel which) {
        if (QWidget* panel = w->panel(which))
            panel->hide();
    };
    const auto toolButtonsShown = [this] {
        for (QWidget* button : w->ui().toolButtons)
            if (!button->isHidden())
                return true;
        return false;
    };
    QWidget* stats = w->ui().statsPanel;
    ASSERT_NE(stats, nullptr);
    bool statsHidden = false, collision = false, superFull = false;
    const struct {
        K command;
        std::function<void()> before;
        std::function<bool()> reached;
        const char* what;
    } rows[] = {
        {K::ToolMove, [&] { w->editCommands()->setToolSelect(); }, [&] { return tool() == TOOL_MOVE; }, "move tool"},
        {K::ToolRotate, [&] { w->editCommands()->setToolSelect(); }, [&] { return tool() == TOOL_ROTATE; },
         "rotate tool"},
        {K::ToolSelect, [&] { w->editCommands()->setToolMove(); }, [&] { return tool() == TOOL_SELECT; },
         "select tool"},
        {K::MaterialProperties, [&] { w->editCommands()->setToolSelect(); },
         [&] { return tool() == TOOL_MATERIAL && page() == Zel::PropertyPage::Object; }, "material pick"},
        {K::ToolPanel, [&] { w->editCommands()->setToolSelect(); }, [&] { return tool() == TOOL_COLOURPANEL; },
         "colour panel"},
        {K::GlobalSettings, [&] { w->editCommands()->setToolSelect(); },
         [&] { return page() == Zel::PropertyPage::Scene && shown(Zel::ShellPanel::Properties); }, "scene page"},
        {K::CameraProperties, [&] { w->editCommands()->setToolSelect(); },
         [&] { return page() == Zel::PropertyPage::Camera && shown(Zel::ShellPanel::Properties); }, "camera page"},
        {K::LightManager, [&] { hide(Zel::ShellPanel::LightList); },
         [&] { return shown(Zel::ShellPanel::LightList); }, "light list"},
        {K::ToggleWebViewer, [&] { hide(Zel::ShellPanel::WebProducts); },
         [&] { return shown(Zel::ShellPanel::WebProducts); }, "web viewer"},
        {K::Collision, [&] { collision = view->collision(); }, [&] { return view->collision() != collision; },
         "collision"},
        {K::OpenScene, [&] { openAsked = 0; }, [&] { return openAsked == 1; }, "open dialog"},
        {K::Screenshot, [] {}, [&] { return w->screenshots()->screenshotPending(); }, "screenshot"},
        {K::ShowToolWindows, [] {}, [&] { return toolButtonsShown(); }, "tool windows shown"},
        {K::HideToolWindows, [] {}, [&] { return !toolButtonsShown(); }, "tool windows hidden"},
        {K::ToggleToolPanel, [&] { statsHidden = stats->isHidden(); },
         [&] { return stats->isHidden() != statsHidden; }, "tool panel"},
        {K::ToggleSuperFullScreen, [&] { superFull = w->screenModes().superFullScreen(); },
         [&] { return w->screenModes().superFullScreen() != superFull; }, "super full screen"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.before();
        ASSERT_FALSE(row.reached()) << "already so before the command";
        host.runCommand(row.command);
        EXPECT_TRUE(row.reached());
    }
    // Back as it was: the screenshot taken (and its save cancelled), super
    // full screen left, the tool panel, collision, the tool and the panels.
    EXPECT_TRUE(waitFor([this] { return !w->screenshots()->screenshotPending(); }));
    host.runCommand(K::ToggleSuperFullScreen);
    host.runCommand(K::ToggleToolPanel);
    host.runCommand(K::Collision);
    w->editCommands()->setToolSelect();
    hide(Zel::ShellPanel::WebProducts);
    hide(Zel::ShellPanel::LightList);
    hide(Zel::ShellPanel::Properties);
    w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;
    w->screenshots()->setSaveFileDialog(Zel::runSaveFileDialog);
}

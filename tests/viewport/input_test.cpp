// Keys and modifier sets of the 3D view against the command each triggers,
// sent through the widget as Qt events. A command row matches only its exact
// modifier set; anything else falls through to the plain key.
#include "ViewFixture.h"

#include "PFXSSAO.h"

#include <OgreSceneNode.h>

using zeltest::DemoView;

namespace {

struct KeyRow {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool onRelease;           // the row acts when the key is released
    std::vector<std::string> expected;   // commands, in order; empty for none
};

std::string describe(const KeyRow& row)
{
    return QKeySequence(row.key | static_cast<int>(row.modifiers)).toString().toStdString()
        + (row.onRelease ? " (release)" : " (press)");
}

} // namespace

TEST_F(DemoView, KeyTableTriggersExactlyItsCommand)
{
    openDemoHouse();
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                                shift = Qt::ShiftModifier;
    const std::vector<KeyRow> table = {
        {Qt::Key_O, ctrl, false, {"openScene"}},
        {Qt::Key_F4, ctrl, false, {"closeScene"}},
        {Qt::Key_I, ctrl, false, {"saveSkin"}},
        {Qt::Key_S, ctrl, false, {"saveScene"}},
        {Qt::Key_A, ctrl, false, {"saveAsScene"}},
        {Qt::Key_Q, ctrl, false, {"quit"}},
        {Qt::Key_S, alt, false, {"setToolSelect"}},
        {Qt::Key_Y, alt, false, {"setToolMove"}},
        {Qt::Key_R, alt, false, {"setToolRotate"}},
        {Qt::Key_K, ctrl, false, {"enableCollision"}},
        {Qt::Key_M, alt, false, {"setToolSelMaterial"}},
        {Qt::Key_M, ctrl, false, {"setProperties"}},
        {Qt::Key_I, alt, false, {"setLightProperties"}},
        {Qt::Key_K, alt, false, {"setToolPanel"}},
        {Qt::Key_G, alt, false, {"addLight"}},
        {Qt::Key_J, alt, false, {"setCameraProperties"}},
        {Qt::Key_D, ctrl, false, {"saveAsModel"}},
        {Qt::Key_E, ctrl, false, {"saveSingleEffect"}},
        // Plain keys of the press switch (any modifiers).
        {Qt::Key_E, none, false, {"setToolRotate"}},
        {Qt::Key_Q, none, false, {"setToolMove"}},
        {Qt::Key_M, none, false, {"hideToolWindows"}},
        {Qt::Key_X, none, false, {"toggleToolPanel"}},
        // Exact modifier sets: with Shift added no command row matches and
        // the key acts as the plain key (E rotates, Q moves, S nothing).
        {Qt::Key_S, ctrl | shift, false, {}},
        {Qt::Key_O, ctrl | shift, false, {}},
        {Qt::Key_E, ctrl | shift, false, {"setToolRotate"}},
        {Qt::Key_Q, ctrl | alt, false, {"setToolMove"}},
        {Qt::Key_S, alt | shift, false, {}},
        {Qt::Key_M, alt | ctrl, false, {"hideToolWindows"}},
        // Release rows.
        {Qt::Key_T, ctrl, true, {"readyPrintScreen"}},
        {Qt::Key_F3, none, true, {"toggleWebViewer"}},
        {Qt::Key_F5, none, true, {"transWorld"}},
        {Qt::Key_Escape, none, true, {}},   // not in super full screen
    };
    for (const KeyRow& row : table) {
        commands.calls.clear();
        widget->forgetHeldKeys();
        if (row.onRelease) {
            QTest::keyPress(widget.get(), static_cast<Qt::Key>(row.key), row.modifiers);
            commands.calls.clear();
            QTest::keyRelease(widget.get(), static_cast<Qt::Key>(row.key), row.modifiers);
        } else {
            QTest::keyPress(widget.get(), static_cast<Qt::Key>(row.key), row.modifiers);
        }
        EXPECT_EQ(commands.calls, row.expected) << describe(row);
        if (!row.onRelease) {
            // A key that ran a command row is not held for the camera.
            const bool commandRow = !row.expected.empty() && (row.modifiers == ctrl || row.modifiers == alt);
            EXPECT_EQ(widget->input().keys.value(row.key, 0), commandRow ? 0 : 1) << describe(row);
            QTest::keyRelease(widget.get(), static_cast<Qt::Key>(row.key), row.modifiers);
        }
    }
}

// Control only + Return deletes every viewpoint; Return with any other
// modifiers records one.
TEST_F(DemoView, ReturnRecordsAndControlReturnDeletesViewpoints)
{
    openDemoHouse();
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                     Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)})
        QTest::keyPress(widget.get(), Qt::Key_Return, m);
    EXPECT_EQ(widget->viewpointCount(), 3);
    QTest::keyPress(widget.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(widget->viewpointCount(), 0);
    ASSERT_FALSE(commands.infos.empty());
    EXPECT_EQ(commands.infos.back(), QString::fromUtf8("已经删除所有录制视点"));
    for (const ZelCore::ZelCamera* record : engine->getSceneLoader()->records().cameras)
        EXPECT_NE(std::string(record->name), "CameraViewPoint");
}

// Held keys and buttons go into the key table the camera modes read.
TEST_F(DemoView, KeyTableRecordsHeldKeysAndButtons)
{
    openDemoHouse();
    QTest::keyPress(widget.get(), Qt::Key_W);
    EXPECT_EQ(widget->input().keys.value(Qt::Key_W), 1);
    QTest::keyRelease(widget.get(), Qt::Key_W);
    EXPECT_EQ(widget->input().keys.value(Qt::Key_W), 0);
    QTest::mousePress(widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(widget->input().keys.value(Qt::RightButton), 1);
    QTest::mouseRelease(widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(widget->input().keys.value(Qt::RightButton), 0);

    // While busy every handler returns at once.
    widget->setBusy(true);
    QTest::keyPress(widget.get(), Qt::Key_W);
    QTest::keyPress(widget.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(widget->input().keys.value(Qt::Key_W), 0);
    EXPECT_TRUE(commands.calls.empty());
    // ... except F1, which still reaches the main window.
    QTest::keyRelease(widget.get(), Qt::Key_F1);
    EXPECT_EQ(commands.calls, std::vector<std::string>{"toggleIndoorPlay"});
    widget->setBusy(false);
}

TEST_F(DemoView, WheelAddsToTheRunningTotal)
{
    openDemoHouse();
    QWheelEvent wheel(QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.get(), &wheel);
    QApplication::sendEvent(widget.get(), &wheel);
    EXPECT_EQ(widget->input().wheel, 240);
}

TEST_F(DemoView, PlainKeysActOnTheView)
{
    openDemoHouse();
    // J switches the ambient occlusion, which starts off.
    ASSERT_NE(widget->ssao(), nullptr);
    ASSERT_NE(widget->ssao()->compositor(), nullptr);
    EXPECT_FALSE(widget->ssao()->isEnabled());
    pressAndRelease(Qt::Key_J);
    EXPECT_TRUE(widget->ssao()->isEnabled());
    pressAndRelease(Qt::Key_J);
    EXPECT_FALSE(widget->ssao()->isEnabled());

    // R cycles the polygon mode.
    EXPECT_EQ(camera()->getPolygonMode(), Ogre::PM_SOLID);
    pressAndRelease(Qt::Key_R);
    EXPECT_EQ(camera()->getPolygonMode(), Ogre::PM_WIREFRAME);
    pressAndRelease(Qt::Key_R);
    EXPECT_EQ(camera()->getPolygonMode(), Ogre::PM_POINTS);
    pressAndRelease(Qt::Key_R);
    EXPECT_EQ(camera()->getPolygonMode(), Ogre::PM_SOLID);

    // Control switches multi-selection on while held and off on release.
    ZelCore::OperateObject* controller = session->controller();
    QTest::keyPress(widget.get(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(controller->selection().multiSelect());
    QTest::keyRelease(widget.get(), Qt::Key_Control);
    EXPECT_FALSE(controller->selection().multiSelect());

    // Space locks and releases the object, with the matching cursor.
    pressAndRelease(Qt::Key_Space);
    EXPECT_TRUE(controller->getIsLockObject());
    EXPECT_EQ(widget->cursor().shape(), Qt::ClosedHandCursor);
    pressAndRelease(Qt::Key_Space);
    EXPECT_FALSE(controller->getIsLockObject());
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);

    // C drops the selection.
    Ogre::Entity* product = engine->getOgreSceneManager()->getEntity("20001_2");
    controller->selection().setCurrentEntity(product);
    controller->selection().setCurrentNode(product->getParentSceneNode());
    controller->setEditorAxis(AXIS_X);
    pressAndRelease(Qt::Key_C);
    EXPECT_EQ(controller->selection().currentEntity(), nullptr);
    EXPECT_EQ(controller->selection().currentNode(), nullptr);
    EXPECT_EQ(controller->getEditorAxis(), AXIS_NONE);
}

TEST_F(DemoView, FocusLossRemembersAndReleasesLockAndMultiSelection)
{
    openDemoHouse();
    ZelCore::OperateObject* controller = session->controller();
    widget->setLockObject(true);
    controller->selection().setMultiSelect(true);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(widget.get(), &out);
    EXPECT_TRUE(commands.rememberedLock());
    EXPECT_TRUE(commands.rememberedMultiSelect());
    EXPECT_FALSE(controller->getIsLockObject());
    EXPECT_FALSE(controller->selection().multiSelect());
}

// Right button ends a material paint mode.
TEST_F(DemoView, RightButtonEndsPaintMode)
{
    openDemoHouse();
    commands.setPaintMode(Zel::PaintMode::Paste);
    QTest::mousePress(widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseRelease(widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(commands.paintMode(), Zel::PaintMode::None);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Delete removes the selection from the scene, the copy palette and the
// light list; Control + Z asks the host for the undo, which brings the
// deleted light back into the scene and the host's light list.
TEST_F(DemoView, DeleteAndUndoKeepTheLightListInStep)
{
    openDemoHouse();
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    ASSERT_TRUE(scene->hasEntity("light_2")) << "the demo house's light has its marker";
    ZelCore::OperateObject* controller = session->controller();
    controller->selection().clear();
    controller->selection().toggle(scene->getEntity("light_2"));
    commands.calls.clear();
    pressAndRelease(Qt::Key_Delete);
    EXPECT_FALSE(scene->hasEntity("light_2"));
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"removeFromPalette light_2", "deleteLightItem light_2"}));

    commands.calls.clear();
    pressAndRelease(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(scene->hasEntity("light_2"));
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"undoOperate", "addLightItem light_2"}));

    // Control let go before Z (a quick hand, or a key-sending tool) still
    // undoes; Z alone does not.
    controller->selection().clear();
    controller->selection().toggle(scene->getEntity("light_2"));
    pressAndRelease(Qt::Key_Delete);
    ASSERT_FALSE(scene->hasEntity("light_2"));
    QTest::keyPress(widget.get(), Qt::Key_Z, Qt::NoModifier);
    QTest::keyRelease(widget.get(), Qt::Key_Z, Qt::NoModifier);
    EXPECT_FALSE(scene->hasEntity("light_2"));
    commands.calls.clear();
    QTest::keyPress(widget.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyRelease(widget.get(), Qt::Key_Z, Qt::NoModifier);
    EXPECT_TRUE(scene->hasEntity("light_2"));
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"undoOperate", "addLightItem light_2"}));
}

// A key pressed with a modifier never also runs the command of the bare
// key, whichever key is let go first: Control+T takes the screenshot and
// stays in the free view; Control+F and Alt+L switch no view.
TEST_F(DemoView, AKeyWithAModifierDoesNotRunTheBareKeysCommand)
{
    openDemoHouse();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers pressed, released;
        std::vector<std::string> expected;
        const char* what;
    } rows[] = {
        {Qt::Key_T, Qt::ControlModifier, Qt::ControlModifier, {"readyPrintScreen"}, "Control+T, T let go first"},
        {Qt::Key_T, Qt::ControlModifier, Qt::NoModifier, {"readyPrintScreen"}, "Control+T, Control let go first"},
        {Qt::Key_F, Qt::ControlModifier, Qt::NoModifier, {}, "Control+F, Control let go first"},
        {Qt::Key_L, Qt::AltModifier, Qt::AltModifier, {}, "Alt+L"},
        {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, Qt::ShiftModifier, {}, "Control+Shift+P"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        commands.calls.clear();
        widget->switchView(0);
        QTest::keyPress(widget.get(), row.key, row.pressed);
        QTest::keyRelease(widget.get(), row.key, row.released);
        EXPECT_EQ(commands.calls, row.expected);
        EXPECT_EQ(widget->cameraMode(), 0) << "the bare key's view switch ran";
    }
    // The bare keys still switch, also with Shift held (Shift is no command modifier).
    pressAndRelease(Qt::Key_T);
    EXPECT_EQ(widget->cameraMode(), 2);
    pressAndRelease(Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(widget->cameraMode(), 1);
    // A release whose press the view never saw (it went to a shortcut or
    // another window) runs nothing.
    widget->switchView(0);
    QTest::keyRelease(widget.get(), Qt::Key_T, Qt::NoModifier);
    EXPECT_EQ(widget->cameraMode(), 0);
}

// B starts a new camera track as it is let go, with Shift held too; held
// with Control or Alt it starts none.
TEST_F(DemoView, BStartsTheTrackRecordingAsABareKey)
{
    openDemoHouse();
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool starts;
    } rows[] = {
        {Qt::NoModifier, true},
        {Qt::ShiftModifier, true},
        {Qt::ControlModifier, false},
        {Qt::AltModifier, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QKeySequence(static_cast<int>(row.modifiers)).toString().toStdString());
        widget->resetInput();
        commands.messages.clear();
        QTest::keyPress(widget.get(), Qt::Key_B, row.modifiers);
        EXPECT_FALSE(widget->isRecordingTrack()) << "the track started as the key went down";
        QTest::keyRelease(widget.get(), Qt::Key_B, row.modifiers);
        EXPECT_EQ(widget->isRecordingTrack(), row.starts);
        EXPECT_EQ(commands.messages.size(), row.starts ? 1u : 0u);
    }
}

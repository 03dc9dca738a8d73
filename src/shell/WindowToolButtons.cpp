/*
 * Turns presses of the floating tool buttons into calls on the window's command objects, which are
 * looked up through m_commands.targets() on each call instead of being stored. The resume flags
 * carry state across a loss of focus: they are set through rememberLock and rememberMultiSelect,
 * then used up by restoreViewEditingState. Methods that show or hide the buttons end by activating
 * the 3D view's window.
 */
#include "WindowToolButtons.h"

#include "CameraCommands.h"
#include "CommandWindow.h"
#include "EditCommands.h"
#include "OperateObject.h"
#include "ProgramCommands.h"
#include "SceneSaveCommands.h"
#include "SceneSession.h"
#include "ShellUi.h"
#include "WindowCommands.h"
#include "WindowScreenModes.h"

namespace Zel {

void WindowToolButtons::runToolButtonCommand(ToolButton::Id id)
{
    const CommandTargets targets = m_commands.targets();
    SceneSaveCommands* saves = targets.saves;
    EditCommands* edit = targets.edit;
    // Both are required before any button runs, even full screen or the next viewpoint, which use
    // neither. The targets for screen modes, camera and program are tested in their own cases, so
    // a missing one disables just its button.
    if (!saves || !edit)
        return;
    switch (id) {
    case ToolButton::SaveScene:
        saves->saveScene();
        break;
    case ToolButton::SaveSceneAs:
        saves->saveAsScene();
        break;
    case ToolButton::SaveSkins:
        saves->saveSkin();
        break;
    case ToolButton::Undo:
        edit->undoOperate();
        break;
    case ToolButton::Redo:
        edit->redoOperate();
        break;
    case ToolButton::Select:
        edit->setToolSelect();
        break;
    case ToolButton::Move:
        edit->setToolMove();
        break;
    case ToolButton::Rotate:
        edit->setToolRotate();
        break;
    case ToolButton::MaterialPick:
        edit->startMaterialCopy();
        break;
    // This button runs the mode that hides the menu bar, not plain full screen.
    case ToolButton::FullScreen:
        if (targets.screenModes)
            targets.screenModes->toggleSuperFullScreen();
        break;
    case ToolButton::NextViewpoint:
        if (targets.camera)
            targets.camera->showNextViewPoint();
        break;
    case ToolButton::HouseList:
        edit->toggleHouseUnitView();
        break;
    case ToolButton::PriceList:
        edit->showPriceList();
        break;
    case ToolButton::WebProducts:
        edit->toggleWebViewer();
        break;
    case ToolButton::RecentSkins:
        edit->toggleRecentSkins();
        break;
    case ToolButton::CustomerService:
        if (targets.program)
            targets.program->openCustomerService();
        break;
    // A press here runs no command; the case keeps the switch complete for this id.
    case ToolButton::StatsPanel:
        break;
    }
}

// Undo and redo take their text from the editing commands at the time of the call; the other ids
// get a null string, as does every id without editing commands.
QString WindowToolButtons::currentToolTip(ToolButton::Id id) const
{
    const EditCommands* edit = m_commands.targets().edit;
    if (!edit)
        return QString();
    if (id == ToolButton::Undo)
        return edit->undoToolTip();
    if (id == ToolButton::Redo)
        return edit->redoToolTip();
    return QString();
}

// Gives each remembered state back once. A flag is cleared even when there is no controller to
// receive it, so a later press cannot apply an old lock or multi-selection to another scene.
void WindowToolButtons::restoreViewEditingState()
{
    SceneSession* session = m_commands.targets().session;
    ZelCore::OperateObject* controller = session ? session->controller() : nullptr;
    if (m_resume.multiSelect) {
        if (controller)
            controller->selection().setMultiSelect(true);
        m_resume.multiSelect = false;
    }
    if (m_resume.lock) {
        if (controller)
            controller->setIsLockObject(true);
        // The cursor belongs to the view widget, not the controller, so it has to be set
        // separately to match the lock.
        if (QWidget* v = m_view())
            v->setCursor(Qt::ClosedHandCursor);
        m_resume.lock = false;
    }
}

void WindowToolButtons::activateView()
{
    if (QWidget* v = m_view())
        v->activateWindow();
}

void WindowToolButtons::endMaterialCopy()
{
    m_commandWindow.endMaterialCopy();
}

void WindowToolButtons::hideToolWindows(bool hide)
{
    for (QImageButtonP* button : qAsConst(m_ui.toolButtons))
        button->setVisible(!hide);
    activateView();
}

void WindowToolButtons::toggleToolPanel()
{
    // isHidden() tells whether the panel itself was hidden, whereas isVisible() is also false
    // under a hidden parent; the toggle therefore flips the panel's own state.
    if (QImageButtonP* stats = m_ui.statsPanel)
        stats->setVisible(stats->isHidden());
    activateView();
}

} // namespace Zel

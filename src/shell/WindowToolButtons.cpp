#include "WindowToolButtons.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "OgreMainWindow.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "ProgramCommands.h"
#include "SceneSaveCommands.h"
#include "SceneSession.h"
#include "WindowCommandHost.h"
#include "WindowScreenModes.h"

namespace Zel {

void WindowToolButtons::runToolButtonCommand(ToolButton::Id id)
{
    SceneSaveCommands* saves = m_window.sceneSaves();
    EditCommands* edit = m_window.editCommands();
    if (!saves || !edit)
        return;
    switch (id) {
    case ToolButton::SaveScene:
        saves->saveScene(true);
        break;
    case ToolButton::SaveSceneAs:
        saves->saveAsScene();
        break;
    case ToolButton::SaveSkins:
        saves->saveSkin(true);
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
    case ToolButton::FullScreen:
        m_window.screenModes().toggleSuperFullScreen();
        break;
    case ToolButton::NextViewpoint:
        m_window.cameraCommands()->showNextViewPoint();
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
        m_window.programCommands().openCustomerService();
        break;
    case ToolButton::StatsPanel:
        break;
    }
}

QString WindowToolButtons::currentToolTip(ToolButton::Id id) const
{
    const EditCommands* edit = m_window.editCommands();
    if (!edit)
        return QString();
    if (id == ToolButton::Undo)
        return edit->undoToolTip();
    if (id == ToolButton::Redo)
        return edit->redoToolTip();
    return QString();
}

void WindowToolButtons::restoreViewEditingState()
{
    SceneSession* session = m_window.session();
    ZelCore::OperateObject* controller = session ? session->controller() : nullptr;
    if (m_resume.multiSelect) {
        if (controller)
            controller->selection().setMultiSelect(true);
        m_resume.multiSelect = false;
    }
    if (m_resume.lock) {
        if (controller)
            controller->setIsLockObject(true);
        if (EventHandlingOgreWidget* v = m_window.view())
            v->setCursor(Qt::ClosedHandCursor);
        m_resume.lock = false;
    }
}

void WindowToolButtons::activateView()
{
    if (EventHandlingOgreWidget* v = m_window.view())
        v->activateWindow();
}

void WindowToolButtons::endMaterialCopy()
{
    m_window.commandHost().endMaterialCopy();
}

void WindowToolButtons::hideToolWindows(bool hide)
{
    for (QImageButtonP* button : qAsConst(m_window.ui().toolButtons))
        button->setVisible(!hide);
    activateView();
}

void WindowToolButtons::toggleToolPanel()
{
    if (QImageButtonP* stats = m_window.ui().statsPanel)
        stats->setVisible(stats->isHidden());
    activateView();
}

} // namespace Zel

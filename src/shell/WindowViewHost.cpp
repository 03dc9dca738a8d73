#include "WindowViewHost.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "EngineLog.h"
#include "MessageBoxes.h"
#include "OgreMainWindow.h"
#include "SceneFileCommands.h"
#include "ScreenshotCommands.h"
#include "WindowCommandHost.h"
#include "WindowScreenModes.h"
#include "WindowToolButtons.h"

#include <QAction>

namespace Zel {

void WindowViewHost::runCommand(KeyCommand command)
{
    SceneFileCommands* files = m_window.sceneFiles();
    SceneSaveCommands* saves = m_window.sceneSaves();
    EditCommands* edit = m_window.editCommands();
    CameraCommands* camera = m_window.cameraCommands();
    switch (command) {
    // ---- Scene files ----
    case KeyCommand::OpenScene: if (files) files->openScene(); break;
    case KeyCommand::CloseScene: if (files) files->closeScene(); break;
    case KeyCommand::SaveSkin: if (saves) saves->saveSkin(true); break;
    case KeyCommand::SaveScene: if (saves) saves->saveScene(true); break;
    case KeyCommand::SaveCustomScene: if (saves) saves->saveCustomScene(); break;
    case KeyCommand::SaveAsScene: if (saves) saves->saveAsScene(); break;
    case KeyCommand::SaveAsModel: if (saves) saves->saveAsModel(); break;
    case KeyCommand::SaveSingleEffect: if (saves) saves->saveSingleEffect(); break;
    case KeyCommand::Quit: {
        // The quit command tears the 3D view down: it runs once the view's
        // key handler has returned, never under it; a true result closes the
        // window and ends the program.
        OgreMainWindow* window = &m_window;
        QMetaObject::invokeMethod(window, "closeWindow", Qt::QueuedConnection);
        break;
    }
    // ---- Editing ----
    case KeyCommand::ToolSelect: if (edit) edit->setToolSelect(); break;
    case KeyCommand::ToolMove: if (edit) edit->setToolMove(); break;
    case KeyCommand::ToolRotate: if (edit) edit->setToolRotate(); break;
    case KeyCommand::MaterialProperties: if (edit) edit->setToolSelMaterial(); break;
    case KeyCommand::ToolPanel: if (edit) edit->setToolPanel(); break;
    case KeyCommand::ProductProperties: if (edit) edit->setProperties(); break;
    case KeyCommand::GlobalSettings: if (edit) edit->setLightProperties(); break;
    case KeyCommand::CameraProperties: if (edit) edit->setCameraProperties(); break;
    case KeyCommand::LightManager: if (edit) edit->addLight(); break;
    case KeyCommand::ToggleWebViewer: if (edit) edit->toggleWebViewer(); break;
    // ---- Camera ----
    case KeyCommand::Collision: if (camera) camera->enableCollision(); break;
    case KeyCommand::AxisSpace: if (camera) camera->transWorld(); break;
    case KeyCommand::IndoorPlay: {
        // The indoor play action's command: starts the track playback, or stops it.
        QAction* indoor = m_window.action(QStringLiteral("indoorPlayAction"));
        if (camera && indoor)
            camera->animationControl(indoor);
        break;
    }
    // ---- The window ----
    case KeyCommand::HideToolWindows: m_window.toolButtons().hideToolWindows(true); break;
    case KeyCommand::ShowToolWindows: m_window.toolButtons().hideToolWindows(false); break;
    case KeyCommand::ToggleToolPanel: m_window.toolButtons().toggleToolPanel(); break;
    case KeyCommand::ToggleSuperFullScreen: m_window.screenModes().toggleSuperFullScreen(); break;
    case KeyCommand::Screenshot:
        if (ScreenshotCommands* screenshots = m_window.screenshots())
            screenshots->readyPrintScreen();
        break;
    // ---- The view's own commands, which the view never hands on ----
    case KeyCommand::Resources:
    case KeyCommand::DeleteViewPoints:
    case KeyCommand::Undo:
    case KeyCommand::Redo:
    case KeyCommand::RecordViewPoint:
    case KeyCommand::RecordTrack:
        ZelCore::logError("program error: the 3D view asked its window for a command the view runs itself");
        break;
    }
}

SceneSource WindowViewHost::sceneSource() const
{
    SceneFileCommands* files = m_window.sceneFiles();
    return files ? files->state().sceneSource : SceneSource::None;
}

PaintMode WindowViewHost::paintMode() const
{
    EditCommands* edit = m_window.editCommands();
    return edit ? edit->state().paintMode : PaintMode::None;
}

void WindowViewHost::setPaintMode(PaintMode mode)
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setPaintMode(mode);
}

bool WindowViewHost::superFullScreen() const { return m_window.screenModes().superFullScreen(); }
void WindowViewHost::rememberLock(bool locked) { m_window.toolButtons().rememberLock(locked); }
void WindowViewHost::rememberMultiSelect(bool on) { m_window.toolButtons().rememberMultiSelect(on); }

void WindowViewHost::showInfo(const QString& text) { showInfoMessage(text); }
void WindowViewHost::showMessage(const QString& text, int kind) { m_window.commandHost().showMessage(text, kind); }

} // namespace Zel

/*
 * Carries out the camera and view commands by calling the 3D view or the scene controller, then
 * brings the texts and check marks of the window's actions into line. Most commands do nothing
 * unless viewIdle holds, while the play commands ask loadUnderWay instead. Actions are looked up
 * by name at each use and may be missing, so each result is tested before it is used. The toggles
 * for indoor and outdoor play meet in animationControl, the one place that changes
 * m_animationPlaying.
 */
#include "CameraCommands.h"

#include "CommandGuards.h"
#include "CommandKeys.h"
#include "CommandWindow.h"
#include "OgreEditorSystem.h"
#include "ViewControls.h"
#include "OperateObject.h"
#include "PanelContent.h"
#include "SceneSession.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QAction>
#include <QActionGroup>

namespace Zel {

namespace {

// The play actions' texts; the indoor play's key follows its text.
const char* const kIndoorPlayText = "室内播放   ";
const char* const kIndoorStopText = "室内停止播放   ";
const char* const kOutdoorPlayText = "室外播放";
const char* const kOutdoorStopText = "室外停止播放";

// Compares pointers, not characters, so callers must pass the constants above; a copy of an indoor
// text would lose its key.
void setText(QAction* action, const char* text)
{
    if (!action)
        return;
    const bool indoor = text == kIndoorPlayText || text == kIndoorStopText;
    action->setText(QString::fromUtf8(text) + (indoor ? menuKeyText(KeyCommand::IndoorPlay) : QString()));
}

} // namespace

CameraCommands::CameraCommands(SceneSession& session, CommandWindow& window, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window)
{
}

bool CameraCommands::viewIdle() const
{
    // The qualifier is needed, because inside the class the plain name finds this member and not
    // the shared guard.
    return Zel::viewIdle(m_window);
}

// A false result also means that the view exists, so the play commands use it without a null test
// of their own.
bool CameraCommands::loadUnderWay() const
{
    return !m_window.view() || m_session.isLoading();
}


// ---- Camera modes and viewpoints ----------------------------------------------------------

void CameraCommands::viewModeIndexChanged(int index)
{
    if (!viewIdle())
        return;
    // The mode being left keeps its camera pose for the way back.
    m_window.view()->switchView(index);
}

void CameraCommands::showNextViewPoint()
{
    if (!viewIdle())
        return;
    ViewControls* view = m_window.view();
    // The switch to mode 0 comes before the viewpoint is shown, and is left out when that mode is
    // already on.
    if (view->cameraMode() != 0)
        view->switchView(0);
    view->nextViewPoint();
}

void CameraCommands::recView()
{
    if (viewIdle())
        m_window.view()->recordViewPoint();
}

void CameraCommands::delAllView()
{
    if (!viewIdle())
        return;
    // The next viewpoint shown is the first again; the view removes the
    // record, counts from zero and says so.
    ViewControls* view = m_window.view();
    view->rewindViewPoints();
    view->deleteAllViewPoints();
}

void CameraCommands::recordPlay()
{
    if (viewIdle())
        m_window.view()->startTrackRecording();
}

// ---- Camera-track play ----------------------------------------------------------------------

void CameraCommands::uncheckPlayActions()
{
    QActionGroup* group = m_window.playActions();
    // The group is exclusive; let it be empty for a moment.
    if (group)
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const char* name : {"indoorPlayAction", "outdoorPlayAction"})
        if (QAction* a = m_window.action(QString::fromLatin1(name)))
            a->setChecked(false);
    // Exclusive again, so that checking one play action unchecks the other.
    if (group)
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

// Kind 0 is the indoor track and 1 the outdoor flight; other values are ignored.
void CameraCommands::playAnimation(int kind)
{
    if (kind != 0 && kind != 1)
        return;
    if (loadUnderWay())
        return;
    const bool indoor = kind == 0;
    // Both marks are cleared before the start, so a start that fails leaves neither action
    // checked.
    uncheckPlayActions();
    if (m_window.view()->startCameraAnimation(indoor))
        if (QAction* a = m_window.action(QString::fromLatin1(indoor ? "indoorPlayAction" : "outdoorPlayAction")))
            a->setChecked(true);
}

void CameraCommands::pauseAnimation()
{
    if (loadUnderWay())
        return;
    QAction* indoor = m_window.action(QStringLiteral("indoorPlayAction"));
    // The indoor action's check mark picks the play to stop: checked means indoor, unchecked or
    // missing means outdoor.
    if (m_window.view()->stopCameraAnimation(indoor && indoor->isChecked()))
        if (QAction* outdoor = m_window.action(QStringLiteral("outdoorPlayAction")))
            outdoor->setChecked(false);
}

void CameraCommands::stopAnimation(bool indoor)
{
    if (loadUnderWay())
        return;
    // The play text returns only when the view reports that it stopped the animation.
    if (!m_window.view()->stopCameraAnimation(indoor))
        return;
    if (indoor)
        setText(m_window.action(QStringLiteral("indoorPlayAction")), kIndoorPlayText);
    else
        setText(m_window.action(QStringLiteral("outdoorPlayAction")), kOutdoorPlayText);
}

void CameraCommands::stopAnimation()
{
    stopAnimation(true);
}

void CameraCommands::toggleIndoorPlay()
{
    // The action itself tells animationControl which play is meant, so without it the toggle does
    // nothing.
    if (QAction* indoor = m_window.action(QStringLiteral("indoorPlayAction")))
        animationControl(indoor);
}

void CameraCommands::toggleOutdoorPlay()
{
    if (QAction* outdoor = m_window.action(QStringLiteral("outdoorPlayAction")))
        animationControl(outdoor);
}

// Starts or stops a play depending on m_animationPlaying. A first indoor call that starts well
// checks the indoor action, gives it the stop text and sets the flag; a second one restores the
// play text, stops the track, clears the flag and leaves both actions unchecked.
void CameraCommands::animationControl(QAction* play)
{
    QAction* indoorAction = m_window.action(QStringLiteral("indoorPlayAction"));
    QAction* outdoorAction = m_window.action(QStringLiteral("outdoorPlayAction"));
    // While a play is on, a refused command leaves the check marks as they are.
    if (loadUnderWay()) {
        // The group checked the action before the command ran: put it back.
        if (!m_animationPlaying)
            uncheckPlayActions();
        return;
    }
    // An action other than the indoor one counts as the outdoor play.
    const bool indoor = play == indoorAction;
    QAction* started = indoor ? indoorAction : outdoorAction;
    if (!m_animationPlaying) {
        uncheckPlayActions();
        if (m_window.view()->startCameraAnimation(indoor) && started)
            started->setChecked(true);
        setText(indoorAction, indoor ? kIndoorStopText : kIndoorPlayText);
        setText(outdoorAction, indoor ? kOutdoorPlayText : kOutdoorStopText);
        m_animationPlaying = true;
    } else {
        // Set here as well as in stopAnimation, which leaves the text alone when the view returns
        // false.
        setText(started, indoor ? kIndoorPlayText : kOutdoorPlayText);
        stopAnimation(indoor);
        m_animationPlaying = false;
        // No play runs any more: no play action stays checked.
        uncheckPlayActions();
    }
    // Multiple selection ends after a start and after a stop, but not when the command was refused
    // above.
    if (ZelCore::OperateObject* ctl = m_session.controller())
        ctl->selection().setMultiSelect(false);
}

// ---- Axes, collision, shadows, labels ----------------------------------------------------------

void CameraCommands::transWorld()
{
    if (!viewIdle())
        return;
    ZelCore::OperateObject* ctl = m_session.controller();
    if (!ctl)
        return;
    // The label is read back from the gizmo after the flip and names the axes now in use.
    ctl->gizmo().setWorldSpace(!ctl->gizmo().worldSpace());
    if (QAction* a = m_window.action(QStringLiteral("axisSpaceAction")))
        a->setText(QString::fromUtf8(ctl->gizmo().worldSpace() ? "世界坐标系    " : "本地坐标系    ")
                   + menuKeyText(KeyCommand::AxisSpace));
}

void CameraCommands::enableCollision()
{
    if (!viewIdle())
        return;
    ViewControls* view = m_window.view();
    view->setCollision(!view->collision());
    // Unlike the axes label, this text names what the next click does: with collision on it offers
    // to switch it off.
    if (QAction* a = m_window.action(QStringLiteral("collisionAction")))
        a->setText(QString::fromUtf8(view->collision() ? "关闭碰撞" : "开启碰撞"));
}

void CameraCommands::setShadow()
{
    if (!viewIdle())
        return;
    ZelCore::OperateObject* ctl = m_session.controller();
    if (!ctl)
        return;
    // The controller and the window get the same new value, so the two agree.
    const bool on = !ctl->getIsUpdateShadow();
    ctl->setIsUpdateShadow(on);
    m_window.setShadowUpdate(on);
    Ogre::Entity* entity = ctl->selection().currentEntity();
    Ogre::SceneNode* node = ctl->selection().currentNode();
    Ogre::SceneManager* scene = m_session.engine().getOgreSceneManager();
    // The selected entity counts as a light when its name begins with lower-case "light", such as
    // "light01". The light is looked up by the node's name, and hasLight is asked first because
    // getLight throws for an unknown name.
    if (entity && node && scene && entity->getName().compare(0, 5, "light") == 0
        && scene->hasLight(node->getName()))
        m_window.panelContent().showLightProperties(scene->getLight(node->getName()));
}

void CameraCommands::showMeasurement(const char* actionName, void (ZelCore::Selection::*show)(bool))
{
    QAction* a = m_window.action(QString::fromLatin1(actionName));
    if (!viewIdle()) {
        // The action checked or unchecked itself before its command came.
        if (a)
            a->setChecked(!a->isChecked());
        return;
    }
    // A missing action counts as unchecked and switches the label off.
    if (ZelCore::OperateObject* ctl = m_session.controller())
        (ctl->selection().*show)(a && a->isChecked());
}

void CameraCommands::showSize()
{
    showMeasurement("showSizeAction", &ZelCore::Selection::setShowSize);
}

void CameraCommands::showDistance()
{
    showMeasurement("showDistanceAction", &ZelCore::Selection::setShowDistance);
}

} // namespace Zel

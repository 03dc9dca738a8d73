// View commands of the main window: camera modes, viewpoints, the camera
// track and its play actions, world or local gizmo axes, camera collision,
// shadow updating, measurement labels, the colour sliders and the frame
// statistics.
#include "OgreMainWindow.h"

#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "PanelContent.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QSlider>

namespace Zel {

namespace {

const char* const kIndoorPlayText = "室内播放   F1";
const char* const kIndoorStopText = "室内停止播放   F1";
const char* const kOutdoorPlayText = "室外播放";
const char* const kOutdoorStopText = "室外停止播放";

void setText(QAction* action, const char* text)
{
    if (action)
        action->setText(QString::fromUtf8(text));
}

} // namespace

// ---- Camera modes and viewpoints ----------------------------------------------------------

void OgreMainWindow::viewModeIndexChanged(int index)
{
    if (!viewIdle())
        return;
    // The mode being left keeps its camera pose for the way back.
    ogreWidget->switchView(index);
}

void OgreMainWindow::showNextViewPoint()
{
    if (!viewIdle())
        return;
    if (ogreWidget->m_currentView != 0)
        ogreWidget->switchView(0);
    ogreWidget->nextViewPoint();
}

void OgreMainWindow::recView()
{
    if (viewIdle())
        ogreWidget->recordViewPoint();
}

void OgreMainWindow::delAllView()
{
    if (!viewIdle())
        return;
    // The next viewpoint shown is the first again; the view removes the
    // record, counts from zero and says so.
    ogreWidget->m_viewpointCursor = 0;
    ogreWidget->deleteAllViewPoints();
}

void OgreMainWindow::recordPlay()
{
    if (viewIdle())
        ogreWidget->startTrackRecording();
}

// ---- Camera-track play ----------------------------------------------------------------------

void OgreMainWindow::uncheckPlayActions()
{
    // The group is exclusive; let it be empty for a moment.
    if (ui.animationGroup)
        ui.animationGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const char* name : {"indoorPlayAction", "outdoorPlayAction"})
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setChecked(false);
    if (ui.animationGroup)
        ui.animationGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

void OgreMainWindow::playAnimation(int kind)
{
    if (kind != 0 && kind != 1)
        return;
    if (loadUnderWay())
        return;
    const bool indoor = kind == 0;
    uncheckPlayActions();
    if (ogreWidget->startCameraAnimation(indoor))
        if (QAction* a = action(QString::fromLatin1(indoor ? "indoorPlayAction" : "outdoorPlayAction")))
            a->setChecked(true);
}

void OgreMainWindow::pauseAnimation()
{
    if (loadUnderWay())
        return;
    QAction* indoor = action(QStringLiteral("indoorPlayAction"));
    if (ogreWidget->stopCameraAnimation(indoor && indoor->isChecked()))
        if (QAction* outdoor = action(QStringLiteral("outdoorPlayAction")))
            outdoor->setChecked(false);
}

void OgreMainWindow::stopAnimation(bool indoor)
{
    if (loadUnderWay())
        return;
    if (!ogreWidget->stopCameraAnimation(indoor))
        return;
    if (indoor)
        setText(action(QStringLiteral("indoorPlayAction")), kIndoorPlayText);
    else
        setText(action(QStringLiteral("outdoorPlayAction")), kOutdoorPlayText);
}

void OgreMainWindow::stopAnimation()
{
    stopAnimation(true);
}

void OgreMainWindow::animationControl(QAction* play)
{
    QAction* indoorAction = action(QStringLiteral("indoorPlayAction"));
    QAction* outdoorAction = action(QStringLiteral("outdoorPlayAction"));
    if (loadUnderWay()) {
        // The group checked the action before the command ran: put it back.
        if (!editing.animationPlaying)
            uncheckPlayActions();
        return;
    }
    const bool indoor = play == indoorAction;
    QAction* started = indoor ? indoorAction : outdoorAction;
    if (!editing.animationPlaying) {
        uncheckPlayActions();
        if (ogreWidget->startCameraAnimation(indoor) && started)
            started->setChecked(true);
        setText(indoorAction, indoor ? kIndoorStopText : kIndoorPlayText);
        setText(outdoorAction, indoor ? kOutdoorPlayText : kOutdoorStopText);
        editing.animationPlaying = true;
    } else {
        setText(started, indoor ? kIndoorPlayText : kOutdoorPlayText);
        stopAnimation(indoor);
        editing.animationPlaying = false;
        // No play runs any more: no play action stays checked.
        uncheckPlayActions();
    }
    if (ZelCore::OperateObject* ctl = controller())
        ctl->setMuliSelect(false);
}

// ---- Axes, collision, shadows, labels ----------------------------------------------------------

void OgreMainWindow::transWorld()
{
    if (!viewIdle())
        return;
    ZelCore::OperateObject* ctl = controller();
    if (!ctl)
        return;
    ctl->setWorldSpace(!ctl->getWorldSpace());
    if (QAction* a = action(QStringLiteral("axisSpaceAction")))
        a->setText(QString::fromUtf8(ctl->getWorldSpace() ? "世界坐标系    F5" : "本地坐标系    F5"));
}

void OgreMainWindow::enableCollision()
{
    if (!viewIdle())
        return;
    ogreWidget->m_collision = !ogreWidget->m_collision;
    if (QAction* a = action(QStringLiteral("collisionAction")))
        a->setText(QString::fromUtf8(ogreWidget->m_collision ? "关闭碰撞" : "开启碰撞"));
}

void OgreMainWindow::setShadow()
{
    if (!viewIdle())
        return;
    ZelCore::OperateObject* ctl = controller();
    if (!ctl)
        return;
    const bool on = !ctl->getIsUpdateShadow();
    ctl->setIsUpdateShadow(on);
    setShadowUpdate(on);
    Ogre::Entity* entity = ctl->getCurSelEnt();
    Ogre::SceneNode* node = ctl->getCurSelNode();
    Ogre::SceneManager* scene = engine()->getOgreSceneManager();
    if (entity && node && scene && entity->getName().compare(0, 5, "light") == 0
        && scene->hasLight(node->getName()))
        m_panelContent->showLightProperties(scene->getLight(node->getName()));
}

void OgreMainWindow::showMeasurement(const char* actionName, void (ZelCore::OperateObject::*show)(bool))
{
    if (!commandIdle())
        return;
    QAction* a = action(QString::fromLatin1(actionName));
    if (ZelCore::OperateObject* ctl = controller())
        (ctl->*show)(a && a->isChecked());
}

void OgreMainWindow::showSize()
{
    showMeasurement("showSizeAction", &ZelCore::OperateObject::setShowSize);
}

void OgreMainWindow::showDistance()
{
    showMeasurement("showDistanceAction", &ZelCore::OperateObject::setShowDistance);
}

// ---- Colour sliders ----------------------------------------------------------------------

void OgreMainWindow::passSliderColour(float hue, float saturation, float brightness)
{
    if (!viewIdle() || !editing.colourSlidersArmed)
        return;
    if (ZelCore::OperateObject* ctl = controller())
        ctl->setColourHSB(hue, saturation, brightness);
}

// -1 keeps a component; a slider's value / 100 is worked out in double.
void OgreMainWindow::HueValueChanged(int value)
{
    passSliderColour(static_cast<float>(value / 100.0), -1.0f, -1.0f);
}

void OgreMainWindow::SaturationValueChanged(int value)
{
    passSliderColour(-1.0f, static_cast<float>(value / 100.0), -1.0f);
}

void OgreMainWindow::BrightnessValueChanged(int value)
{
    passSliderColour(-1.0f, -1.0f, static_cast<float>(value / 100.0));
}

void OgreMainWindow::setColourSliders(float hue, float saturation, float brightness)
{
    if (!viewIdle())
        return;
    // The value changes that follow are the sliders catching up, not edits.
    editing.colourSlidersArmed = false;
    QSlider* sliders[] = {ui.hueSlider, ui.saturationSlider, ui.brightnessSlider};
    const float values[] = {hue, saturation, brightness};
    for (int i = 0; i < 3; ++i)
        if (sliders[i])
            sliders[i]->setValue(static_cast<int>(static_cast<double>(values[i]) * 100.0));
    if (ZelCore::OperateObject* ctl = controller())
        ctl->setColourHSB(hue, saturation, brightness);
    editing.colourSlidersArmed = true;
}

// ---- Frame statistics ------------------------------------------------------------------------

namespace {

// Space between the frame rate and the triangle count, in pixels.
constexpr int kStatsGap = 12;

} // namespace

void OgreMainWindow::showFrameStats(float fps, int triangles)
{
    // One decimal of the frame rate; each label as wide as its text, the
    // triangles a gap after the frame rate.
    if (fpsLabel) {
        fpsLabel->setText(QStringLiteral("FPS : %1").arg(static_cast<double>(fps), 0, 'f', 1));
        fpsLabel->adjustSize();
    }
    if (trianglesLabel) {
        trianglesLabel->setText(QStringLiteral("Triangles : %1").arg(triangles));
        trianglesLabel->adjustSize();
        if (fpsLabel)
            trianglesLabel->move(fpsLabel->geometry().right() + 1 + kStatsGap, trianglesLabel->y());
    }
}

} // namespace Zel

// Commands of the main window whose work comes with later parts of the
// program: each says so in the log and changes nothing.
#include "OgreMainWindow.h"

#include "NotAvailable.h"
#include "ZelLogView.h"

#include <QAction>

namespace Zel {

void OgreMainWindow::notAvailable(const char* what)
{
    ZelCore::notAvailableYet(what);
    // A check action toggled itself before the command ran: put it back.
    if (auto* a = qobject_cast<QAction*>(sender()))
        if (a->isCheckable())
            a->setChecked(!a->isChecked());
}

void OgreMainWindow::setCameraProperties() { notAvailable("camera properties"); }
void OgreMainWindow::setScenemanger() { notAvailable("scene properties"); }
void OgreMainWindow::setProperties() { notAvailable("product details"); }
void OgreMainWindow::setResources() { notAvailable("the local resources panel"); }
void OgreMainWindow::setToolSelMaterial() { notAvailable("the material tool"); }
void OgreMainWindow::setToolSelect() { notAvailable("the select tool"); }
void OgreMainWindow::setToolMove() { notAvailable("the move tool"); }
void OgreMainWindow::setToolRotate() { notAvailable("the rotate tool"); }
void OgreMainWindow::readyPrintScreen() { notAvailable("screenshots"); }
void OgreMainWindow::setToolPanel() { notAvailable("the colour panel tool"); }
void OgreMainWindow::relogin() { notAvailable("signing in again"); }
void OgreMainWindow::displayHouse() { notAvailable("the house list"); }
void OgreMainWindow::transWorld() { notAvailable("world and local axes"); }
void OgreMainWindow::redoOperate() { notAvailable("redo"); }
void OgreMainWindow::undoOperate() { notAvailable("undo"); }
void OgreMainWindow::setLightProperties() { notAvailable("global settings"); }
void OgreMainWindow::addLight() { notAvailable("the light list"); }
void OgreMainWindow::viewModeIndexChanged(int) { notAvailable("camera modes"); }
void OgreMainWindow::saveSkin(bool, QString) { notAvailable("saving a colour scheme"); }
void OgreMainWindow::saveSkin(bool) { notAvailable("saving a colour scheme"); }
void OgreMainWindow::saveSkin() { notAvailable("saving a colour scheme"); }
void OgreMainWindow::saveScene(bool) { notAvailable("saving the scene"); }
void OgreMainWindow::saveScene() { notAvailable("saving the scene"); }
void OgreMainWindow::saveAsScene() { notAvailable("saving the scene under a new name"); }
void OgreMainWindow::saveAsModel() { notAvailable("saving a group module"); }
void OgreMainWindow::saveSingleEffect() { notAvailable("saving a model's effect"); }
void OgreMainWindow::enableCollision() { notAvailable("camera collision"); }
void OgreMainWindow::playAnimation(int) { notAvailable("playing the camera track"); }
void OgreMainWindow::pauseAnimation() { notAvailable("pausing the camera track"); }
void OgreMainWindow::stopAnimation(bool) { notAvailable("stopping the camera track"); }
void OgreMainWindow::stopAnimation() { notAvailable("stopping the camera track"); }
void OgreMainWindow::showPriceList() { notAvailable("the shopping list"); }
void OgreMainWindow::HueValueChanged(int) { notAvailable("the colour sliders"); }
void OgreMainWindow::SaturationValueChanged(int) { notAvailable("the colour sliders"); }
void OgreMainWindow::BrightnessValueChanged(int) { notAvailable("the colour sliders"); }

void OgreMainWindow::animationControl(QAction* play)
{
    ZelCore::notAvailableYet("playing the camera track");
    if (play && play->isChecked()) {
        // The group is exclusive; allow it to be empty again for a moment.
        if (ui.animationGroup)
            ui.animationGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        play->setChecked(false);
        if (ui.animationGroup)
            ui.animationGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
}

void OgreMainWindow::closeProerDialog() { notAvailable("closing the property panel"); }
void OgreMainWindow::openNetProducts() { notAvailable("the web product list"); }
void OgreMainWindow::setShadow() { notAvailable("shadow updating"); }
void OgreMainWindow::delAllView() { notAvailable("deleting the viewpoints"); }
void OgreMainWindow::recView() { notAvailable("recording a viewpoint"); }
void OgreMainWindow::recordPlay() { notAvailable("recording a camera track"); }
void OgreMainWindow::exportSceneToExe() { notAvailable("export to a stand-alone program"); }
void OgreMainWindow::combineScene() { notAvailable("merging scenes"); }
void OgreMainWindow::showSize() { notAvailable("size labels"); }
void OgreMainWindow::showDistance() { notAvailable("distance labels"); }
void OgreMainWindow::saveCustomScene() { notAvailable("saving a designed house"); }

} // namespace Zel

/*
 * Supplies default bodies for the window's commands, so that an implementing class can override
 * them one at a time. Most bodies only pass their own name to notAvailable(), which logs it.
 * Collision and track playback act on the view they are given, and the two message functions open
 * a real box. Queries without a real answer log as well and return a neutral value.
 */
#include "ViewCommands.h"

#include "OgreWidget.h"

#include <OgreLogManager.h>

#include <QMessageBox>

#include <mutex>
#include <set>
#include <string>

namespace Zel {

// The set is shared by all instances for the whole run, and insert() reports whether the name is
// new: two calls with "openScene" write one line. The name must not be null, as a std::string is
// built from it.
void ViewCommands::notAvailable(const char* what)
{
    static std::set<std::string> logged;
    static std::mutex lock;
    {
        // The lock covers only the set and is released before the log is written.
        std::lock_guard<std::mutex> guard(lock);
        if (!logged.insert(what).second)
            return;
    }
    // Without an Ogre log manager the message is dropped.
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(std::string("not available yet: ") + what);
}

// The string doubles as the key for logging once, so each command needs its own; two commands
// sharing a name would show up as one.
void ViewCommands::openScene() { notAvailable("openScene"); }
void ViewCommands::closeScene() { notAvailable("closeScene"); }
void ViewCommands::saveSkin(bool, const QString&) { notAvailable("saveSkin"); }
void ViewCommands::saveScene(bool) { notAvailable("saveScene"); }
void ViewCommands::saveCustomScene() { notAvailable("saveCustomScene"); }
void ViewCommands::saveAsScene() { notAvailable("saveAsScene"); }
void ViewCommands::saveAsModel() { notAvailable("saveAsModel"); }
void ViewCommands::saveSingleEffect() { notAvailable("saveSingleEffect"); }
void ViewCommands::closeWindow(bool) { notAvailable("closeWindow"); }
void ViewCommands::setToolSelect() { notAvailable("setToolSelect"); }
void ViewCommands::setToolMove() { notAvailable("setToolMove"); }
void ViewCommands::setToolRotate() { notAvailable("setToolRotate"); }
void ViewCommands::setToolSelMaterial() { notAvailable("setToolSelMaterial"); }
void ViewCommands::setToolPanel() { notAvailable("setToolPanel"); }
void ViewCommands::setProperties() { notAvailable("setProperties"); }
void ViewCommands::setLightProperties() { notAvailable("setLightProperties"); }
void ViewCommands::setCameraProperties() { notAvailable("setCameraProperties"); }
void ViewCommands::addLight() { notAvailable("addLight"); }
void ViewCommands::hideToolWindows(bool) { notAvailable("hideToolWindows"); }
void ViewCommands::toggleToolPanel() { notAvailable("toggleToolPanel"); }
void ViewCommands::toggleWebViewer() { notAvailable("toggleWebViewer"); }
void ViewCommands::toggleSuperFullScreen() { notAvailable("toggleSuperFullScreen"); }
void ViewCommands::readyPrintScreen() { notAvailable("readyPrintScreen"); }
void ViewCommands::transWorld() { notAvailable("transWorld"); }

// Does nothing without a view or while the view is busy.
void ViewCommands::enableCollision(EventHandlingOgreWidget* view)
{
    if (view && !view->isBusy())
        view->m_collision = !view->m_collision;
}

// The view's own playing state decides between start and stop, so no flag is kept here. The
// argument true selects the indoor track, not the outdoor flight.
void ViewCommands::animationControl(EventHandlingOgreWidget* view)
{
    if (!view)
        return;
    if (view->isTrackPlaying())
        view->stopCameraAnimation(true);
    else
        view->startCameraAnimation(true);
}

// The call returns only after the user closes the box, so the caller waits.
void ViewCommands::showInfo(const QString& text)
{
    QMessageBox::information(nullptr, QString::fromUtf8("信息"), text);
}

// The kind has no effect here; the box matches showInfo()'s.
void ViewCommands::showMessage(const QString& text, int)
{
    QMessageBox::information(nullptr, QString::fromUtf8("信息"), text);
}

void ViewCommands::addLightItem(const QString&, bool, bool) { notAvailable("addLightItem"); }
void ViewCommands::deleteLightItem(const QString&) { notAvailable("deleteLightItem"); }
void ViewCommands::showLightProperties(Ogre::Light*) { notAvailable("showLightProperties"); }
void ViewCommands::buildObjectPage(Ogre::Entity*, int) { notAvailable("buildObjectPage"); }
void ViewCommands::clearProperties() { notAvailable("clearProperties"); }
void ViewCommands::showProduct(Ogre::Entity*, int) { notAvailable("showProduct"); }
void ViewCommands::addMaterialToPalette(const ZelCore::ZelEntityEffect&) { notAvailable("addMaterialToPalette"); }
void ViewCommands::removeFromPalette(const QString&) { notAvailable("removeFromPalette"); }

// Both output arguments are left untouched, so a caller may use them only after a true result.
bool ViewCommands::paletteCurrent(QString&, int&) const
{
    notAvailable("paletteCurrent");
    return false;
}

void ViewCommands::setPropertiesTitle(const QString&) { notAvailable("setPropertiesTitle"); }

// Other claims neither the product panel nor the light list as the drag's origin.
DragSource ViewCommands::dragSource(const QObject*) const
{
    notAvailable("dragSource");
    return DragSource::Other;
}

void ViewCommands::showProductPanel(bool) { notAvailable("showProductPanel"); }
void ViewCommands::showWebPages(bool) { notAvailable("showWebPages"); }
void ViewCommands::openProductLink(const QString&) { notAvailable("openProductLink"); }

} // namespace Zel

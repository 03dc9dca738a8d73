#include "StandaloneViewHost.h"

#include "NotAvailable.h"
#include "OgreWidget.h"

#include <QMessageBox>
#include <QString>

namespace Zel {

namespace {

// Said once per name and run, so that per-move events do not flood the log.
void notAvailable(const char* what)
{
    ZelCore::notAvailableYetOnce(what);
}

} // namespace

void StandaloneViewHost::openScene() { notAvailable("openScene"); }
void StandaloneViewHost::closeScene() { notAvailable("closeScene"); }
void StandaloneViewHost::saveSkin(bool, const QString&) { notAvailable("saveSkin"); }
void StandaloneViewHost::saveScene(bool) { notAvailable("saveScene"); }
void StandaloneViewHost::saveCustomScene() { notAvailable("saveCustomScene"); }
void StandaloneViewHost::saveAsScene() { notAvailable("saveAsScene"); }
void StandaloneViewHost::saveAsModel() { notAvailable("saveAsModel"); }
void StandaloneViewHost::saveSingleEffect() { notAvailable("saveSingleEffect"); }
void StandaloneViewHost::closeWindow(bool) { notAvailable("closeWindow"); }
void StandaloneViewHost::setToolSelect() { notAvailable("setToolSelect"); }
void StandaloneViewHost::setToolMove() { notAvailable("setToolMove"); }
void StandaloneViewHost::setToolRotate() { notAvailable("setToolRotate"); }
void StandaloneViewHost::setToolSelMaterial() { notAvailable("setToolSelMaterial"); }
void StandaloneViewHost::setToolPanel() { notAvailable("setToolPanel"); }
void StandaloneViewHost::setProperties() { notAvailable("setProperties"); }
void StandaloneViewHost::setLightProperties() { notAvailable("setLightProperties"); }
void StandaloneViewHost::setCameraProperties() { notAvailable("setCameraProperties"); }
void StandaloneViewHost::addLight() { notAvailable("addLight"); }
void StandaloneViewHost::hideToolWindows(bool) { notAvailable("hideToolWindows"); }
void StandaloneViewHost::toggleToolPanel() { notAvailable("toggleToolPanel"); }
void StandaloneViewHost::toggleWebViewer() { notAvailable("toggleWebViewer"); }
void StandaloneViewHost::toggleSuperFullScreen() { notAvailable("toggleSuperFullScreen"); }
void StandaloneViewHost::readyPrintScreen() { notAvailable("readyPrintScreen"); }
void StandaloneViewHost::transWorld() { notAvailable("transWorld"); }

void StandaloneViewHost::enableCollision()
{
    if (m_view && !m_view->isBusy())
        m_view->m_collision = !m_view->m_collision;
}

void StandaloneViewHost::animationControl()
{
    if (!m_view)
        return;
    if (m_view->isTrackPlaying())
        m_view->stopCameraAnimation(true);
    else
        m_view->startCameraAnimation(true);
}

void StandaloneViewHost::showInfo(const QString& text)
{
    QMessageBox::information(nullptr, QString::fromUtf8("信息"), text);
}

void StandaloneViewHost::showMessage(const QString& text, int)
{
    QMessageBox::information(nullptr, QString::fromUtf8("信息"), text);
}

void StandaloneViewHost::fillLightTree(const std::vector<ZelCore::ZelLight*>&) { notAvailable("fillLightTree"); }
void StandaloneViewHost::addLightItem(const QString&, bool, bool) { notAvailable("addLightItem"); }
void StandaloneViewHost::fillSkins(const std::vector<std::string>&) { notAvailable("fillSkins"); }
void StandaloneViewHost::deleteLightItem(const QString&) { notAvailable("deleteLightItem"); }
void StandaloneViewHost::showLightProperties(Ogre::Light*) { notAvailable("showLightProperties"); }
// Without a window there is no page showing scene values and no status bar.
void StandaloneViewHost::undoStepTaken(bool, const Operate*) {}
void StandaloneViewHost::buildObjectPage(Ogre::Entity*, int) { notAvailable("buildObjectPage"); }
void StandaloneViewHost::clearProperties() { notAvailable("clearProperties"); }
void StandaloneViewHost::showProduct(Ogre::Entity*, int) { notAvailable("showProduct"); }
void StandaloneViewHost::addMaterialToPalette(const ZelCore::ZelEntityEffect&) { notAvailable("addMaterialToPalette"); }
void StandaloneViewHost::removeFromPalette(const QString&) { notAvailable("removeFromPalette"); }

bool StandaloneViewHost::paletteCurrent(QString&, int&) const
{
    notAvailable("paletteCurrent");
    return false;
}

void StandaloneViewHost::setPropertiesTitle(const QString&) { notAvailable("setPropertiesTitle"); }

DragSource StandaloneViewHost::dragSource(const QObject*) const
{
    notAvailable("dragSource");
    return DragSource::Other;
}

void StandaloneViewHost::showProductPanel(bool) { notAvailable("showProductPanel"); }
void StandaloneViewHost::showWebPages(bool) { notAvailable("showWebPages"); }
bool StandaloneViewHost::openProductLink(const QString&)
{
    notAvailable("openProductLink");
    return false;
}

} // namespace Zel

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

void StandaloneViewHost::runCommand(KeyCommand command)
{
    if (!m_view)
        return;
    switch (command) {
    case KeyCommand::Collision:
        if (!m_view->isBusy())
            m_view->m_collision = !m_view->m_collision;
        break;
    case KeyCommand::IndoorPlay:
        if (m_view->isTrackPlaying())
            m_view->stopCameraAnimation(true);
        else
            m_view->startCameraAnimation(true);
        break;
    default:
        break;
    }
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

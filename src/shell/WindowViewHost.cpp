#include "WindowViewHost.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "EntityViewWidget.h"
#include "LoadingOverlay.h"
#include "MessageBoxes.h"
#include "NotAvailable.h"
#include "OgreMainWindow.h"
#include "PanelContent.h"
#include "SceneFileCommands.h"
#include "TransferCommands.h"
#include "WebViewer.h"
#include "ZelLogView.h"

#include <QAction>
#include <QListWidget>
#include <QSize>

namespace Zel {

void WindowViewHost::openScene()
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->openScene();
}

void WindowViewHost::closeScene()
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->closeScene();
}

void WindowViewHost::saveSkin(bool ask, const QString& name)
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->saveSkin(ask, name);
}

void WindowViewHost::saveScene(bool ask)
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->saveScene(ask);
}

void WindowViewHost::saveCustomScene()
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->saveCustomScene();
}

void WindowViewHost::saveAsScene()
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->saveAsScene();
}

void WindowViewHost::saveAsModel()
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->saveAsModel();
}

void WindowViewHost::saveSingleEffect()
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->saveSingleEffect();
}

void WindowViewHost::closeWindow(bool ask)
{
    // The quit command tears the 3D view down: it runs once the view's key
    // handler has returned, never under it. Asked or not, a true result
    // closes the window and ends the program.
    OgreMainWindow* window = &m_window;
    if (ask)
        QMetaObject::invokeMethod(window, "closeWindow", Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            window, [window] { if (window->closeWindow(false)) window->close(); }, Qt::QueuedConnection);
}

void WindowViewHost::setToolSelect()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setToolSelect();
}

void WindowViewHost::setToolMove()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setToolMove();
}

void WindowViewHost::setToolRotate()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setToolRotate();
}

void WindowViewHost::setToolSelMaterial()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setToolSelMaterial();
}

void WindowViewHost::setToolPanel()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setToolPanel();
}

void WindowViewHost::enableCollision()
{
    if (CameraCommands* camera = m_window.cameraCommands())
        camera->enableCollision();
}

void WindowViewHost::setProperties()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setProperties();
}

void WindowViewHost::setLightProperties()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setLightProperties();
}

void WindowViewHost::setCameraProperties()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->setCameraProperties();
}

void WindowViewHost::addLight()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->addLight();
}

void WindowViewHost::hideToolWindows(bool hide) { m_window.hideToolWindows(hide); }
void WindowViewHost::toggleToolPanel() { m_window.toggleToolPanel(); }

void WindowViewHost::toggleWebViewer()
{
    if (EditCommands* edit = m_window.editCommands())
        edit->toggleWebViewer();
}

void WindowViewHost::toggleSuperFullScreen() { m_window.toggleSuperFullScreen(); }

void WindowViewHost::readyPrintScreen() { m_window.readyPrintScreen(); }

void WindowViewHost::transWorld()
{
    if (CameraCommands* camera = m_window.cameraCommands())
        camera->transWorld();
}

void WindowViewHost::animationControl()
{
    CameraCommands* camera = m_window.cameraCommands();
    QAction* indoor = m_window.action(QStringLiteral("indoorPlayAction"));
    if (camera && indoor)
        camera->animationControl(indoor);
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

bool WindowViewHost::superFullScreen() const { return m_window.superFullScreen(); }
void WindowViewHost::rememberLock(bool locked) { m_window.rememberLock(locked); }
void WindowViewHost::rememberMultiSelect(bool on) { m_window.rememberMultiSelect(on); }

void WindowViewHost::showInfo(const QString& text) { showInfoMessage(text); }
void WindowViewHost::showMessage(const QString& text, int kind) { m_window.showMessage(text, kind); }

void WindowViewHost::fillLightTree(const std::vector<ZelCore::ZelLight*>& lights)
{
    m_window.panelContent().fillLightTree(lights);
}

void WindowViewHost::addLightItem(const QString& name, bool bold, bool on)
{
    m_window.panelContent().addLightItem(name, bold, on);
}

void WindowViewHost::deleteLightItem(const QString& name) { m_window.panelContent().removeLightItem(name); }

void WindowViewHost::fillSkins(const std::vector<std::string>& skins) { m_window.panelContent().fillSkins(skins); }

void WindowViewHost::showLightProperties(Ogre::Light* light)
{
    m_window.panelContent().showLightProperties(light);
}

void WindowViewHost::undoStepTaken(bool redo, const Operate* step)
{
    if (EditCommands* edit = m_window.editCommands())
        edit->undoStepTaken(redo, step);
}

void WindowViewHost::buildObjectPage(Ogre::Entity* entity, int subIndex)
{
    m_window.panelContent().buildObjectPage(entity, subIndex);
}

void WindowViewHost::clearProperties() { m_window.panelContent().clearProperties(); }

void WindowViewHost::showProduct(Ogre::Entity* entity, int subIndex)
{
    m_window.panelContent().showProduct(entity, subIndex);
}

void WindowViewHost::addMaterialToPalette(const ZelCore::ZelEntityEffect& record)
{
    m_window.panelContent().addMaterialToPalette(record);
}

void WindowViewHost::removeFromPalette(const QString& entityName)
{
    m_window.panelContent().removeFromPalette(entityName);
}

bool WindowViewHost::paletteCurrent(QString& entityName, int& subIndex) const
{
    return m_window.panelContent().paletteCurrent(entityName, subIndex);
}

bool WindowViewHost::propertiesShown() const
{
    QWidget* panel = m_window.panel(ShellPanel::Properties);
    return panel && panel->isVisible();
}

PropertyPage WindowViewHost::propertiesPage() const
{
    EditCommands* edit = m_window.editCommands();
    return edit ? edit->state().propertyPage : PropertyPage::None;
}

void WindowViewHost::setPropertiesTitle(const QString& title)
{
    if (QWidget* panel = m_window.panel(ShellPanel::Properties))
        panel->setWindowTitle(title);
}

bool WindowViewHost::productDetailShown() const
{
    QWidget* panel = m_window.panel(ShellPanel::ProductDetail);
    return panel && panel->isVisible();
}

namespace {

// Whether `source` is `panel` or one of its widgets.
bool isPartOf(const QObject* source, const QWidget* panel)
{
    for (const QObject* at = source; at && panel; at = at->parent())
        if (at == panel)
            return true;
    return false;
}

} // namespace

DragSource WindowViewHost::dragSource(const QObject* source) const
{
    if (source && m_window.panelContent().isLightDrag(source))
        return DragSource::LightList;
    EntityViewWidget* products = m_window.productPanel();
    if (source && products && source == static_cast<const QObject*>(products->listWidget()))
        return DragSource::ProductPanel;
    // A link dragged from the page of the web shop or the product detail page.
    if (source
        && (isPartOf(source, m_window.panel(ShellPanel::WebProducts))
            || isPartOf(source, m_window.panel(ShellPanel::ProductDetail))))
        return DragSource::WebPage;
    return DragSource::Other;
}

bool WindowViewHost::panelDragUnderWay() const
{
    EntityViewWidget* products = m_window.productPanel();
    return products && products->dragEntered();
}

void WindowViewHost::setPanelDragUnderWay(bool on)
{
    if (EntityViewWidget* products = m_window.productPanel())
        products->setDragEntered(on);
}

bool WindowViewHost::webDragUnderWay() const
{
    auto* shop = qobject_cast<WebViewer*>(m_window.panel(ShellPanel::WebProducts));
    return shop && shop->dragFromWeb();
}

void WindowViewHost::setWebDragUnderWay(bool on)
{
    if (auto* shop = qobject_cast<WebViewer*>(m_window.panel(ShellPanel::WebProducts)))
        shop->setDragFromWeb(on);
}

void WindowViewHost::showProductPanel(bool show)
{
    if (QWidget* panel = m_window.panel(ShellPanel::ProductPanel))
        panel->setVisible(show);
}

void WindowViewHost::showWebPages(bool show)
{
    // A web drag hides the shop and the detail page; its drop shows the shop again.
    if (QWidget* panel = m_window.panel(ShellPanel::WebProducts))
        panel->setVisible(show);
    if (!show)
        if (QWidget* detail = m_window.panel(ShellPanel::ProductDetail))
            detail->hide();
}

bool WindowViewHost::openProductLink(const QString& url)
{
    auto* shop = qobject_cast<WebViewer*>(m_window.panel(ShellPanel::WebProducts));
    return shop && shop->openProductLink(url);
}

EntityViewWidget* WindowViewHost::productPanel() const { return m_window.productPanel(); }

void WindowViewHost::attachLogWindow()
{
    if (ZelLogView* log = m_window.logView())
        log->attachToOgreLog();
}

void WindowViewHost::flushLogWindow()
{
    if (ZelLogView* log = m_window.logView())
        log->flushMessages();
}

void WindowViewHost::resizeLoading(const QSize& size)
{
    if (LoadingOverlay* overlay = m_window.loadingOverlay())
        overlay->resize(size);
}

void WindowViewHost::callLoading(const QString& request)
{
    if (LoadingOverlay* overlay = m_window.loadingOverlay())
        overlay->callFunction(request);
}

void WindowViewHost::installDownloads(float time)
{
    if (TransferCommands* t = m_window.transfers())
        t->installDownloads(time);
}

void WindowViewHost::showFrameStats(float fps, int triangles) { m_window.showFrameStats(fps, triangles); }
void WindowViewHost::setShadowUpdate(bool on) { m_window.setShadowUpdate(on); }

bool WindowViewHost::downloadsPending() const
{
    TransferCommands* t = m_window.transfers();
    return t && t->downloadsPending();
}

void WindowViewHost::setDownloadsPending(bool on)
{
    if (TransferCommands* t = m_window.transfers())
        t->setDownloadsPending(on);
}

bool WindowViewHost::downloadsDone() const
{
    TransferCommands* t = m_window.transfers();
    return !t || t->downloadsDone();
}

void WindowViewHost::runDeferredJobs() { m_window.runDeferredJobs(); }

} // namespace Zel

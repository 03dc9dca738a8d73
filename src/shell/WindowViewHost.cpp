#include "WindowViewHost.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "EngineLog.h"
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

void WindowViewHost::runCommand(KeyCommand command)
{
    SceneFileCommands* files = m_window.sceneFiles();
    EditCommands* edit = m_window.editCommands();
    CameraCommands* camera = m_window.cameraCommands();
    switch (command) {
    // ---- Scene files ----
    case KeyCommand::OpenScene: if (files) files->openScene(); break;
    case KeyCommand::CloseScene: if (files) files->closeScene(); break;
    case KeyCommand::SaveSkin: if (files) files->saveSkin(true, QString()); break;
    case KeyCommand::SaveScene: if (files) files->saveScene(true); break;
    case KeyCommand::SaveCustomScene: if (files) files->saveCustomScene(); break;
    case KeyCommand::SaveAsScene: if (files) files->saveAsScene(); break;
    case KeyCommand::SaveAsModel: if (files) files->saveAsModel(); break;
    case KeyCommand::SaveSingleEffect: if (files) files->saveSingleEffect(); break;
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
    case KeyCommand::HideToolWindows: m_window.hideToolWindows(true); break;
    case KeyCommand::ShowToolWindows: m_window.hideToolWindows(false); break;
    case KeyCommand::ToggleToolPanel: m_window.toggleToolPanel(); break;
    case KeyCommand::ToggleSuperFullScreen: m_window.toggleSuperFullScreen(); break;
    case KeyCommand::Screenshot: m_window.readyPrintScreen(); break;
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

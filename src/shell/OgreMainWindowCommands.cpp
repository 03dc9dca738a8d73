// Editing commands of the main window: the edit tools, the property panel's
// pages, undo and redo, the panel toggles, the shopping list, the material
// copy mode and signing in again.
//
// Every command that reaches the engine, the editing controller or the
// scene does nothing while a scene load runs: the controller and the scene
// are being replaced by the loading thread.
#include "OgreMainWindow.h"

#include "EntityViewWidget.h"
#include "NotAvailable.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "SceneSession.h"
#include "OperateObject.h"
#include "PanelContent.h"
#include "ZelLogin.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QScreen>

namespace Zel {

namespace {

// Edit tools handed to the editing controller.
constexpr unsigned kToolMaterialPick = 0;
// These numbers are the controller's own tool ids, so a value changed here would choose another
// tool there.
constexpr unsigned kToolSelect = 1;
constexpr unsigned kToolMove = 2;
constexpr unsigned kToolRotate = 3;
// Also serves as a marker: setLightProperties compares the controller's tool with it to tell
// whether to open the page or close it.
constexpr unsigned kToolSceneProperties = 11;
constexpr unsigned kToolColourPanel = 13;

// Property panel pages.
constexpr int kPageObject = 0;
// Page 0 is a real page, so "nothing to show" has to be set explicitly as 1; a zeroed page number
// would mean the object page.
constexpr int kPageNone = 1;
constexpr int kPageCamera = 10;
constexpr int kPageScene = 11;

// Gizmo axes engaged by the move (floor plane) and rotate (Y ring) tools.
constexpr int kMoveAxes = 5;
constexpr int kRotateAxes = 2;

// The match is case-sensitive and on the first five characters: "light01" passes, while "Light01",
// "lig" and an empty name do not.
bool isLightName(const std::string& name)
{
    return name.compare(0, 5, "light") == 0;
}

} // namespace

// ---- Guards and helpers -----------------------------------------------------------------

bool OgreMainWindow::commandIdle()
{
    // Asked first in commands that a check action may trigger. A true result changes nothing; a
    // false one means the caller must return at once, since the action's check mark may already
    // have been put back.
    if (viewIdle())
        return true;
    // A check action toggled itself before the command ran: put it back.
    if (auto* a = qobject_cast<QAction*>(sender()))
        if (a->isCheckable() && a->actionGroup() == nullptr)
            a->setChecked(!a->isChecked());
    // sender() is null when the command was called directly instead of through a signal, and then
    // there is no check mark to restore. Actions in a group are left alone, because the group
    // manages their checks.
    return false;
}

// Null without a session, and also whenever the session has no controller, so callers test the
// result before they use it.
ZelCore::OperateObject* OgreMainWindow::controller() const
{
    return m_session ? m_session->controller() : nullptr;
}

void OgreMainWindow::setTool(unsigned tool)
{
    if (ZelCore::OperateObject* ctl = controller())
        ctl->SetEditorTool(tool);
}

void OgreMainWindow::setPropertyPage(int page)
{
    // The page is kept in two places, the editing state and the panel content; changing it through
    // this helper keeps both in step.
    editing.propertyPage = page;
    m_panelContent->setPageType(page);
}

// The enum value is the index into the panel table. An entry can be null, which is why callers
// check before showing, hiding or retitling.
QWidget* OgreMainWindow::panel(ShellPanel which) const
{
    return ui.panels[static_cast<int>(which)];
}

void OgreMainWindow::setPropertiesTitle(const char* title)
{
    if (QWidget* properties = panel(ShellPanel::Properties))
        properties->setWindowTitle(QString::fromUtf8(title));
}

// A null title keeps the one already set, for commands that choose their title earlier on.
void OgreMainWindow::showPropertyPanel(const char* title)
{
    if (title)
        setPropertiesTitle(title);
    if (QWidget* properties = panel(ShellPanel::Properties))
        properties->show();
}

void OgreMainWindow::hidePropertyPanel()
{
    if (QWidget* properties = panel(ShellPanel::Properties))
        properties->hide();
}

void OgreMainWindow::togglePanel(ShellPanel which)
{
    if (QWidget* p = panel(which))
        p->setVisible(!p->isVisible());
}

void OgreMainWindow::setPanelContent(PanelContent* content)
{
    // Null falls back to the pending panels instead of leaving the pointer empty, because the
    // commands here call through m_panelContent without a check.
    m_panelContent = content ? content : m_pendingPanels.get();
}

// ---- Edit tools -------------------------------------------------------------------------

void OgreMainWindow::setToolSelect()
{
    if (!commandIdle())
        return;
    setTool(kToolSelect);
    setPropertyPage(kPageNone);
}

void OgreMainWindow::setGizmoTool(unsigned tool, int axes)
{
    if (!commandIdle())
        return;
    setTool(tool);
    ZelCore::OperateObject* ctl = controller();
    // The tool changes even with nothing selected; the axes are engaged and highlighted only when
    // there is a selected node for the gizmo to act on.
    if (ctl && ctl->getCurSelNode()) {
        ctl->setEditorAxis(axes);
        ctl->HighlightGizmo(axes);
    }
}

void OgreMainWindow::setToolMove()
{
    setGizmoTool(kToolMove, kMoveAxes);
}

void OgreMainWindow::setToolRotate()
{
    setGizmoTool(kToolRotate, kRotateAxes);
}

// Makes a tool command work as a switch: choosing the active tool again closes it and returns to
// select. True tells the caller that the command is finished and must not set the tool again.
bool OgreMainWindow::closeIfToolChosen(unsigned tool)
{
    ZelCore::OperateObject* ctl = controller();
    if (!ctl || ctl->GetEditorTool() != tool)
        return false;
    closeProerDialog();
    return true;
}

void OgreMainWindow::setToolPanel()
{
    // The order matters: during a load the first test ends the condition, so the controller is not
    // asked for its tool.
    if (!commandIdle() || closeIfToolChosen(kToolColourPanel))
        return;
    setTool(kToolColourPanel);
    hidePropertyPanel();
    ogreWidget->setLockObject(false);
    // The sliders recolour the picked part while the colour panel is the tool.
    editing.colourSlidersArmed = true;
}

// The tool, page and title are set before the selection is looked at, so with nothing selected the
// tool is still active, but the panel is not brought up.
void OgreMainWindow::setToolSelMaterial()
{
    if (!commandIdle() || closeIfToolChosen(kToolMaterialPick))
        return;
    ZelCore::OperateObject* ctl = controller();
    setTool(kToolMaterialPick);
    setPropertyPage(kPageObject);
    setPropertiesTitle("材质属性");
    Ogre::Entity* entity = ctl ? ctl->getCurSelEnt() : nullptr;
    if (!entity)
        return;
    if (isLightName(entity->getName())) {
        setPropertiesTitle("灯光属性");
        // Ogre's getLight throws for an unknown name, so hasLight is asked first. Without such a
        // light the page is not filled, though the panel still opens under the light title.
        Ogre::SceneManager* scene = engine()->getOgreSceneManager();
        if (scene && scene->hasLight(entity->getName()))
            m_panelContent->showLightProperties(scene->getLight(entity->getName()));
    } else {
        setPropertiesTitle("材质属性");
        // ctl cannot be null here, since the entity was obtained through it.
        m_panelContent->buildObjectPage(entity, ctl->getCurSelSubindex());
    }
    showPropertyPanel(nullptr);
    ogreWidget->setLockObject(false);
}

// Undoes what the tool commands set up: select tool, empty page, hidden panel and sliders that no
// longer recolour. closeIfToolChosen, setLightProperties and setResources all end through it.
void OgreMainWindow::closeProerDialog()
{
    if (!commandIdle())
        return;
    setTool(kToolSelect);
    setPropertyPage(kPageNone);
    hidePropertyPanel();
    editing.colourSlidersArmed = false;
}

// Resets the same state as closeProerDialog but leaves the panel's visibility alone. It tests
// viewIdle directly, so a refusal does not touch the check mark of a sending action.
void OgreMainWindow::resetPropertyPanel()
{
    if (!viewIdle())
        return;
    setPropertyPage(kPageNone);
    setTool(kToolSelect);
    editing.colourSlidersArmed = false;
}

// ---- Property pages ---------------------------------------------------------------------

void OgreMainWindow::setCameraProperties()
{
    if (!commandIdle())
        return;
    setPropertyPage(kPageCamera);
    setPropertiesTitle("摄像机设置");
    m_panelContent->buildCameraPage(engine()->getOgreCamera());
    ogreWidget->setLockObject(false);
    showPropertyPanel(nullptr);
}

// Opens the scene page without changing the tool, so a repeated call rebuilds the page, whereas
// setLightProperties closes it.
void OgreMainWindow::setScenemanger()
{
    if (!commandIdle())
        return;
    showPropertyPanel("全局设置");
    setPropertyPage(kPageScene);
    m_panelContent->buildScenePage(engine()->getOgreSceneManager());
}

void OgreMainWindow::setLightProperties()
{
    if (!commandIdle())
        return;
    ZelCore::OperateObject* ctl = controller();
    // Without a controller there is no tool to compare, so the page opens on every call.
    if (!ctl || ctl->GetEditorTool() != kToolSceneProperties) {
        setTool(kToolSceneProperties);
        setPropertyPage(kPageScene);
        setPropertiesTitle("全局属性");
        m_panelContent->buildScenePage(engine()->getOgreSceneManager());
        showPropertyPanel(nullptr);
    } else {
        closeProerDialog();
    }
}

void OgreMainWindow::setProperties()
{
    if (!commandIdle())
        return;
    ZelCore::OperateObject* ctl = controller();
    // With no controller or no selected entity the product is shown as null, so showProduct has to
    // accept a null entity.
    m_panelContent->showProduct(ctl ? ctl->getCurSelEnt() : nullptr, ctl ? ctl->getCurSelSubindex() : 0);
}

// ---- Panels -----------------------------------------------------------------------------

void OgreMainWindow::setResources()
{
    if (!commandIdle())
        return;
    m_panelContent->scanUserFolders();
    if (entityView)
        entityView->show();
    closeProerDialog();
}

void OgreMainWindow::addLight()
{
    if (!commandIdle())
        return;
    if (QWidget* lights = panel(ShellPanel::LightList))
        lights->show();
    ogreWidget->setLockObject(false);
}

void OgreMainWindow::openNetProducts()
{
    if (QWidget* web = panel(ShellPanel::WebProducts))
        web->show();
    m_panelContent->openNet();
}

void OgreMainWindow::toggleWebViewer()
{
    togglePanel(ShellPanel::WebProducts);
}

void OgreMainWindow::toggleRecentSkins()
{
    togglePanel(ShellPanel::RecentSkins);
}

void OgreMainWindow::toggleHouseUnitView()
{
    togglePanel(ShellPanel::HouseList);
}

void OgreMainWindow::centreOnScreen(QWidget* widget, int width, int height)
{
    // A window without a screen uses the primary one; without that either, the stored screen size
    // stands in for the usable area.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, view.screenWidth, view.screenHeight);
    // The rectangle's right and bottom are inclusive.
    const int centreX = (area.left() + area.right()) / 2;
    const int centreY = (area.top() + area.bottom()) / 2;
    widget->resize(width, height);
    // Uses the widget's size after the resize, because its minimum or maximum size may have
    // overridden the request. On a 1920x1080 area at the origin the centre is (959, 539), so a
    // 500x320 widget goes to (709, 379).
    widget->move(centreX - widget->width() / 2, centreY - widget->height() / 2);
}

void OgreMainWindow::showPriceList()
{
    if (!viewIdle() || !engine()->getInitScene())
        return;
    QWidget* list = panel(ShellPanel::ShoppingList);
    if (!list)
        return;
    // Two thirds of the screen each way, fractions cut off: 1920x1080 gives 1280x720.
    centreOnScreen(list, static_cast<int>(view.screenWidth / 1.5), static_cast<int>(view.screenHeight / 1.5));
    m_panelContent->requestQuote();
    list->show();
}

void OgreMainWindow::displayHouse()
{
    if (!viewIdle())
        return;
    if (!editing.houseDock) {
        ZelCore::notAvailableYet("the house dock");
        return;
    }
    editing.houseDock->show();
    // Floated before it is centred, since a docked widget gets its position from the main window's
    // layout.
    editing.houseDock->setFloating(true);
    centreOnScreen(editing.houseDock, 500, 320);
}

// ---- Undo and redo ----------------------------------------------------------------------

void OgreMainWindow::undoOperate()
{
    if (!viewIdle())
        return;
    if (ZelCore::OperateObject* ctl = controller())
        ctl->undo();
}

void OgreMainWindow::redoOperate()
{
    if (!viewIdle())
        return;
    if (ZelCore::OperateObject* ctl = controller())
        ctl->redo();
}

// ---- Material copy and signing in again ----------------------------------------------------

void OgreMainWindow::startMaterialCopy()
{
    view.paintMode = 1;
    if (QWidget* palette = panel(ShellPanel::MaterialCopy))
        palette->show();
    // A hot spot of -1, -1 makes Qt use the centre of the picture.
    const QCursor copyCursor(QPixmap(QStringLiteral(":/copy.png")), -1, -1);
    setCursor(copyCursor);
    // The override covers the whole application, not just this window. Qt keeps these cursors on a
    // stack, so each call adds one that needs its own restoreOverrideCursor.
    QApplication::setOverrideCursor(copyCursor);
}

void OgreMainWindow::relogin()
{
    if (!login)
        return;
    // exec() blocks in its own event loop until the dialog closes; any result but Accepted ends
    // the program.
    if (login->exec() != QDialog::Accepted) {
        // Ends the program: the close handler tears down without asking,
        // because the engine no longer reports a scene.
        if (engine())
            engine()->setIsInitialised(false);
        QApplication::closeAllWindows();
        return;
    }
    // Both pages load again for the user now signed in.
    m_panelContent->webProductsBackToHome();
    m_panelContent->houseListBackToHome();
}

} // namespace Zel

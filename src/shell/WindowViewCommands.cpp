/*
 * Passes the 3D view's commands on to OgreMainWindow, mostly as direct calls, so the window's
 * method has returned before the view goes on; closing is the exception and is queued. Scene
 * source, paint mode, full-screen state and property page are read from the window at each call,
 * so they cannot drift from it. Requests that fill a page go to the window's panel content, while
 * those that show, hide or query a panel look it up first and accept that it may be null.
 */
#include "WindowViewCommands.h"

#include "MessageBoxes.h"
#include "OgreMainWindow.h"
#include "PanelContent.h"

#include <QAction>

namespace Zel {

void WindowViewCommands::openScene() { m_window->openScene(); }
void WindowViewCommands::closeScene() { m_window->closeScene(); }
void WindowViewCommands::saveSkin(bool ask, const QString& name) { m_window->saveSkin(ask, name); }
void WindowViewCommands::saveScene(bool ask) { m_window->saveScene(ask); }
void WindowViewCommands::saveCustomScene() { m_window->saveCustomScene(); }
void WindowViewCommands::saveAsScene() { m_window->saveAsScene(); }
void WindowViewCommands::saveAsModel() { m_window->saveAsModel(); }
void WindowViewCommands::saveSingleEffect() { m_window->saveSingleEffect(); }
// Both branches give m_window as the receiver, so Qt drops the queued call if the window is
// destroyed before delivery. The string form is matched by name at run time: closeWindow has to
// stay a slot or invokable method callable without arguments, and a rename would still compile.
// The lambda copies the pointer instead of capturing this, so it does not depend on this object
// being alive when it runs.
void WindowViewCommands::closeWindow(bool ask)
{
    // The quit command tears the 3D view down: it runs once the view's key
    // handler has returned, never under it. Asked or not, a true result
    // closes the window and ends the program.
    if (ask)
        QMetaObject::invokeMethod(m_window, "closeWindow", Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            m_window, [w = m_window] { if (w->closeWindow(false)) w->close(); }, Qt::QueuedConnection);
}
void WindowViewCommands::setToolSelect() { m_window->setToolSelect(); }
void WindowViewCommands::setToolMove() { m_window->setToolMove(); }
void WindowViewCommands::setToolRotate() { m_window->setToolRotate(); }
void WindowViewCommands::setToolSelMaterial() { m_window->setToolSelMaterial(); }
void WindowViewCommands::setToolPanel() { m_window->setToolPanel(); }
// The view argument is ignored; the window's method takes none.
void WindowViewCommands::enableCollision(EventHandlingOgreWidget*) { m_window->enableCollision(); }
void WindowViewCommands::setProperties() { m_window->setProperties(); }
void WindowViewCommands::setLightProperties() { m_window->setLightProperties(); }
void WindowViewCommands::setCameraProperties() { m_window->setCameraProperties(); }
void WindowViewCommands::addLight() { m_window->addLight(); }
void WindowViewCommands::hideToolWindows(bool hide) { m_window->hideToolWindows(hide); }
void WindowViewCommands::toggleToolPanel() { m_window->toggleToolPanel(); }
void WindowViewCommands::toggleWebViewer() { m_window->toggleWebViewer(); }
void WindowViewCommands::toggleSuperFullScreen() { m_window->toggleSuperFullScreen(); }
void WindowViewCommands::readyPrintScreen() { m_window->readyPrintScreen(); }
void WindowViewCommands::transWorld() { m_window->transWorld(); }

// The action is found by its name, so renaming it elsewhere turns this command into a silent
// no-op. The view argument is not used.
void WindowViewCommands::animationControl(EventHandlingOgreWidget*)
{
    if (QAction* indoor = m_window->action(QStringLiteral("indoorPlayAction")))
        m_window->animationControl(indoor);
}

int WindowViewCommands::sceneSource() const { return m_window->scene.sceneSource; }
int WindowViewCommands::paintMode() const { return m_window->view.paintMode; }
void WindowViewCommands::setPaintMode(int mode) { m_window->view.paintMode = mode; }
bool WindowViewCommands::superFullScreen() const { return m_window->ui.superFullScreen; }

// The value goes to the base class as well as to the window's resume state; dropping either call
// would leave the two disagreeing.
void WindowViewCommands::rememberLock(bool locked)
{
    ViewCommands::rememberLock(locked);
    m_window->ui.resumeLock = locked;
}

void WindowViewCommands::rememberMultiSelect(bool on)
{
    ViewCommands::rememberMultiSelect(on);
    m_window->ui.resumeMultiSelect = on;
}

void WindowViewCommands::showInfo(const QString& text) { showInfoMessage(text); }
void WindowViewCommands::showMessage(const QString& text, int kind) { m_window->showMessage(text, kind); }

// Unlike the panel lookups below, this call and the next two use panelContent() without a null
// test, so the window must have its panel content before the view sends them.
void WindowViewCommands::showLightProperties(Ogre::Light* light)
{
    m_window->panelContent()->showLightProperties(light);
}

void WindowViewCommands::buildObjectPage(Ogre::Entity* entity, int subIndex)
{
    m_window->panelContent()->buildObjectPage(entity, subIndex);
}

void WindowViewCommands::showProduct(Ogre::Entity* entity, int subIndex)
{
    m_window->panelContent()->showProduct(entity, subIndex);
}

// isVisible() is also false when a parent is hidden, so a panel open inside a hidden window counts
// as not shown. A null panel gives false too.
bool WindowViewCommands::propertiesShown() const
{
    QWidget* panel = m_window->panel(ShellPanel::Properties);
    return panel && panel->isVisible();
}

int WindowViewCommands::propertiesPageType() const { return m_window->editing.propertyPage; }

// Without the panel the title is dropped, not kept for later.
void WindowViewCommands::setPropertiesTitle(const QString& title)
{
    if (QWidget* panel = m_window->panel(ShellPanel::Properties))
        panel->setWindowTitle(title);
}

bool WindowViewCommands::productDetailShown() const
{
    QWidget* panel = m_window->panel(ShellPanel::ProductDetail);
    return panel && panel->isVisible();
}

// Changes visibility only; the panel's contents are left as they are.
void WindowViewCommands::showProductPanel(bool show)
{
    if (QWidget* panel = m_window->panel(ShellPanel::ProductPanel))
        panel->setVisible(show);
}

void WindowViewCommands::showWebPages(bool show)
{
    if (QWidget* panel = m_window->panel(ShellPanel::WebProducts))
        panel->setVisible(show);
}

} // namespace Zel

/*
 * Switches a window between maximised, full screen and full screen without its menu bar.
 * m_superFullScreen decides which way toggleSuperFullScreen goes and makes toggleFullScreen do
 * nothing while it is set, so the plain toggle cannot leave the window maximised with the menu bar
 * still hidden.
 */
#include "WindowScreenModes.h"

#include "OgreEditorSystem.h"
#include "SceneSession.h"

#include <IZelEffectManager.h>

#include <QMainWindow>
#include <QMenuBar>

namespace Zel {

// Without a session or an effects manager nothing is redrawn and the mode change still goes on.
void WindowScreenModes::refreshShadows()
{
    if (SceneSession* session = m_session())
        if (IZelEffectManager* effects = session->engine().getEffectsManager())
            effects->refreshShadows(0);
}

void WindowScreenModes::toggleSuperFullScreen()
{
    refreshShadows();
    if (!m_superFullScreen) {
        if (!m_window.isFullScreen())
            m_window.showFullScreen();
        // Read back from the window, not assumed: if it reports no full screen, the flag stays
        // false and the next toggle tries to enter again.
        m_superFullScreen = m_window.isFullScreen() || m_window.windowState().testFlag(Qt::WindowFullScreen);
        m_window.menuBar()->hide();
    } else {
        m_window.showNormal();
        m_superFullScreen = false;
        m_window.setWindowState(Qt::WindowMaximized);
        m_window.menuBar()->show();
    }
}

void WindowScreenModes::toggleFullScreen()
{
    // The panel-free mode is toggleSuperFullScreen.
    if (m_superFullScreen)
        return;
    if (m_window.windowState().testFlag(Qt::WindowFullScreen))
        m_window.setWindowState(Qt::WindowMaximized);
    else
        m_window.setWindowState(Qt::WindowFullScreen);
}

} // namespace Zel

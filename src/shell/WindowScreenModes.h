// The main window's full-screen modes: plain full screen with the menu bar
// kept, and the panel-free full screen (the menu bar hidden) that Escape in
// the 3D view and the full-screen tool button switch.
#pragma once

#include <QObject>

#include <functional>

class QMainWindow;

namespace Zel {

class SceneSession;

class WindowScreenModes : public QObject
{
    Q_OBJECT
public:
    // session: the scene whose shadows are drawn again (null once torn down).
    WindowScreenModes(QMainWindow& window, std::function<SceneSession*()> session)
        : m_window(window), m_session(std::move(session))
    {
    }

    bool superFullScreen() const { return m_superFullScreen; }

public slots:
    // Plain full screen on and off, menu bar kept; not while the panel-free
    // mode is on.
    void toggleFullScreen();
    // The panel-free mode on (full screen, no menu bar) or off (maximised,
    // the menu bar back); the shadows are drawn again either way.
    void toggleSuperFullScreen();

private:
    void refreshShadows();

    QMainWindow& m_window;
    std::function<SceneSession*()> m_session;
    bool m_superFullScreen = false;
};

} // namespace Zel

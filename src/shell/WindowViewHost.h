// The main window as the 3D view's host: the view's keys run the window's
// commands, its state is the commands' state, and its panels, drags and
// frame services are the window's (WindowViewPanels, WindowViewDrags,
// WindowFrameServices).
#pragma once

#include "ViewHost.h"
#include "WindowFrameServices.h"
#include "WindowViewDrags.h"
#include "WindowViewPanels.h"

namespace Zel {

class OgreMainWindow;

class WindowViewHost : public ViewHost
{
public:
    explicit WindowViewHost(OgreMainWindow& window)
        : m_window(window), m_panels(window), m_drags(window), m_frame(window)
    {
    }

    // Hands the command to the command object that runs it (the scene
    // files, editing or camera commands) or to the window itself.
    void runCommand(KeyCommand command) override;

    SceneSource sceneSource() const override;
    PaintMode paintMode() const override;
    void setPaintMode(PaintMode mode) override;
    bool superFullScreen() const override;
    void rememberLock(bool locked) override;
    void rememberMultiSelect(bool on) override;

    void showInfo(const QString& text) override;
    void showMessage(const QString& text, int kind) override;

    ViewPanels* panels() override { return &m_panels; }
    ViewDrags* drags() override { return &m_drags; }
    ViewFrameServices* frameServices() override { return &m_frame; }

private:
    OgreMainWindow& m_window;
    WindowViewPanels m_panels;
    WindowViewDrags m_drags;
    WindowFrameServices m_frame;
};

} // namespace Zel

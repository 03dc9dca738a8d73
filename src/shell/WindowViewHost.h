// The main window as the 3D view's host: the command a key of the view asks
// for runs from the window's command table (WindowCommands), the view's
// state is the commands' state, and its panels, drags and frame services
// are the window's (WindowViewPanels, WindowViewDrags, WindowFrameServices).
#pragma once

#include "ViewHost.h"

namespace Zel {

class CommandWindow;
class WindowCommands;
class WindowScreenModes;
class WindowToolButtons;

class WindowViewHost : public ViewHost
{
public:
    WindowViewHost(WindowCommands& commands, CommandWindow& commandWindow, WindowScreenModes& screenModes,
                   WindowToolButtons& toolButtons, ViewPanels& panels, ViewDrags& drags, ViewFrameServices& frame)
        : m_commands(commands)
        , m_commandWindow(commandWindow)
        , m_screenModes(screenModes)
        , m_toolButtons(toolButtons)
        , m_panels(panels)
        , m_drags(drags)
        , m_frame(frame)
    {
    }

    // The command's row of the window's table runs it.
    void runCommand(KeyCommand command) override;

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
    WindowCommands& m_commands;
    CommandWindow& m_commandWindow;
    WindowScreenModes& m_screenModes;
    WindowToolButtons& m_toolButtons;
    ViewPanels& m_panels;
    ViewDrags& m_drags;
    ViewFrameServices& m_frame;
};

} // namespace Zel

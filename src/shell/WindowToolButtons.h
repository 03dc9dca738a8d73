// The main window as its floating tool buttons see it (ToolButtonHost):
// each button's command, the undo and redo buttons' tooltips, and the 3D
// view's object lock and multi-selection given back on a press when the
// view switched them off on losing the keyboard focus; and the tool
// windows shown or hidden together.
#pragma once

#include "QImageButtonP.h"

#include <functional>

namespace Zel {

class CommandWindow;
class WindowCommands;
struct ShellUi;

class WindowToolButtons : public ToolButtonHost
{
public:
    // The buttons are ui's; their commands run on the window's command
    // objects (commands), the material copy ends through the commands'
    // window; view: the 3D view (null once torn down).
    WindowToolButtons(const ShellUi& ui, const WindowCommands& commands, CommandWindow& commandWindow,
                      std::function<QWidget*()> view)
        : m_ui(ui), m_commands(commands), m_commandWindow(commandWindow), m_view(std::move(view))
    {
    }

    void runToolButtonCommand(ToolButton::Id id) override;
    QString currentToolTip(ToolButton::Id id) const override;
    void restoreViewEditingState() override;
    void activateView() override;
    void endMaterialCopy() override;

    // Every floating tool button shown or hidden; the 3D view activated.
    void hideToolWindows(bool hide);
    // The frame-stats panel alone shown or hidden.
    void toggleToolPanel();
    // The lock and multi-selection the 3D view had when it lost its focus,
    // given back when a tool button returns the focus.
    void rememberLock(bool locked) { m_resume.lock = locked; }
    void rememberMultiSelect(bool on) { m_resume.multiSelect = on; }

private:
    const ShellUi& m_ui;
    const WindowCommands& m_commands;
    CommandWindow& m_commandWindow;
    std::function<QWidget*()> m_view;
    // The lock and multi-selection to give back to the 3D view.
    struct Resume {
        bool lock = false;
        bool multiSelect = false;
    } m_resume;
};

} // namespace Zel

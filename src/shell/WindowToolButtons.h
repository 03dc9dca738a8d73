// The main window as its floating tool buttons see it (ToolButtonHost):
// each button's command, the undo and redo buttons' tooltips, and the 3D
// view's object lock and multi-selection given back on a press when the
// view switched them off on losing the keyboard focus; and the tool
// windows shown or hidden together.
#pragma once

#include "QImageButtonP.h"

namespace Zel {

class OgreMainWindow;

class WindowToolButtons : public ToolButtonHost
{
public:
    explicit WindowToolButtons(OgreMainWindow& window) : m_window(window) {}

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
    OgreMainWindow& m_window;
    // The lock and multi-selection to give back to the 3D view.
    struct Resume {
        bool lock = false;
        bool multiSelect = false;
    } m_resume;
};

} // namespace Zel

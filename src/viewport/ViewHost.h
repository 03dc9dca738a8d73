// What the 3D view asks of the window that hosts it, in one pure interface:
// the window's commands that the view's keys run, the window's state the
// view reads and its message boxes; and, where the host has them, the panels
// the view keeps up to date (ViewPanels), the drags that end in the view
// (ViewDrags) and the services of the frame (ViewFrameServices).
//
// The main window implements it (WindowViewHost). A view without a window
// (tests, tools, the viewer) is given a StandaloneViewHost, which has no
// panels, drags or frame services: the view leaves those out.
#pragma once

#include "CommandKeys.h"
#include "EditorModes.h"

class QString;

namespace Zel {

class ViewDrags;
class ViewFrameServices;
class ViewPanels;

class ViewHost
{
public:
    virtual ~ViewHost() = default;

    // ---- Window commands run by the view's keys ------------------------------
    // Runs a command by its id: every command of the key table's window rows
    // the view's keys ask for, and those the view's own keys ask for without
    // a row of the window's (the tool windows, the tool panel, the web
    // viewer, super full screen). The view knows nothing of what a command
    // does.
    virtual void runCommand(KeyCommand command) = 0;

    // ---- The window's state ----------------------------------------------------
    virtual PaintMode paintMode() const = 0;
    virtual void setPaintMode(PaintMode mode) = 0;
    virtual bool superFullScreen() const = 0;
    // The lock and multi-selection to restore when the view gets its focus back.
    virtual void rememberLock(bool locked) = 0;
    virtual void rememberMultiSelect(bool on) = 0;

    // ---- Messages ----------------------------------------------------------------
    // Modal information box with one OK button.
    virtual void showInfo(const QString& text) = 0;
    // Question box of the given kind (0: OK only).
    virtual void showMessage(const QString& text, int kind) = 0;

    // ---- The host's parts (null where the host has none) ---------------------------
    virtual ViewPanels* panels() = 0;
    virtual ViewDrags* drags() = 0;
    virtual ViewFrameServices* frameServices() = 0;
};

} // namespace Zel

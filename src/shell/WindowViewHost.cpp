/*
 * Connects the 3D view to the window's parts by sending each request to the object that holds the
 * matching state. Paint mode belongs to the editing commands, the full-screen flag to the screen
 * modes, and the remembered lock and multi-selection to the tool buttons.
 */
#include "WindowViewHost.h"

#include "CommandWindow.h"
#include "EditCommands.h"
#include "MessageBoxes.h"
#include "WindowCommands.h"
#include "WindowScreenModes.h"
#include "WindowToolButtons.h"

namespace Zel {

void WindowViewHost::runCommand(KeyCommand command)
{
    m_commands.runKey(command);
}

// Without editing commands the mode reads as None, and setPaintMode drops its value.
PaintMode WindowViewHost::paintMode() const
{
    EditCommands* edit = m_commands.targets().edit;
    return edit ? edit->state().paintMode : PaintMode::None;
}

void WindowViewHost::setPaintMode(PaintMode mode)
{
    if (EditCommands* edit = m_commands.targets().edit)
        edit->setPaintMode(mode);
}

bool WindowViewHost::superFullScreen() const { return m_screenModes.superFullScreen(); }
void WindowViewHost::rememberLock(bool locked) { m_toolButtons.rememberLock(locked); }
void WindowViewHost::rememberMultiSelect(bool on) { m_toolButtons.rememberMultiSelect(on); }

void WindowViewHost::showInfo(const QString& text) { showInfoMessage(text); }
void WindowViewHost::showMessage(const QString& text, int kind) { m_commandWindow.showMessage(text, kind); }

} // namespace Zel

// Guards shared by the command classes: a command runs only while the 3D view
// is there and not busy with a load or a save.
#pragma once

class QObject;

namespace Zel {

class CommandWindow;

// The window has its view and the view is not busy.
bool viewIdle(const CommandWindow& window);

// viewIdle(); when the view is busy, a check action that toggled itself
// before its command ran (the sender) is put back.
bool commandIdle(const CommandWindow& window, QObject* sender);

} // namespace Zel

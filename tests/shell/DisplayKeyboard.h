// Where the display sends a key the user presses: the X server's input
// focus. Qt's own idea of its active window and focus widget can say the 3D
// view has the keyboard while the server sends the keys elsewhere (after a
// dialog closes without a window manager to activate the main window again).
#pragma once

namespace zeltest {

// True when the display's keyboard goes to `window` (a native window id) or
// to a window inside it.
bool displayKeyboardIsIn(unsigned long window);

} // namespace zeltest

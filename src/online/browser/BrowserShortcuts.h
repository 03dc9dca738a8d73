// Keys and mouse buttons a browser takes as commands of its own: history,
// reload, find, print, save, zoom, new windows, caret browsing. The web
// dialogs' host swallows them so a page only ever changes through its links.
#pragma once

#include <Qt>

class QKeyEvent;

namespace Zel {

bool isBrowserShortcut(int key, Qt::KeyboardModifiers modifiers);
bool isBrowserShortcut(const QKeyEvent& event);
// The mouse's back and forward buttons.
bool isBrowserMouseButton(Qt::MouseButton button);

} // namespace Zel

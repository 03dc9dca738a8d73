#include "BrowserShortcuts.h"

#include <QKeyEvent>

namespace Zel {

bool isBrowserShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    switch (key) {
    case Qt::Key_F3:       // find again
    case Qt::Key_F5:       // reload
    case Qt::Key_F7:       // caret browsing
    case Qt::Key_F11:      // full screen
    case Qt::Key_F12:      // developer tools
    case Qt::Key_Back:
    case Qt::Key_Forward:
    case Qt::Key_Refresh:
    case Qt::Key_Reload:
    case Qt::Key_Stop:
    case Qt::Key_HomePage:
    case Qt::Key_Search:
    case Qt::Key_ZoomIn:
    case Qt::Key_ZoomOut:
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
        return alt; // history and home page
    default:
        break;
    }
    if (!ctrl)
        return false;
    switch (key) {
    case Qt::Key_R:     // reload
    case Qt::Key_F:     // find
    case Qt::Key_G:     // find again
    case Qt::Key_P:     // print
    case Qt::Key_S:     // save page
    case Qt::Key_O:     // open file
    case Qt::Key_N:     // new window
    case Qt::Key_T:     // new tab
    case Qt::Key_W:     // close
    case Qt::Key_L:     // address bar
    case Qt::Key_U:     // page source
    case Qt::Key_D:     // bookmark
    case Qt::Key_H:     // history
    case Qt::Key_J:     // downloads
    case Qt::Key_Plus:  // zoom
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_0:
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
        return true;
    default:
        return false;
    }
}

bool isBrowserShortcut(const QKeyEvent& event)
{
    return isBrowserShortcut(event.key(), event.modifiers());
}

bool isBrowserMouseButton(Qt::MouseButton button)
{
    return button == Qt::BackButton || button == Qt::ForwardButton;
}

} // namespace Zel

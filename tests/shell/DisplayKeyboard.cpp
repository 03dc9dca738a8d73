#include "DisplayKeyboard.h"

#include <X11/Xlib.h>

namespace zeltest {

bool displayKeyboardIsIn(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    // None and PointerRoot name no window of ours: the keys go nowhere, or
    // to whatever lies under the mouse.
    bool inside = false;
    Window current = focus;
    while (current != None && current != PointerRoot) {
        if (current == window) {
            inside = true;
            break;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (current == root)
            break;
        current = parent;
    }
    XCloseDisplay(display);
    return inside;
}

} // namespace zeltest

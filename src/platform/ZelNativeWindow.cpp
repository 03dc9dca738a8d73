/*
 * Wraps the Xlib resize call behind plain types; a zero width or height is refused beforehand
 * because X answers it with BadValue.
 */
#include "ZelNativeWindow.h"

#include <X11/Xlib.h>

namespace ZelPlatform {

bool resizeNativeWindow(void* display, unsigned long window, unsigned width, unsigned height)
{
    if (!display || !window || width == 0 || height == 0)
        return false;
    Display* connection = static_cast<Display*>(display);
    XResizeWindow(connection, static_cast<Window>(window), width, height);
    XSync(connection, False);
    return true;
}

} // namespace ZelPlatform

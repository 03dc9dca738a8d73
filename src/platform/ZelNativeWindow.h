// The X11 side of the 3D view: OGRE draws into a child window of its own
// inside the view's native window, and that child must follow the view.
#pragma once

namespace ZelPlatform {

// Resizes an X window on the given display connection and waits until the
// server has done it. False when either is missing.
bool resizeNativeWindow(void* display, unsigned long window, unsigned width, unsigned height);

} // namespace ZelPlatform

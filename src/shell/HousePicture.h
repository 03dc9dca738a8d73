// The house picture a save stores: the 3D view drawn once more without the
// editing marks (gizmo, colour panel, measure boxes of the selection).
#pragma once

#include <QImage>

namespace Ogre {
class RenderWindow;
}

namespace ZelCore {
class OperateObject;
}

namespace Zel {

// Draws the window's viewports again with the controller's editing marks
// left out and reads the picture back; the marks are shown again after.
// Without a controller the view is read as it is. A null picture when the
// window cannot be drawn or read.
QImage drawHousePicture(Ogre::RenderWindow* window, ZelCore::OperateObject* controller);

} // namespace Zel

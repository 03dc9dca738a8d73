// High-resolution pictures of the 3D view: the view rendered as n by n tiles
// (ZelTiledRender.h) and written as one picture or as the tiles.
#pragma once

#include "RenderTargetPicture.h"

#include <string>

class QImage;
class QString;

namespace Ogre {
class Camera;
class RenderTarget;
} // namespace Ogre

namespace Zel {

// With n of 1 or less, the target's contents are written to prefix +
// suffix. Otherwise the camera's view is rendered as n by n tiles of the
// target's size; with join they become one picture, n times as wide and as
// high, written to prefix + suffix; without, each tile is written to
// "./" + prefix + its index (row by row from 0) + suffix. The suffix's
// extension picks the picture format (".png", ".jpg", ".bmp"). False when
// the tiles cannot be rendered or a picture cannot be written.
bool renderTiledScreenshot(Ogre::RenderTarget* target, Ogre::Camera* camera, const int& n, const std::string& prefix,
                           const std::string& suffix, const bool& join);

// Writes what the target shows now to a picture file (format from the
// extension). False when it cannot be read or written.
bool writeTargetPicture(Ogre::RenderTarget* target, const QString& path);

} // namespace Zel

// Pictures of a view larger than its window: the camera's view cut into an
// n by n grid of tiles, each rendered at the full size of the target by
// narrowing the projection to that tile, and read back into one picture.
//
// Every tile is rendered into an offscreen render texture of the target's
// size and read from there, so no tile depends on the window being on
// screen or uncovered.
#pragma once

#include <OgreMatrix4.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Ogre {
class Camera;
class RenderTarget;
} // namespace Ogre

namespace ZelCore {

// The projection of tile (column, row) of an n by n grid (row 0 at the top):
// the camera's projection followed by the clip-space scale by n and the shift
// that centres that tile. For a perspective camera this equals the
// projection sheared and scaled in view space (P * S * Z with S's offsets
// (x - c) w / d and -(y - c) h / d, c = (n - 1) / 2, w and h the near plane's
// size, d its distance); in clip space it holds for orthographic cameras too.
Ogre::Matrix4 tileProjection(const Ogre::Matrix4& projection, int n, int column, int row);

// A picture in 8-bit R, G, B, rows top to bottom, no padding.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Renders the camera's view as n by n tiles of the target's size and joins
// them into one picture n times as wide and as high. Each tile, once read,
// is also handed to `tile` (index = row * n + column) when given. The
// camera's projection is its own again afterwards. False, with the reason,
// when the offscreen target cannot be made or n is below 1.
bool renderTiles(Ogre::RenderTarget* target, Ogre::Camera* camera, int n, RgbPicture* joined,
                 const std::function<void(int index, const RgbPicture& tile)>& tile, std::string* error);

} // namespace ZelCore

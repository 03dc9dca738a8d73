// The icon of a copied material: a 64 x 64 picture of its texture when that
// is a picture (".jpg") or a colour texture ("col_"), read through OGRE's
// pixel conversion whatever the texture's pixel format.
#pragma once

#include <QImage>

#include <string>

namespace Ogre {
class SubEntity;
}

namespace Zel {

// Whether a texture name shows as its own picture on the palette.
bool textureShownAsPicture(const std::string& textureName);

// The texture's top level as an RGBA picture; a null image when the texture
// does not exist or its pixels cannot be read (compressed formats).
QImage texturePicture(const std::string& textureName);

} // namespace Zel

// What an OGRE render target shows, read back as a picture.
#pragma once

#include <QImage>

namespace Ogre {
class RenderTarget;
}

namespace Zel {

// What the target shows now; a null picture when it cannot be read.
QImage targetPicture(Ogre::RenderTarget* target);

} // namespace Zel

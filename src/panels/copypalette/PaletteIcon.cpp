/*
 * Decides by name which textures get a picture on the palette and reads such a picture out of OGRE
 * into a QImage. The reading loads the texture first, then has OGRE convert its top level straight
 * into the image's own memory. A missing texture, a compressed format, an empty size or an OGRE
 * exception gives a null image.
 */
#include "PaletteIcon.h"

#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLogManager.h>
#include <OgrePixelFormat.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

namespace Zel {

bool textureShownAsPicture(const std::string& textureName)
{
    // The ".jpg" may stand anywhere in the name and case counts: "wall.jpg.dds" matches,
    // "wall.JPG" does not. "col_" must be at the start.
    return textureName.find(".jpg") != std::string::npos || textureName.compare(0, 4, "col_") == 0;
}

QImage texturePicture(const std::string& textureName)
{
    Ogre::TexturePtr texture =
        Ogre::TextureManager::getSingleton().getByName(textureName, Ogre::RGN_AUTODETECT);
    if (!texture)
        return QImage();
    try {
        texture->load();
        Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
        if (!buffer || Ogre::PixelUtil::isCompressed(buffer->getFormat()))
            return QImage();
        const int width = static_cast<int>(buffer->getWidth());
        const int height = static_cast<int>(buffer->getHeight());
        if (width <= 0 || height <= 0)
            return QImage();
        QImage picture(width, height, QImage::Format_RGBA8888);
        Ogre::PixelBox target(static_cast<Ogre::uint32>(width), static_cast<Ogre::uint32>(height), 1,
                              Ogre::PF_BYTE_RGBA, picture.bits());
        // OGRE counts the pitch in pixels, Qt in bytes, and RGBA8888 takes four bytes a pixel: 256
        // bytes per line give a pitch of 64.
        target.rowPitch = static_cast<size_t>(picture.bytesPerLine()) / 4;
        target.slicePitch = target.rowPitch * static_cast<size_t>(height);
        // Read from the texture itself (a write-only buffer keeps no copy),
        // converted by OGRE from the buffer's own pixel format.
        buffer->blitToMemory(target);
        return picture;
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("ERROR: copy palette icon of " + textureName + ": "
                                                    + e.getDescription());
        return QImage();
    }
}

} // namespace Zel

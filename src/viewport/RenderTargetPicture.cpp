#include "RenderTargetPicture.h"

#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgrePixelFormat.h>
#include <OgreRenderTarget.h>

namespace Zel {

QImage targetPicture(Ogre::RenderTarget* target)
{
    if (!target || target->getWidth() == 0 || target->getHeight() == 0)
        return QImage();
    // Read straight into the picture: the bytes B, G, R, X of each pixel are
    // a 32-bit picture's layout, whose rows are never padded.
    QImage picture(static_cast<int>(target->getWidth()), static_cast<int>(target->getHeight()), QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    const Ogre::PixelBox box(target->getWidth(), target->getHeight(), 1, Ogre::PF_BYTE_BGRA, picture.bits());
    try {
        target->copyContentsToMemory(box, box);
    } catch (const Ogre::Exception& e) {
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage("ERROR:cannot read the 3D view: " + e.getDescription(), Ogre::LML_CRITICAL);
        return QImage();
    }
    return picture;
}

} // namespace Zel

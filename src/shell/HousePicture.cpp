#include "HousePicture.h"

#include "OperateObject.h"
#include "TiledScreenshot.h"

#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>

namespace Zel {

QImage drawHousePicture(Ogre::RenderWindow* window, ZelCore::OperateObject* controller)
{
    if (!window)
        return QImage();
    if (!controller)
        return targetPicture(window);
    // Drawn into the back buffer and read from there; the next frame of the
    // view draws the marks again.
    controller->hideEditingMarks(true);
    bool drawn = true;
    try {
        window->update(false);
    } catch (const Ogre::Exception& e) {
        drawn = false;
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage("ERROR:cannot draw the house picture: " + e.getDescription(), Ogre::LML_CRITICAL);
    }
    const QImage picture = drawn ? targetPicture(window) : QImage();
    controller->hideEditingMarks(false);
    return picture;
}

} // namespace Zel

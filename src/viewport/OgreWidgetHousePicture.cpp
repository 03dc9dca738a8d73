// The house picture a save stores: the view drawn once more without the
// editing marks (gizmo, colour panel, measure boxes of the selection) and
// read from the back buffer, so that no window over the view shows in it.
#include "OgreWidget.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "RenderTargetPicture.h"
#include "SceneSession.h"

#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>

namespace Zel {

QImage EventHandlingOgreWidget::drawHousePicture()
{
    if (!m_ogreStarted || m_contextLent)
        return QImage();
    Ogre::RenderWindow* window = session().engine().getOgreRenderWindow();
    if (!window)
        return QImage();
    // A web page may have drawn with its own context since the last frame.
    claimRenderContext();
    ZelCore::OperateObject* controller = session().controller();
    if (!controller)
        return targetPicture(window);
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
    // The next frame of the view draws the marks again.
    controller->hideEditingMarks(false);
    return picture;
}

} // namespace Zel

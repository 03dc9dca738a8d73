// The house picture a save stores: the scene drawn once more, with the
// view's camera, into a render texture of the house picture's own size,
// without the editing marks (gizmo, colour panel, measure boxes of the
// selection). Nothing on screen shows in it: neither a window over the view
// nor the view's own size (the plan editor squeezes the view to a line
// while it is shown).
#include "OgreWidget.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "RenderTargetPicture.h"
#include "SceneSession.h"

#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTexture.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

namespace Zel {

namespace {

void logPictureError(const std::string& what)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage("ERROR:cannot draw the house picture: " + what, Ogre::LML_CRITICAL);
}

// The scene as `shown` shows it, drawn into a render texture of the house
// picture's size and read back. The camera's aspect ratio and the viewport
// it last drew for are put back afterwards.
QImage drawOffScreen(Ogre::Viewport& shown)
{
    Ogre::Camera* camera = shown.getCamera();
    if (!camera) {
        logPictureError("the view has no camera");
        return QImage();
    }
    const int width = ScenePictureView::kHousePictureWidth;
    const int height = ScenePictureView::kHousePictureHeight;
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    Ogre::TexturePtr texture;
    const Ogre::Real aspect = camera->getAspectRatio();
    Ogre::Viewport* lastViewport = camera->getViewport();
    QImage picture;
    try {
        texture = textures.createManual("ZelHousePicture", Ogre::RGN_INTERNAL, Ogre::TEX_TYPE_2D, width, height, 0,
                                        Ogre::PF_X8R8G8B8, Ogre::TU_RENDERTARGET);
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        target->setAutoUpdated(false);
        Ogre::Viewport* viewport = target->addViewport(camera);
        viewport->setBackgroundColour(shown.getBackgroundColour());
        viewport->setClearEveryFrame(true);
        viewport->setMaterialScheme(shown.getMaterialScheme());
        viewport->setShadowsEnabled(shown.getShadowsEnabled());
        viewport->setSkiesEnabled(shown.getSkiesEnabled());
        viewport->setVisibilityMask(shown.getVisibilityMask());
        // The frame-rate lines and the loading overlay are the view's, not
        // the house's.
        viewport->setOverlaysEnabled(false);
        camera->setAspectRatio(Ogre::Real(width) / Ogre::Real(height));
        target->update(false);
        picture = targetPicture(target);
    } catch (const Ogre::Exception& e) {
        logPictureError(e.getDescription());
        picture = QImage();
    }
    camera->setAspectRatio(aspect);
    camera->_notifyViewport(lastViewport);
    if (texture) {
        // The render system lets go of the texture before it goes: the
        // view's own target is made the active one again.
        try {
            if (Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem())
                system->_setViewport(&shown);
        } catch (const Ogre::Exception& e) {
            logPictureError(e.getDescription());
        }
        textures.remove(texture);
    }
    return picture;
}

} // namespace

QImage EventHandlingOgreWidget::drawHousePicture()
{
    if (!ogreStarted() || m_contextLent)
        return QImage();
    Ogre::Viewport* viewport = session().engine().getViewPort();
    if (!viewport)
        return QImage();
    // A web page may have drawn with its own context since the last frame.
    claimRenderContext();
    ZelCore::OperateObject* controller = session().controller();
    if (controller)
        controller->hideEditingMarks(true);
    const QImage picture = drawOffScreen(*viewport);
    // The next frame of the view draws the marks again.
    if (controller)
        controller->hideEditingMarks(false);
    return picture;
}

} // namespace Zel

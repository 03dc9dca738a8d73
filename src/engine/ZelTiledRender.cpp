/*
 * Renders a camera's view as a grid of tiles, each as large as the target, and reads them back
 * into memory. renderTiles() takes the camera's own projection, derives a matrix for each tile
 * with tileProjection(), draws it through a TileTarget and copies the pixels to their place in the
 * joined picture. Two scope objects undo the changes to the camera: TileTarget its viewport,
 * ProjectionRestore its projection. They act in their destructors, so an Ogre exception while a
 * tile is drawn also passes through them.
 */
#include "ZelTiledRender.h"

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTarget.h>
#include <OgreRenderTexture.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <atomic>
#include <cstring>

namespace ZelCore {

namespace {

// The viewport of the target that shows the camera, else its first one.
Ogre::Viewport* viewportOf(Ogre::RenderTarget& target, Ogre::Camera* camera)
{
    for (unsigned short i = 0; i < target.getNumViewports(); ++i)
        if (target.getViewport(i)->getCamera() == camera)
            return target.getViewport(i);
    return target.getNumViewports() > 0 ? target.getViewport(0) : nullptr;
}

// The offscreen target the tiles are rendered into, with a viewport set
// like the one the camera has on the target; released when it goes.
class TileTarget {
public:
    TileTarget(unsigned width, unsigned height, Ogre::Camera* camera, Ogre::Viewport* like)
        : m_camera(camera), m_like(like)
    {
        // Texture names must be unique within the manager; the atomic counter gives every
        // TileTarget a name of its own.
        static std::atomic<unsigned> serial{0};
        m_texture = Ogre::TextureManager::getSingleton().createManual(
            "ZelTiledRender" + std::to_string(serial++), Ogre::RGN_INTERNAL, Ogre::TEX_TYPE_2D, width, height, 0,
            Ogre::PF_BYTE_RGB, Ogre::TU_RENDERTARGET);
        m_target = m_texture->getBuffer()->getRenderTarget();
        // The target is drawn when render() asks for it and not along with Ogre's regular frame
        // updates.
        m_target->setAutoUpdated(false);
        Ogre::Viewport* viewport = m_target->addViewport(camera);
        if (like) {
            viewport->setBackgroundColour(like->getBackgroundColour());
            viewport->setClearEveryFrame(like->getClearEveryFrame(), like->getClearBuffers());
            viewport->setSkiesEnabled(like->getSkiesEnabled());
            viewport->setShadowsEnabled(like->getShadowsEnabled());
            viewport->setVisibilityMask(like->getVisibilityMask());
            viewport->setMaterialScheme(like->getMaterialScheme());
        }
        // Overlays are laid out against the viewport, so every tile would carry a whole copy: nine
        // of them in a 3 by 3 picture.
        viewport->setOverlaysEnabled(false);
    }
    ~TileTarget()
    {
        // The viewports go before the texture, because the render target belongs to the texture's
        // buffer.
        if (m_target)
            m_target->removeAllViewports();
        Ogre::TextureManager::getSingleton().remove(m_texture);
        // The camera goes on rendering into the viewport it came from.
        if (m_like && m_like->getCamera() == m_camera)
            m_camera->_notifyViewport(m_like);
    }
    TileTarget(const TileTarget&) = delete;
    TileTarget& operator=(const TileTarget&) = delete;

    // Renders one frame of the camera and reads it.
    void render(RgbPicture& into)
    {
        m_target->update(false);
        const unsigned w = m_target->getWidth(), h = m_target->getHeight();
        into.width = static_cast<int>(w);
        into.height = static_cast<int>(h);
        into.pixels.resize(static_cast<std::size_t>(w) * h * 3);
        // The box only wraps the vector's memory, so the resize must come first. A picture reused
        // at the same size needs no new allocation.
        const Ogre::PixelBox box(w, h, 1, Ogre::PF_BYTE_RGB, into.pixels.data());
        m_target->copyContentsToMemory(box, box);
    }

private:
    Ogre::TexturePtr m_texture;
    Ogre::RenderTexture* m_target = nullptr;
    Ogre::Camera* m_camera;
    Ogre::Viewport* m_like;
};

// Puts the camera's projection back as it was.
class ProjectionRestore {
public:
    explicit ProjectionRestore(Ogre::Camera* camera)
        : m_camera(camera), m_custom(camera->isCustomProjectionMatrixEnabled())
    {
        // While a custom matrix is enabled, this call returns that matrix. Without one there is
        // nothing to save, since Ogre computes the projection from the camera's settings again
        // once the custom one is switched off.
        if (m_custom)
            m_matrix = camera->getProjectionMatrix();
    }
    ~ProjectionRestore()
    {
        if (m_custom)
            m_camera->setCustomProjectionMatrix(true, m_matrix);
        else
            m_camera->setCustomProjectionMatrix(false);
    }

private:
    Ogre::Camera* m_camera;
    bool m_custom;
    Ogre::Matrix4 m_matrix = Ogre::Matrix4::IDENTITY;
};

} // namespace

Ogre::Matrix4 tileProjection(const Ogre::Matrix4& projection, int n, int column, int row)
{
    // For n = 2, column 0, row 0 the centre is 0.5, the x shift 1 and the y shift -1. The view's
    // top left corner (-1, 1) stays at (-1, 1), and its middle (0, 0) moves to (1, -1), the tile's
    // bottom right corner.
    const Ogre::Real centre = static_cast<Ogre::Real>(n - 1) * 0.5f;
    Ogre::Matrix4 tile = Ogre::Matrix4::IDENTITY;
    tile[0][0] = static_cast<Ogre::Real>(n);
    tile[1][1] = static_cast<Ogre::Real>(n);
    tile[0][3] = -2.0f * (static_cast<Ogre::Real>(column) - centre);
    tile[1][3] = 2.0f * (static_cast<Ogre::Real>(row) - centre);
    // The tile matrix stands on the left so that it acts on clip coordinates. Its shifts are
    // multiplied by w there and come out constant after the perspective divide.
    return tile * projection;
}

bool renderTiles(Ogre::RenderTarget* target, Ogre::Camera* camera, int n, RgbPicture* joined,
                 const std::function<void(int index, const RgbPicture& tile)>& tile, std::string* error)
{
    if (!target || !camera || n < 1 || target->getWidth() == 0 || target->getHeight() == 0) {
        if (error)
            *error = "no target, no camera or fewer than one tile";
        return false;
    }
    const unsigned w = target->getWidth(), h = target->getHeight();
    try {
        ProjectionRestore restore(camera);
        // A custom matrix set by the caller is switched off before the projection is read, so the
        // tiles are cut from the camera's own projection. ProjectionRestore has already saved the
        // caller's matrix.
        camera->setCustomProjectionMatrix(false);
        const Ogre::Matrix4 projection = camera->getProjectionMatrix();
        TileTarget offscreen(w, h, camera, viewportOf(*target, camera));
        if (joined) {
            joined->width = static_cast<int>(w) * n;
            joined->height = static_cast<int>(h) * n;
            joined->pixels.assign(static_cast<std::size_t>(joined->width) * joined->height * 3, 0);
        }
        RgbPicture picture;
        for (int i = 0; i < n * n; ++i) {
            const int column = i % n, row = i / n;
            camera->setCustomProjectionMatrix(true, tileProjection(projection, n, column, row));
            offscreen.render(picture);
            if (joined) {
                const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
                const std::size_t joinedRowBytes = static_cast<std::size_t>(joined->width) * 3;
                // With w = 100, h = 50 and n = 2, tile 3 is column 1, row 1. Its first line lands
                // at byte 50 * 600 + 300 = 30300 of the joined picture.
                for (unsigned j = 0; j < h; ++j)
                    std::memcpy(&joined->pixels[(static_cast<std::size_t>(row) * h + j) * joinedRowBytes
                                                + static_cast<std::size_t>(column) * rowBytes],
                                &picture.pixels[j * rowBytes], rowBytes);
            }
            // The next tile overwrites the same picture, so a callback must copy whatever it wants
            // to keep.
            if (tile)
                tile(i, picture);
        }
    } catch (const Ogre::Exception& e) {
        // Tiles handed out before the exception stay with the callback, and joined may be filled
        // in part.
        if (error)
            *error = e.getFullDescription();
        return false;
    }
    return true;
}

} // namespace ZelCore

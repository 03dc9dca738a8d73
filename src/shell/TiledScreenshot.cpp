/*
 * Turns a render target's contents, or a camera's view rendered in tiles, into picture files. Both
 * routes fill an RgbPicture and end in savePicture, which hands its pixels to QImage for encoding.
 * A failed read, render or save is logged if an OGRE log exists, and comes back as false.
 */
#include "TiledScreenshot.h"

#include "ZelTiledRender.h"

#include <OgreLogManager.h>
#include <OgreRenderTarget.h>

#include <QFile>
#include <QImage>
#include <QString>

#include <vector>

namespace Zel {

namespace {

QString fromLocal(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<int>(path.size())));
}

bool savePicture(const ZelCore::RgbPicture& picture, const QString& path)
{
    // The image borrows the pixels without copying them, so picture must outlive it. The row
    // length is given because QImage otherwise expects rows padded to 4 bytes: a row 5 pixels wide
    // takes 15 bytes here, not 16.
    const QImage image(picture.pixels.data(), picture.width, picture.height, picture.width * 3,
                       QImage::Format_RGB888);
    if (image.save(path))
        return true;
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage("ERROR:cannot write the picture " + path.toStdString(), Ogre::LML_CRITICAL);
    return false;
}

} // namespace

bool writeTargetPicture(Ogre::RenderTarget* target, const QString& path)
{
    if (!target || target->getWidth() == 0 || target->getHeight() == 0)
        return false;
    ZelCore::RgbPicture picture;
    picture.width = static_cast<int>(target->getWidth());
    picture.height = static_cast<int>(target->getHeight());
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    // The box wraps the picture's own buffer, so the copy lands there directly; its byte order R,
    // G, B is the one Format_RGB888 expects.
    const Ogre::PixelBox box(target->getWidth(), target->getHeight(), 1, Ogre::PF_BYTE_RGB, picture.pixels.data());
    try {
        target->copyContentsToMemory(box, box);
    } catch (const Ogre::Exception& e) {
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage("ERROR:cannot read the 3D view: " + e.getDescription(), Ogre::LML_CRITICAL);
        return false;
    }
    return savePicture(picture, path);
}

bool renderTiledScreenshot(Ogre::RenderTarget* target, Ogre::Camera* camera, const int& n, const std::string& prefix,
                           const std::string& suffix, const bool& join)
{
    // The camera is not used on this path.
    if (n <= 1)
        return writeTargetPicture(target, fromLocal(prefix + suffix));
    ZelCore::RgbPicture joined;
    bool tilesWritten = true;
    std::string error;
    const bool rendered = ZelCore::renderTiles(
        target, camera, n, join ? &joined : nullptr,
        [&](int index, const ZelCore::RgbPicture& tile) {
            // savePicture stands left of the && so that the remaining tiles are still written
            // after one has failed, while the result stays false.
            if (!join)
                tilesWritten = savePicture(tile, fromLocal("./" + prefix + std::to_string(index) + suffix)) && tilesWritten;
        },
        &error);
    if (!rendered) {
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage("ERROR:tiled render failed: " + error, Ogre::LML_CRITICAL);
        return false;
    }
    return join ? savePicture(joined, fromLocal(prefix + suffix)) : tilesWritten;
}

} // namespace Zel

// What the signed-in window's 3D view shows, for the tests that look at it.
#pragma once

#include "OgreMainWindow.h"
#include "OgreWidget.h"
#include "OgreEditorSystem.h"
#include "PictureCompare.h"

#include <OgreRenderWindow.h>

#include <QDir>
#include <QImage>
#include <QString>

namespace zeltest {

// The picture the 3D view shows after a few frames, kept in the gallery
// under `galleryName`.
inline QImage shownInGallery(Zel::OgreMainWindow* w, const QString& galleryName)
{
    for (int i = 0; i < 3; ++i)
        w->view()->renderFrame();
    const QImage picture = targetPicture(w->engine()->getOgreRenderWindow());
    QDir().mkpath(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery"));
    picture.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/") + galleryName + QStringLiteral(".png"));
    return picture;
}

} // namespace zeltest

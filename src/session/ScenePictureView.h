// What the scene document asks of the 3D view when it saves: the house
// picture, the scene as the view's camera sees it without the editing marks
// (selection boxes, gizmo, colour panel, the lights' markers), whatever is on
// screen over the view or however small the view is laid out (the plan
// editor may have squeezed it to a line); and OGRE's render context made
// current before a save as takes the house entities out of the scene and
// makes them again.
#pragma once

#include <QImage>

namespace Zel {

class ScenePictureView
{
public:
    virtual ~ScenePictureView() = default;

    // The house picture's size in pixels, whatever the view's size.
    static constexpr int kHousePictureWidth = 1024;
    static constexpr int kHousePictureHeight = 768;

    // GUI thread, outside a load: the scene drawn once more, off screen, at
    // the house picture's size, without the editing marks and read back
    // (a null picture when it cannot be drawn or read).
    virtual QImage drawHousePicture() = 0;
    // GUI thread, outside a load: OGRE's render context made current again
    // (web pages draw with contexts of their own on this thread). A view
    // that shares no thread with other contexts needs nothing.
    virtual void claimRenderContext() {}
};

} // namespace Zel

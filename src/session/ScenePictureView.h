// What the scene document asks of the 3D view when it saves: the house
// picture, the scene as the view shows it without the editing marks
// (selection boxes, gizmo, grid) and without any window over the view.
#pragma once

#include <QImage>

namespace Zel {

class ScenePictureView
{
public:
    virtual ~ScenePictureView() = default;

    // GUI thread, outside a load: the scene drawn once more into the view's
    // back buffer without the editing marks and read from there (a null
    // picture when it cannot be drawn or read).
    virtual QImage drawHousePicture() = 0;
};

} // namespace Zel

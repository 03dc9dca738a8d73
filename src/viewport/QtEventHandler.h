// A camera mode of the 3D view: the view forwards its input to the active
// mode and calls its frame update once per frame.
#pragma once

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace Zel {

class QtEventHandler
{
public:
    virtual void keyPressEvent(QKeyEvent* event) = 0;
    virtual void keyReleaseEvent(QKeyEvent* event) = 0;
    virtual void mousePressEvent(QMouseEvent* event) = 0;
    virtual void mouseReleaseEvent(QMouseEvent* event) = 0;
    virtual void mouseDoubleClickEvent(QMouseEvent* event) = 0;
    virtual void mouseMoveEvent(QMouseEvent* event) = 0;
    virtual void wheelEvent(QWheelEvent* event) = 0;
    virtual void frameUpdate(float seconds) = 0;
    // Frames the selected object (the view's key for it went down).
    virtual void frameSelection() = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    // The view owns its modes and deletes them through this interface.
    virtual ~QtEventHandler() = default;
};

} // namespace Zel

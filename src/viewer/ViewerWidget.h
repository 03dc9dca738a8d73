// The viewer's 3D view: the editor's view with its walk camera and nothing
// to edit. W, S, A and D walk, the right mouse button looks around, the
// middle one pans, the wheel moves forward and back, N goes to the next
// recorded viewpoint; clicks select nothing and drops place nothing.
#pragma once

#include "OgreWidget.h"

namespace Velmoor {

class ViewerWidget : public Zel::EventHandlingOgreWidget
{
    Q_OBJECT
public:
    // A view of the session's scene in the viewer that hosts it.
    ViewerWidget(Zel::SceneSession& session, Zel::ViewHost* host, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The viewer's view is its window: closing it ends the viewer.
    void closeEvent(QCloseEvent* event) override;
};

} // namespace Velmoor

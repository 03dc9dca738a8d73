/*
 * Translates Qt input events into the input record behind recordInput(): walk keys and mouse
 * buttons as 1 or 0, the pointer position and a running wheel sum. The key, button, move and wheel
 * handlers drop their event while the view is busy or has no active view.
 */
#include "ViewerWidget.h"

#include "CommandKeys.h"
#include "QtEventHandler.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace Velmoor {

namespace {

// The letters of the editor's walk keys (the viewer does not walk with the arrows).
bool isWalkKey(int key)
{
    using Zel::KeyAction;
    return key == Zel::keyOf(KeyAction::WalkForward) || key == Zel::keyOf(KeyAction::WalkBack)
        || key == Zel::keyOf(KeyAction::WalkLeft) || key == Zel::keyOf(KeyAction::WalkRight);
}

} // namespace

ViewerWidget::ViewerWidget(Zel::SceneSession& session, Zel::ViewHost* host, QWidget* parent)
    : Zel::EventHandlingOgreWidget(session, host, parent)
{
    setAcceptDrops(false);
}

void ViewerWidget::keyPressEvent(QKeyEvent* event)
{
    if (isBusy() || event->isAutoRepeat() || !activeView())
        return;
    if (isWalkKey(event->key()))
        recordInput().keys[event->key()] = 1;
}

void ViewerWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Qt reports a held key as repeated release and press pairs. Without the auto-repeat test the
    // first repeat would clear a walk key that is still down.
    if (isBusy() || event->isAutoRepeat() || !activeView())
        return;
    recordInput().keys[event->key()] = 0;
    if (event->key() == Zel::keyOf(Zel::KeyAction::NextViewPoint) && event->modifiers() == Qt::NoModifier)
        nextViewPoint();
}

void ViewerWidget::mousePressEvent(QMouseEvent* event)
{
    if (isBusy() || !activeView())
        return;
    // Buttons share the map with the keys under their Qt numbers, 2 for right and 4 for middle,
    // well below the letter keys, which start at 65.
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)
        recordInput().keys[static_cast<int>(event->button())] = 1;
}

void ViewerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (isBusy() || !activeView())
        return;
    recordInput().keys[static_cast<int>(event->button())] = 0;
}

// Qt's own handler would pass the second press on to mousePressEvent; the empty body keeps it out
// of the record.
void ViewerWidget::mouseDoubleClickEvent(QMouseEvent*)
{
}

void ViewerWidget::mouseMoveEvent(QMouseEvent* event)
{
    Zel::QtEventHandler* view = activeView();
    if (isBusy() || !view)
        return;
    recordInput().mouse = event->localPos();
    // The free camera pans with the middle button held.
    view->mouseMoveEvent(event);
}

void ViewerWidget::wheelEvent(QWheelEvent* event)
{
    if (isBusy() || !activeView())
        return;
    // Summed, because several events can arrive between frames: two notches of 120 add 240.
    recordInput().wheel += event->angleDelta().y();
}

void ViewerWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Once the focus is gone the key's release goes elsewhere, and the key would stay recorded as
    // held.
    forgetHeldKeys();
}

void ViewerWidget::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void ViewerWidget::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void ViewerWidget::dropEvent(QDropEvent* event)
{
    event->ignore();
}

void ViewerWidget::closeEvent(QCloseEvent* event)
{
    // The base view ignores a close; accepting it here lets the window go.
    event->accept();
}

} // namespace Velmoor

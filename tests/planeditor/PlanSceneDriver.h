// Drives a plan scene with synthesized mouse events in scene coordinates;
// no window is needed.
#pragma once

#include "DiagramScene.h"
#include "PatientWait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>

#include <functional>

namespace plantest {

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "plan_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = nullptr;
    if (!instance) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        instance = new QApplication(argc, argv);
    }
    return *instance;
}

inline void mouse(QGraphicsScene& scene, QEvent::Type type, const QPointF& p, Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(p);
    e.setLastScenePos(p);
    e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
    e.setButtons(type == QEvent::GraphicsSceneMouseRelease || type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton
                                                                                                       : button);
    e.setButtonDownScenePos(button, p);
    QCoreApplication::sendEvent(&scene, &e);
}

inline void moveTo(QGraphicsScene& s, const QPointF& p) { mouse(s, QEvent::GraphicsSceneMouseMove, p); }

// Cursor to p, then a left click there.
inline void click(QGraphicsScene& s, const QPointF& p)
{
    moveTo(s, p);
    mouse(s, QEvent::GraphicsSceneMousePress, p);
    mouse(s, QEvent::GraphicsSceneMouseRelease, p);
}

inline void rightClick(QGraphicsScene& s, const QPointF& p)
{
    mouse(s, QEvent::GraphicsSceneMousePress, p, Qt::RightButton);
    mouse(s, QEvent::GraphicsSceneMouseRelease, p, Qt::RightButton);
}

inline void wheel(QGraphicsScene& s, int delta)
{
    QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
    e.setDelta(delta);
    QCoreApplication::sendEvent(&s, &e);
}

// Processes events until the condition holds or the patient wait is up.
inline bool waitFor(const std::function<bool()>& condition, int ms = zeltest::kPatientWaitMs)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Draws a room polygon through the given cursor points (mode 1 unless told).
inline Zel::DiagramItems* drawRoom(Zel::DiagramScene& scene, const std::vector<QPointF>& cursor, int mode = 1)
{
    scene.setItemType(Zel::DiagramPolygon);
    scene.setMode(mode);
    for (const QPointF& p : cursor)
        click(scene, p);
    Zel::DiagramItems* item = scene.currentItem();
    rightClick(scene, cursor.back());
    return item;
}

// Inserts a door or window at `at` and drags it onto the edge near `near`.
inline Zel::DiagramItems* insertOpening(Zel::DiagramScene& scene, int type, const QPointF& at, const QPointF& near)
{
    scene.setMode(Zel::DiagramScene::InsertItem);
    scene.setItemType(type);
    click(scene, at);
    Zel::DiagramItems* item = scene.currentItem();
    item->placeOnEdgeNear(near);
    return item;
}

} // namespace plantest

/*
 * Drives the 3D view from a timer that tick() stops under a modal dialog; resume() then checks
 * again every 50 ms until it can restart it.
 */
#include "FrameTimer.h"

#include "OgreWidget.h"

#include <QApplication>
#include <QTimer>

#include <utility>

namespace Zel {

FrameTimer::FrameTimer(std::function<EventHandlingOgreWidget*()> view)
    : m_view(std::move(view))
    , m_timer(std::make_unique<QTimer>())
{
    connect(m_timer.get(), &QTimer::timeout, this, &FrameTimer::tick);
    m_timer->setInterval(1);
}

FrameTimer::~FrameTimer() = default;

void FrameTimer::release()
{
    // A resume() still queued finds no timer and ends its chain.
    m_timer.reset();
}

void FrameTimer::tick()
{
    QTimer* timer = m_timer.get();
    if (timer && QApplication::activeModalWidget()) {
        timer->stop();
        resume();
        return;
    }
    if (EventHandlingOgreWidget* v = m_view())
        if (v->frameDue())
            v->update();
}

void FrameTimer::resume()
{
    QTimer* timer = m_timer.get();
    // An active timer means another call has already restarted it.
    if (!timer || timer->isActive())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        m_pausedUnder = nullptr;
        timer->start();
        return;
    }
    // Repeated checks under the same dialog skip the redraw; a different dialog gets one.
    if (modal != m_pausedUnder) {
        m_pausedUnder = modal;
        if (EventHandlingOgreWidget* v = m_view())
            v->redrawScene();
    }
    QTimer::singleShot(50, this, &FrameTimer::resume);
}

} // namespace Zel

// The frame timer: every millisecond the 3D view is asked for a frame when
// one is due. No frame runs while a modal dialog is up (its event loop would
// run the paint path from inside the command that opened it): the timer
// pauses and resumes once no modal dialog is up any more, and what a closed
// menu or an earlier dialog uncovered is drawn again from the scene as it
// stands, once for each dialog that comes up meanwhile.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace Zel {

class EventHandlingOgreWidget;

class FrameTimer : public QObject
{
    Q_OBJECT
public:
    // view: the 3D view at the time of each frame (null: none is drawn).
    explicit FrameTimer(std::function<EventHandlingOgreWidget*()> view);
    ~FrameTimer() override;

    // The timer (null once released).
    QTimer* timer() const { return m_timer.get(); }
    // No frame runs any more: the timer goes.
    void release();

public slots:
    // One turn of the timer.
    void tick();

private:
    // Frames resume once no modal dialog is up any more.
    void resume();

    std::function<EventHandlingOgreWidget*()> m_view;
    std::unique_ptr<QTimer> m_timer;
    // The modal dialog the frames last paused for: the 3D view is drawn
    // again once for each new one.
    QPointer<QWidget> m_pausedUnder;
};

} // namespace Zel

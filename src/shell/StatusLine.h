// The main window's status bar. It is there from the start, so that a
// message coming or going never changes the 3D view's size, and it writes
// its messages into a strip of the screen that the frame-stats panel and the
// buttons standing over the bar leave free.
#pragma once

#include <QRect>
#include <QStatusBar>

namespace Zel {

class StatusLine : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    // The strip, in screen coordinates, where messages are written.
    void setMessageStrip(const QRect& screenStrip);
    // Where the current message is written, in the bar's coordinates: the
    // strip where the bar lies under it, else the whole bar.
    QRect messageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_strip;
};

} // namespace Zel

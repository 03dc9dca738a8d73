// The frame of the dialogs that show a service page: the dialog's picture
// (its size, and its shape where the picture is transparent) or, while the
// picture is missing, a plain frame of a fixed size with a title band. The
// dialog has no window frame: dragging it anywhere outside its page moves it.
// The online resources (where the frame and button pictures are) are made
// known before the picture is read.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace Zel {

struct PageFrameLook {
    QString picture;    // resource path; may be empty
    QSize plainSize;    // the size without a picture
    int bandHeight;     // the title band of the plain frame
    QRect titleRect;    // where the plain frame writes the window title
};

class PageFrameDialog : public QDialog
{
public:
    PageFrameDialog(const PageFrameLook& look, QWidget* parent, Qt::WindowFlags flags = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    PageFrameLook m_look;
    QPixmap m_background;
    QPoint m_dragOffset;
};

} // namespace Zel

/*
 * Settles on one of two looks when the dialog is built: a picture that loads gives the size and is
 * all that gets painted, otherwise the fixed plain size and a painted band serve. The mouse
 * handlers share m_dragOffset, which a press sets before moves use it.
 */
#include "PageFrameDialog.h"

#include "DialogPictures.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

namespace Zel {

PageFrameDialog::PageFrameDialog(const PageFrameLook& look, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_look(look)
{
    // The frames' pictures and the pictures of their buttons are online
    // resources.
    initDialogPictures();
    if (!look.picture.isEmpty())
        m_background = QPixmap(look.picture);
    if (m_background.isNull()) {
        setFixedSize(look.plainSize);
        return;
    }
    setFixedSize(m_background.size());
    if (m_background.hasAlphaChannel())
        setMask(m_background.mask());
}

void PageFrameDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!m_background.isNull()) {
        painter.drawPixmap(0, 0, m_background);
        return;
    }
    painter.fillRect(rect(), QColor(232, 236, 241));
    painter.fillRect(QRect(0, 0, width(), m_look.bandHeight), QColor(44, 62, 86));
    painter.setPen(Qt::white);
    painter.drawText(m_look.titleRect, Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
}

void PageFrameDialog::mousePressEvent(QMouseEvent* event)
{
    // The point gripped within the frame: a press at (130, 90) on a dialog at (100, 50) keeps (30,
    // 40), so a move to (200, 100) puts its corner at (170, 60).
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
}

void PageFrameDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPos() - m_dragOffset);
}

} // namespace Zel

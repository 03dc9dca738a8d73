/*
 * Turns a left-button press, not its release, into a signal carrying the label itself, so one slot
 * can serve several labels.
 */
#include "HClickedLabel.h"

#include <QMouseEvent>

namespace Zel {

HClickedLabel::HClickedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void HClickedLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Clicked(this);
}

} // namespace Zel

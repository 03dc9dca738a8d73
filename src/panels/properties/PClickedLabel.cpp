/*
 * Emits Clicked with the label itself for each mouse release it receives.
 */
#include "PClickedLabel.h"

namespace Zel {

PClickedLabel::PClickedLabel(QWidget* parent)
    : QLabel(parent)
{
    setText(text);
}

void PClickedLabel::mouseReleaseEvent(QMouseEvent*)
{
    emit Clicked(this);
}

} // namespace Zel

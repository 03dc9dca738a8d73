/*
 * Builds a style sheet that gives a button one background picture per state.
 */
#include "ImageButton.h"

#include <QPushButton>

namespace Zel {

void setButtonImages(QPushButton* button, const QString& normal, const QString& hover,
                     const QString& pressed)
{
    // The pressed rule must follow the hover rule: a held button matches both, and the later one
    // wins.
    button->setStyleSheet(
        QStringLiteral("QPushButton{border: 0;}"
                       "QPushButton{background-image: url(%1);}"
                       "QPushButton:hover{background-image: url(%2);}"
                       "QPushButton:pressed{background-image: url(%3);}")
            .arg(normal, hover, pressed));
}

} // namespace Zel

/*
 * Skins push buttons through style sheets and builds a close button on top of that. The pictures
 * are resource paths, so they must be registered before they can show.
 */
#include "ImageButton.h"

#include "DialogPictures.h"

#include <QPushButton>

namespace Zel {

void setButtonImages(QPushButton* button, const QString& normal, const QString& hover,
                     const QString& pressed)
{
    // The three-argument arg() fills all places in one pass, so a "%2" inside a path stays as it
    // is.
    button->setStyleSheet(
        QStringLiteral("QPushButton{border: 0;}"
                       "QPushButton{background-image: url(%1);}"
                       "QPushButton:hover{background-image: url(%2);}"
                       "QPushButton:pressed{background-image: url(%3);}")
            .arg(normal, hover, pressed));
}

QPushButton* addCloseButton(QWidget* window, const QPoint& topLeft)
{
    initDialogPictures();
    // The window is the parent and deletes the button; a click only hides both.
    auto* button = new QPushButton(window);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setGeometry(topLeft.x(), topLeft.y(), 15, 15);
    button->setFlat(true);
    button->setAutoFillBackground(true);
    setButtonImages(button, QStringLiteral(":/OpenButton/btn_close.png"), QStringLiteral(":/OpenButton/btn_close2.png"),
                    QStringLiteral(":/OpenButton/btn_close3.png"));
    QObject::connect(button, &QPushButton::clicked, window, &QWidget::hide);
    return button;
}

} // namespace Zel

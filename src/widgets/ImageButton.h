#pragma once

#include <QPoint>
#include <QString>

class QPushButton;
class QWidget;

namespace Zel {
// Gives a button the three-state picture look of the skinned dialogs: no
// border, `normal` / `hover` / `pressed` as background pictures.
void setButtonImages(QPushButton* button, const QString& normal, const QString& hover,
                     const QString& pressed);

// The close button of the skinned dialogs and panels: 15 x 15 at `topLeft`
// on `window`, named "closeButton", flat, with the three close pictures of
// the dialog pictures (DialogPictures.h); a click hides the window.
QPushButton* addCloseButton(QWidget* window, const QPoint& topLeft);
} // namespace Zel

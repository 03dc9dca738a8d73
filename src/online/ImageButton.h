#pragma once

#include <QString>

class QPushButton;

namespace Zel {
// Gives a button the three-state picture look of the skinned dialogs: no
// border, `normal` / `hover` / `pressed` as background pictures.
void setButtonImages(QPushButton* button, const QString& normal, const QString& hover,
                     const QString& pressed);
} // namespace Zel

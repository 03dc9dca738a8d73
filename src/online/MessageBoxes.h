// The program's two plain message boxes.
#pragma once

#include <QString>

// Modal box titled "信息" with the program icon, kept on top, one OK button.
void showInfoMessage(const QString& text);
// Modal box titled "错误" with the program icon, one OK button.
void showErrorMessage(const QString& text);

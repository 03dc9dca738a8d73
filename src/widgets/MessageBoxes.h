// The program's message boxes. All are modal: the caller reads the answer on
// the next line.
#pragma once

#include <QString>

// Modal box titled "信息" with the program icon, kept on top, one OK button.
void showInfoMessage(const QString& text);
// Modal box titled "错误" with the program icon, one OK button.
void showErrorMessage(const QString& text);
// The main window's question box over the active window, titled
// "Quorvane(Beta1.0)". kind 1: Yes and No; kind 2: Yes, No and Cancel; any
// other kind: OK alone. Returns 0 for OK or Yes, 1 for No, 2 for Cancel or a
// box closed any other way.
int showQuestion(const QString& text, int kind);

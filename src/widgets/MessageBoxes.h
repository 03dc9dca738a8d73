// The program's message boxes. All are modal: the caller reads the answer on
// the next line.
#pragma once

#include <QString>

class QWidget;

// Modal box titled "信息" with the program icon, kept on top, one OK button.
void showInfoMessage(const QString& text);
// Modal box titled "错误" with the program icon, one OK button.
void showErrorMessage(const QString& text);
// The main window's question box over the active window, titled
// "Quorvane(Beta1.0)". kind 1: Yes and No; kind 2: Yes, No and Cancel; any
// other kind: OK alone. Returns 0 for OK or Yes, 1 for No, 2 for Cancel or a
// box closed any other way.
int showQuestion(const QString& text, int kind);

// Boxes in Qt's own look (Qt's icon, no program icon, modal, the keyboard
// left to Qt), each with the title given:
// An information box with one OK button, over parent when one is given.
void showTitledInfo(const QString& title, const QString& text, QWidget* parent = nullptr);
// A question with Yes and No; true for Yes.
bool askYesNo(const QString& title, const QString& text);
// A critical box titled "错误" with one OK button.
void showCriticalError(const QString& text);

// The question whether to save a changed scene first, over parent, titled
// "Quorvane(Beta1.0)": the text with 保存 (the default), 不保存 and 取消
// (Escape). Returns 0 for 保存, 1 for 不保存, 2 for 取消 or a box closed
// any other way.
int askSaveDiscardCancel(QWidget* parent, const QString& text);

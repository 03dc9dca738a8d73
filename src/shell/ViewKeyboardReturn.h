// Gives the view on screen (the 3D view, or the plan editor while it is up)
// the keyboard back once a dialog or message box has closed and left it to
// no one. Without a window manager nothing activates the main window again
// after a modal window goes, and even with one Qt gives the keyboard to no
// widget when the window had none before: the walk keys, and over the plan
// Ctrl+S and Ctrl+Q, would do nothing until a click into the view.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace Zel {

class ViewKeyboardReturn : public QObject
{
    Q_OBJECT
public:
    // window: the main window; viewOnScreen: the view on screen, the 3D
    // view or the plan editor (null when there is none).
    ViewKeyboardReturn(QWidget* window, std::function<QWidget*()> viewOnScreen, QObject* parent = nullptr);
    ~ViewKeyboardReturn() override;

    // Gives the view the keyboard when no other window or control of the
    // main window holds it and no modal window or menu is up; true when the
    // view has it (or was given it) afterwards.
    bool returnKeyboard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<QWidget*()> m_viewOnScreen;
    bool m_queued = false;
};

} // namespace Zel

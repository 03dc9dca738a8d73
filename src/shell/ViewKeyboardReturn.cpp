#include "ViewKeyboardReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace Zel {

ViewKeyboardReturn::ViewKeyboardReturn(QWidget* window, std::function<QWidget*()> viewOnScreen, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_viewOnScreen(std::move(viewOnScreen))
{
    qApp->installEventFilter(this);
}

ViewKeyboardReturn::~ViewKeyboardReturn()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ViewKeyboardReturn::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog (a message box, a file dialog, a page dialog) that goes: once
    // the event loop has run its hiding through, the keyboard is looked at.
    if (event->type() == QEvent::Hide && !m_queued) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && dialog != m_window) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                m_queued = false;
                returnKeyboard();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ViewKeyboardReturn::returnKeyboard()
{
    QWidget* view = m_viewOnScreen ? m_viewOnScreen() : nullptr;
    if (!m_window || !view || !m_window->isVisible() || m_window->isMinimized() || !view->isVisible())
        return false;
    // Another dialog is still up, or a menu: the keyboard is theirs.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    QWidget* active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    // Another window that is still shown (a panel, a page dialog) holds it.
    if (active && active != m_window && active->isVisible())
        return false;
    // A control of the main window other than the view holds it.
    if (active == m_window && focus && focus != view && focus->isVisible() && focus->window() == m_window)
        return false;
    if (!m_window->isActiveWindow())
        m_window->activateWindow();
    if (!view->hasFocus())
        view->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

} // namespace Zel

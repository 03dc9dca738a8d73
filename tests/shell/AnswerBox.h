// Answers the message box that a call opens: waits for it, records what it
// showed and presses a button (or closes it). Never hangs: a box still up
// after 10 s is closed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace zeltest {

struct Seen {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    bool onTop = false;
    bool found = false;
};

// Runs `show` and, once a message box is up, hands it to `act` (which answers
// or closes it). Never hangs: a box not answered within 10 s is closed.
inline void onBox(const std::function<void()>& show, const std::function<void(QMessageBox*)>& act)
{
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        act(box);
    });
    poll.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(10000);
    show();
}

// Runs `show` and, once its box is up, records the box and presses `answer`
// (or closes it with Escape when answer is NoButton).
inline Seen answerBox(const std::function<void()>& show, QMessageBox::StandardButton answer)
{
    Seen seen;
    onBox(show, [&](QMessageBox* box) {
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.buttons = box->standardButtons();
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (answer == QMessageBox::NoButton)
            box->reject();
        else
            box->button(answer)->click();
    });
    return seen;
}

} // namespace zeltest

#include "MessageBoxes.h"

#include "DialogPictures.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Gives the keyboard back to the widget that had it when a box opened (the
// 3D view keeps walking after "viewpoint recorded"). Without a window
// manager nothing else would re-activate its window.
class FocusReturn {
public:
    // A box that opens right after another (two in one command) finds no
    // widget with the keyboard yet: it returns the keyboard to where the
    // first box would have.
    FocusReturn() : m_widget(QApplication::focusWidget())
    {
        if (!m_widget)
            m_widget = pending();
    }
    // From the event loop, once the box is gone for good.
    ~FocusReturn()
    {
        if (!m_widget)
            return;
        pending() = m_widget;
        QTimer::singleShot(0, m_widget.data(), [widget = m_widget] {
            // Another box is up by now: it gives the keyboard back when it goes.
            if (QApplication::activeModalWidget())
                return;
            if (pending() == widget)
                pending() = nullptr;
            if (!widget || !widget->isVisible())
                return;
            if (!widget->window()->isActiveWindow())
                widget->window()->activateWindow();
            widget->setFocus(Qt::ActiveWindowFocusReason);
        });
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    static QPointer<QWidget>& pending()
    {
        static QPointer<QWidget> widget;
        return widget;
    }

    QPointer<QWidget> m_widget;
};

} // namespace

void showInfoMessage(const QString& text)
{
    Zel::initDialogPictures();
    QMessageBox box;
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.setWindowTitle(QStringLiteral("信息"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/icons/icon.ico")));
    box.setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));
    box.setStandardButtons(QMessageBox::Ok);
    box.setText(text);
    const FocusReturn focus;
    box.exec();
}

void showErrorMessage(const QString& text)
{
    Zel::initDialogPictures();
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("错误"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/icons/icon.ico")));
    box.setStandardButtons(QMessageBox::Ok);
    box.setText(text);
    const FocusReturn focus;
    box.exec();
}

int showQuestion(const QString& text, int kind)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (kind == 1)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (kind == 2)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quorvane(Beta1.0)"), text, buttons,
                    QApplication::activeWindow());
    const FocusReturn focus;
    box.exec();
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Ok || answer == QMessageBox::Yes)
        return 0;
    if (answer == QMessageBox::No)
        return 1;
    return 2;
}

void showTitledInfo(const QString& title, const QString& text, QWidget* parent)
{
    QMessageBox::information(parent, title, text);
}

bool askYesNo(const QString& title, const QString& text)
{
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void showCriticalError(const QString& text)
{
    QMessageBox::critical(nullptr, QStringLiteral("错误"), text);
}

int askSaveDiscardCancel(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorvane(Beta1.0)"), text, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return 0;
    if (box.clickedButton() == discard)
        return 1;
    return 2;
}

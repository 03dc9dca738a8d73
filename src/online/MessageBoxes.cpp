/*
 * Builds message boxes on the stack and runs each modally, so a call returns only after the user
 * has answered. The information and error boxes register the picture resources first, because
 * their icon paths resolve only after that.
 */
#include "MessageBoxes.h"

#include "OnlineResources.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

void showInfoMessage(const QString& text)
{
    Zel::initOnlineResources();
    QMessageBox box;
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.setWindowTitle(QStringLiteral("信息"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/icons/icon.ico")));
    box.setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));
    box.setStandardButtons(QMessageBox::Ok);
    box.setText(text);
    box.exec();
}

void showErrorMessage(const QString& text)
{
    Zel::initOnlineResources();
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("错误"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/icons/icon.ico")));
    box.setStandardButtons(QMessageBox::Ok);
    box.setText(text);
    box.exec();
}

// A kind of 1 offers Yes and No, 2 adds Cancel, and other values show just OK.
int showQuestion(const QString& text, int kind)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (kind == 1)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (kind == 2)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quorvane(Beta1.0)"), text, buttons,
                    QApplication::activeWindow());
    box.exec();
    // Callers get 0 for OK or Yes, 1 for No, and 2 for Cancel or when no standard button was
    // clicked.
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Ok || answer == QMessageBox::Yes)
        return 0;
    if (answer == QMessageBox::No)
        return 1;
    return 2;
}

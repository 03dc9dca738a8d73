#include "MessageBoxes.h"

#include "OnlineResources.h"

#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

namespace {

void showBox(const QString& title, const QString& text, bool onTop)
{
    Zel::initOnlineResources();
    QMessageBox box;
    box.setWindowTitle(title);
    box.setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));
    box.setIconPixmap(QPixmap(QStringLiteral(":/icons/icon.ico")));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    if (onTop)
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

void showInfoMessage(const QString& text)
{
    showBox(QStringLiteral("信息"), text, true);
}

void showErrorMessage(const QString& text)
{
    showBox(QStringLiteral("错误"), text, false);
}

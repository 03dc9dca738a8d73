// The online service's address, the signed-in user and the question boxes.
#include "OgreMainWindow.h"
#include "OgreMainWindowText.h"

#include "OgreEditorSystem.h"
#include "OnlineRequest.h"

#include <QApplication>
#include <QMessageBox>

namespace Zel {

void OgreMainWindow::readServerUrl()
{
    m_account.serverUrl = Zel::readServerUrl(QCoreApplication::applicationDirPath());
}

void OgreMainWindow::setUserName(const QString& name)
{
    m_account.userName = name;
    if (m_engine)
        m_engine->setCurrentUserName(name.toStdString());
}

int OgreMainWindow::showMessage(const QString& text, int kind)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (kind == 1)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (kind == 2)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kWindowTitle), text, buttons,
                    QApplication::activeWindow());
    const int answer = box.exec();
    if (answer == QMessageBox::Ok || answer == QMessageBox::Yes)
        return 0;
    if (answer == QMessageBox::No)
        return 1;
    return 2;
}

} // namespace Zel

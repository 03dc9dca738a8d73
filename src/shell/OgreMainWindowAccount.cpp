// The online service's address, the signed-in user and the question boxes.
#include "OgreMainWindow.h"

#include "MessageBoxes.h"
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
    if (engine())
        engine()->setCurrentUserName(name.toStdString());
}

int OgreMainWindow::showMessage(const QString& text, int kind)
{
    return showQuestion(text, kind);
}

} // namespace Zel

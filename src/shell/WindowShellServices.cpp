#include "WindowShellServices.h"

#include "OgreEditorSystem.h"
#include "OgreMainWindow.h"
#include "OnlineRequest.h"

#include <QCoreApplication>

namespace Zel {

WindowShellServices::WindowShellServices(OgreMainWindow& window) : m_window(window)
{
    m_account.serverUrl = readServerUrl(QCoreApplication::applicationDirPath());
}

void WindowShellServices::setUserName(const QString& name)
{
    m_account.userName = name;
    if (ZelCore::OgreEditorSystem* engine = m_window.engine())
        engine->setCurrentUserName(name.toStdString());
}

} // namespace Zel

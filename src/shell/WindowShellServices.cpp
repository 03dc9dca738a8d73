/*
 * Fills in the service address once, at construction, and stores the user name before telling the
 * callback, so a callback that reads userName() already gets the new one.
 */
#include "WindowShellServices.h"

#include "OnlineRequest.h"

#include <QCoreApplication>

namespace Zel {

WindowShellServices::WindowShellServices(std::function<void(const QString& user)> userNamed)
    : m_userNamed(std::move(userNamed))
{
    // applicationDirPath() needs the application object, so it must exist before this one is
    // built.
    m_account.serverUrl = readServerUrl(QCoreApplication::applicationDirPath());
}

void WindowShellServices::setUserName(const QString& name)
{
    m_account.userName = name;
    if (m_userNamed)
        m_userNamed(name);
}

} // namespace Zel

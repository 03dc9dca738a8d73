// The main window as the online dialogs see it (ShellServices): the
// service's address read from "serInfo.ini" in the program folder, the
// signed-in user (told on to whoever the window gives), and the last
// sign-in's session token, in memory only.
#pragma once

#include "ShellServices.h"

#include <functional>

namespace Zel {

class WindowShellServices : public ShellServices
{
public:
    // userNamed: told each user that signs in (the engine keeps the name).
    explicit WindowShellServices(std::function<void(const QString& user)> userNamed);

    QString serverUrl() const override { return m_account.serverUrl; }
    QString userName() const override { return m_account.userName; }
    void setUserName(const QString& name) override;
    QByteArray sessionToken() const override { return m_account.sessionToken; }
    void setSessionToken(const QByteArray& token) override { m_account.sessionToken = token; }

private:
    std::function<void(const QString& user)> m_userNamed;
    struct Account {
        QString serverUrl;
        QString userName;
        // The last sign-in's session: in memory only.
        QByteArray sessionToken;
    } m_account;
};

} // namespace Zel

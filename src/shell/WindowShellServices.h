// The main window as the online dialogs see it (ShellServices): the
// service's address read from "serInfo.ini" in the program folder, the
// signed-in user (the engine is told too), and the last sign-in's session
// token, in memory only.
#pragma once

#include "ShellServices.h"

namespace Zel {

class OgreMainWindow;

class WindowShellServices : public ShellServices
{
public:
    explicit WindowShellServices(OgreMainWindow& window);

    QString serverUrl() const override { return m_account.serverUrl; }
    QString userName() const override { return m_account.userName; }
    void setUserName(const QString& name) override;
    QByteArray sessionToken() const override { return m_account.sessionToken; }
    void setSessionToken(const QByteArray& token) override { m_account.sessionToken = token; }

private:
    OgreMainWindow& m_window;
    struct Account {
        QString serverUrl;
        QString userName;
        // The last sign-in's session: in memory only.
        QByteArray sessionToken;
    } m_account;
};

} // namespace Zel

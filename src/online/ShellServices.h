// What the online dialogs need of the main window: the service's base
// address and the signed-in user. The main window implements it; tests and
// tools use BasicShellServices.
#pragma once

#include <QByteArray>
#include <QString>

namespace Zel {

class ShellServices {
public:
    virtual ~ShellServices() = default;
    // "http://" + server + "/": the base of every request and page address.
    virtual QString serverUrl() const = 0;
    // The signed-in user; empty before the first sign-in.
    virtual QString userName() const = 0;
    // Records the signed-in user (the main window also tells the engine).
    virtual void setUserName(const QString& name) = 0;
    // The session token the service gave the last sign-in (empty before
    // one): sent with every request that changes something for the user.
    // Kept in memory only, never written or shown anywhere.
    virtual QByteArray sessionToken() const = 0;
    virtual void setSessionToken(const QByteArray& token) = 0;
};

// Plain holder of the values.
class BasicShellServices : public ShellServices {
public:
    explicit BasicShellServices(const QString& serverUrl = QString()) : m_serverUrl(serverUrl) {}
    QString serverUrl() const override { return m_serverUrl; }
    void setServerUrl(const QString& url) { m_serverUrl = url; }
    QString userName() const override { return m_userName; }
    void setUserName(const QString& name) override { m_userName = name; }
    QByteArray sessionToken() const override { return m_sessionToken; }
    void setSessionToken(const QByteArray& token) override { m_sessionToken = token; }

private:
    QString m_serverUrl;
    QString m_userName;
    QByteArray m_sessionToken;
};

} // namespace Zel

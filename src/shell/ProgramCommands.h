// The main window's commands around the scene: the log window shown,
// searched and filtered by level, the graphics settings shown, the help web
// site opened in the desktop's browser, the customer-service page, and
// signing in again.
#pragma once

#include "DesktopBrowser.h"

#include <QObject>
#include <QString>
#include <QUrl>

namespace Zel {

class OgreMainWindow;

class ProgramCommands : public QObject
{
    Q_OBJECT
public:
    explicit ProgramCommands(OgreMainWindow& window) : m_window(window) {}

    // The help web site: the "Help/url" setting, else the built-in address.
    QUrl helpUrl() const;
    // The customer-service page: the "CustomerService/url" setting, else
    // "duihua.aspx" on the service the program signed in to (serInfo.ini);
    // empty (logged) when the setting is not an http or https address.
    QString customerServiceUrl() const;
    // The customer-service page loaded from its start and shown.
    void openCustomerService();
    // Opens the help site in the desktop's browser; tests answer in its
    // place.
    const BrowserOpener& desktopBrowser() const { return m_desktopBrowser; }
    void setDesktopBrowser(BrowserOpener opener) { m_desktopBrowser = std::move(opener); }

public slots:
    // The sign-in dialog again: accepted, both service pages load again for
    // the user now signed in; refused, the program ends.
    void relogin();
    void showLogDlg();
    void showGraphicsCfgDlg();
    void searchLog();
    void toggleLogMessages();
    void showHelp();

private:
    OgreMainWindow& m_window;
    BrowserOpener m_desktopBrowser = openWithDesktopServices;
};

} // namespace Zel

// The main window's commands around the scene: the log window shown,
// searched and filtered by level, the graphics settings shown, the help web
// site opened in the desktop's browser, the customer-service page, and
// signing in again.
#pragma once

#include "DesktopBrowser.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QMainWindow;

namespace Zel {

class CommandWindow;
class CustomerServiceView;
class GraphicsSettingsWidget;
class SceneSession;
class ShellServices;
class ZelLogin;
class ZelLogView;
struct ShellUi;

class ProgramCommands : public QObject
{
    Q_OBJECT
public:
    // What comes later or goes with the window's teardown (null then).
    struct Links {
        std::function<ZelLogin*()> login;
        std::function<SceneSession*()> session;
    };
    // The log window, the graphics settings and the customer-service page
    // are ui's panels; the panels' content is the commands' window's; the
    // window is the parent of the search dialog and shows the status line.
    ProgramCommands(QMainWindow& window, const ShellUi& ui, const ShellServices& account, CommandWindow& commands,
                    Links links);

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
    void clearLog();
    void toggleLogMessages();
    void showHelp();

private:
    ZelLogView* logView() const;
    GraphicsSettingsWidget* graphicsSettings() const;

    QMainWindow& m_window;
    const ShellUi& m_ui;
    const ShellServices& m_account;
    CommandWindow& m_commands;
    Links m_links;
    BrowserOpener m_desktopBrowser = openWithDesktopServices;
};

} // namespace Zel

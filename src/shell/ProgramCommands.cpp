/*
 * Carries out menu commands by finding the panel concerned in the shared ShellUi and acting on it;
 * a command whose panel is missing does nothing. The two web addresses are built alike: a default,
 * replaced by a non-empty setting, then checked for scheme and host before use. Signing in again
 * reaches the login dialog and the session through callables, because either may be gone during
 * teardown, and then either resets the service pages or closes the program.
 */
#include "ProgramCommands.h"

#include "CommandWindow.h"
#include "CustomerServiceView.h"
#include "GraphicsSettingsWidget.h"
#include "OgreEditorSystem.h"
#include "OnlineRequest.h"
#include "PanelContent.h"
#include "SceneSession.h"
#include "ShellServices.h"
#include "ShellUi.h"
#include "ZelLogView.h"
#include "ZelLogin.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>

namespace Zel {

// The window, ui, account and commands are kept as references, so they must outlive this object;
// only the links are moved in.
ProgramCommands::ProgramCommands(QMainWindow& window, const ShellUi& ui, const ShellServices& account,
                                 CommandWindow& commands, Links links)
    : m_window(window)
    , m_ui(ui)
    , m_account(account)
    , m_commands(commands)
    , m_links(std::move(links))
{
}

ZelLogView* ProgramCommands::logView() const
{
    // The cast gives null both for an empty slot and for a widget of another type, so callers test
    // the result.
    return qobject_cast<ZelLogView*>(m_ui.panels[static_cast<int>(ShellPanel::Log)].data());
}

GraphicsSettingsWidget* ProgramCommands::graphicsSettings() const
{
    return qobject_cast<GraphicsSettingsWidget*>(m_ui.panels[static_cast<int>(ShellPanel::GraphicsSettings)].data());
}

void ProgramCommands::relogin()
{
    ZelLogin* login = m_links.login();
    if (!login)
        return;
    // exec blocks until the dialog closes; closing it without signing in counts as refused and
    // ends the program.
    if (login->exec() != QDialog::Accepted) {
        // Ends the program: the close handler tears down without asking,
        // because the engine no longer reports a scene.
        if (SceneSession* session = m_links.session())
            session->engine().setIsInitialised(false);
        // Must come after the engine flag is cleared, since the close handler reads that state.
        QApplication::closeAllWindows();
        return;
    }
    // Both pages load again for the user now signed in.
    PanelContent& panels = m_commands.panelContent();
    panels.webProductsBackToHome();
    panels.houseListBackToHome();
}

QUrl ProgramCommands::helpUrl() const
{
    QString address = QStringLiteral(ZEL_HELP_URL);
    if (GraphicsSettingsWidget* settings = graphicsSettings()) {
        const QString configured = settings->value(QStringLiteral("Help/url")).trimmed();
        if (!configured.isEmpty())
            address = configured;
    }
    // Strict parsing leaves a malformed address invalid instead of repairing it; showHelp then
    // refuses it.
    return QUrl(address, QUrl::StrictMode);
}

QString ProgramCommands::customerServiceUrl() const
{
    // The page of the service the program signs in to, as every other page.
    QString address = serviceUrl(m_account.serverUrl(), QStringLiteral("duihua.aspx")).toString();
    // The setting is read on each call, so a change takes effect without a restart. A setting of
    // blanks only is trimmed to empty and keeps the service's address.
    if (GraphicsSettingsWidget* settings = graphicsSettings()) {
        const QString configured = settings->value(QStringLiteral("CustomerService/url")).trimmed();
        if (!configured.isEmpty())
            address = configured;
    }
    // Only a web address is shown in the page.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        logLine(QStringLiteral("The customer-service address \"%1\" is not an http or https address; it is not opened")
                    .arg(address.left(200)),
                LogWarning);
        // Callers must take an empty string as no page to load.
        return QString();
    }
    return address;
}

void ProgramCommands::openCustomerService()
{
    auto* page = qobject_cast<CustomerServiceView*>(m_ui.panels[static_cast<int>(ShellPanel::CustomerService)].data());
    if (!page)
        return;
    // Loaded again on each call, so an earlier conversation page is not simply brought back.
    page->openServicePage();
    page->show();
}

void ProgramCommands::showHelp()
{
    const QUrl url = helpUrl();
    const QString scheme = url.scheme().toLower();
    // Only a web address goes to the desktop's browser: a file, a program or
    // any other scheme taken from the settings is refused.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        logLine(QStringLiteral("The help address \"%1\" is not an http or https address; it is not opened")
                    .arg(url.toString()),
                LogWarning);
        return;
    }
    // Without a desktop browser the user is told the address.
    openInDesktopBrowser(url, m_desktopBrowser);
}

void ProgramCommands::showLogDlg()
{
    if (ZelLogView* log = logView())
        log->show();
}

void ProgramCommands::showGraphicsCfgDlg()
{
    if (GraphicsSettingsWidget* settings = graphicsSettings())
        settings->show();
}

void ProgramCommands::toggleLogMessages()
{
    ZelLogView* log = logView();
    if (!log)
        return;
    auto checked = [this](const char* name) {
        QAction* a = m_ui.actions.value(QString::fromLatin1(name));
        // An action missing from the map counts as checked, so its level stays visible rather than
        // vanishing with no menu entry to bring it back.
        return !a || a->isChecked();
    };
    // The order is debug, info, error, warning; error stands before warning, so keep it when
    // changing the call.
    log->setLevelsShown(checked("debugLogAction"), checked("infoLogAction"), checked("errorLogAction"),
                        checked("warningLogAction"));
}

void ProgramCommands::clearLog()
{
    if (ZelLogView* log = logView())
        log->list()->clear();
}

void ProgramCommands::searchLog()
{
    ZelLogView* log = logView();
    if (!log)
        return;
    bool ok = false;
    const QString keyword = QInputDialog::getText(&m_window, QString::fromUtf8("搜索日志信息"),
                                                  QString::fromUtf8("关键字 : "), QLineEdit::Normal, QString(), &ok);
    // Cancel and an empty keyword both end the search quietly, without a status message.
    if (!ok || keyword.isEmpty())
        return;
    // A negative result means no match; the message then stays in the status line for 5000 ms,
    // that is five seconds.
    if (log->selectNextMatch(keyword) < 0)
        m_window.statusBar()->showMessage(QStringLiteral("日志信息中没有找到“%1”").arg(keyword), 5000);
}

} // namespace Zel

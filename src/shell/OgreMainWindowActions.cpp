// The main window's actions and menus, built from the command tables, the
// help link and the log window's commands.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "DesktopBrowser.h"
#include "GraphicsSettingsWidget.h"
#include "OnlineRequest.h"
#include "PlanDesignCommands.h"
#include "ShellResources.h"
#include "ZelLogView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainterPath>
#include <QStatusBar>
#include <QUrl>

namespace Zel {

// Turns rows of two tables into the window's QActions and QMenus and files them in m_ui by member
// name, so later code finds them by string. createActions makes the rows not marked fromMenus;
// createMenus then looks those up and makes the marked ones as it meets them, so it has to run
// second. Slots are found by name at run time, through receiverOf for the window and its command
// objects and through connectPlanActions for the plan commands. The remaining methods open the
// log, settings, help and customer-service windows, where a configured address takes precedence
// over the default one.
QAction* OgreMainWindow::action(const QString& member) const
{
    return m_ui.actions.value(member);
}

// An unknown name, or a call before createMenus, gives null and adds nothing to the map.
QMenu* OgreMainWindow::menu(const QString& member) const
{
    return m_ui.menus.value(member);
}

// Call it once, after the actions and m_planCommands exist. A second call would connect the same
// actions again, and one trigger would then run the slot twice. Rows whose slot the plan commands
// lack are passed over here.
void OgreMainWindow::connectPlanActions()
{
    std::size_t count = 0;
    const ShellActionRow* rows = shellActionRows(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const char* slot = rows[i].slot;
        QAction* a = action(QString::fromLatin1(rows[i].member));
        if (a && slot && m_planCommands
            && m_planCommands->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot).constData()) >= 0)
            connect(a, SIGNAL(triggered()), m_planCommands, QByteArray("1").append(slot).constData());
    }
}

// The first candidate with the slot wins, and the window comes first. indexOfSlot also searches
// base classes, so an inherited slot such as close() resolves to the window. A command object that
// does not exist yet is skipped; with no match the result is null and the action stays
// unconnected.
QObject* OgreMainWindow::receiverOf(const char* slot) const
{
    // indexOfSlot compares text exactly, so the table's spelling is first brought to Qt's normal
    // form, without spare spaces or const references.
    const QByteArray signature = QMetaObject::normalizedSignature(slot);
    QObject* const candidates[] = {const_cast<OgreMainWindow*>(this), sceneFiles(), sceneSaves(), editCommands(),
                                   cameraCommands()};
    for (QObject* object : candidates)
        if (object && object->metaObject()->indexOfSlot(signature.constData()) >= 0)
            return object;
    return nullptr;
}

// The window is the action's parent and deletes it. The slot name is known only at run time, so
// the connection string is built by hand: the leading "1" is the code the SLOT macro puts before a
// signature.
QAction* OgreMainWindow::makeAction(const ShellActionRow& row)
{
    auto* a = new QAction(tr(row.text), this);
    a->setObjectName(QString::fromLatin1(row.member));
    if (row.statusTip)
        a->setStatusTip(QString::fromUtf8(row.statusTip));
    if (row.icon)
        a->setIcon(QIcon(QString::fromLatin1(row.icon)));
    if (row.checkable) {
        a->setCheckable(true);
        // This emits toggled but not triggered, so setting the start state does not run the row's
        // command.
        a->setChecked(row.checked);
    }
    // The window or the command object whose slot the row names (the plan
    // commands come with the views: connectPlanActions).
    if (QObject* receiver = row.slot ? receiverOf(row.slot) : nullptr)
        connect(a, SIGNAL(triggered()), receiver, QByteArray("1").append(row.slot).constData());
    m_ui.actions.insert(QString::fromLatin1(row.member), a);
    return a;
}

// The command objects and the log view must exist by now, because connections to them are made
// only here or in makeAction.
void OgreMainWindow::createActions()
{
    initShellResources();
    std::size_t count = 0;
    const ShellActionRow* rows = shellActionRows(&count);
    for (std::size_t i = 0; i < count; ++i)
        if (!rows[i].fromMenus)
            makeAction(rows[i]);

    // The group is exclusive by default and reports which action fired, so one handler serves both
    // play actions.
    m_ui.animationGroup = new QActionGroup(this);
    m_ui.animationGroup->addAction(action(QStringLiteral("indoorPlayAction")));
    m_ui.animationGroup->addAction(action(QStringLiteral("outdoorPlayAction")));
    connect(m_ui.animationGroup, &QActionGroup::triggered, cameraCommands(), &CameraCommands::animationControl);

    if (ZelLogView* log = logView())
        connect(action(QStringLiteral("clearLogAction")), &QAction::triggered, log->list(), &QListWidget::clear);
}

void OgreMainWindow::createMenus()
{
    initShellResources();
    menuBar()->setStyleSheet(menuBarStyleSheet());
    std::size_t actionCount = 0;
    const ShellActionRow* rows = shellActionRows(&actionCount);
    std::size_t menuCount = 0;
    const ShellMenuRow* menus = shellMenuRows(&menuCount);
    for (std::size_t m = 0; m < menuCount; ++m) {
        QMenu* menu = menuBar()->addMenu(tr(menus[m].title));
        menu->setObjectName(QString::fromLatin1(menus[m].member));
        m_ui.menus.insert(QString::fromLatin1(menus[m].member), menu);
        if (menus[m].menu == ShellMenu::File) {
            // Added before the table's entries, so the submenu stands first in its menu.
            m_ui.recentFilesMenu = menu->addMenu(tr("最近打开文件"));
            m_ui.recentFilesMenu->setObjectName(QStringLiteral("menuRecentFiles"));
            m_ui.recentFilesMenu->setEnabled(false);
            updateRecentFileMenu();
        }
        // The entry list ends with a null pointer. A name without an action is made from its
        // fromMenus row and is then found in the map if another menu lists it; a name matching no
        // row is left out.
        for (const char* const* entry = menus[m].entries; *entry; ++entry) {
            QAction* a = action(QString::fromLatin1(*entry));
            if (!a) {
                // Created with its menu.
                for (std::size_t i = 0; i < actionCount && !a; ++i)
                    if (rows[i].fromMenus && qstrcmp(rows[i].member, *entry) == 0)
                        a = makeAction(rows[i]);
            }
            if (a)
                menu->addAction(a);
        }
        // The log's list gets the same QAction objects as the menu, so a check mark changed in one
        // place shows in both.
        if (menus[m].menu == ShellMenu::Log && logView())
            for (const char* name : kLogListActions)
                logView()->list()->addAction(action(QString::fromLatin1(name)));
    }
    menuBar()->setVisible(true);
    // Styling waits until the menus are filled, since setMenuStyle measures their content.
    for (std::size_t m = 0; m < menuCount; ++m)
        setMenuStyle(m_ui.menus.value(QString::fromLatin1(menus[m].member)));
}

// Rebuilds the submenu from scratch; before createMenus it does nothing. An empty list leaves the
// submenu disabled.
void OgreMainWindow::updateRecentFileMenu()
{
    if (!m_ui.recentFilesMenu)
        return;
    m_ui.recentFilesMenu->clear();
    const QStringList files = m_parts->recentFiles ? m_parts->recentFiles->files() : QStringList();
    for (const QString& file : files) {
        QAction* entry = m_ui.recentFilesMenu->addAction(file);
        // The path is captured by value because the loop's reference ends with the loop. The
        // command object is looked up on the click, so a missing one is simply ignored.
        connect(entry, &QAction::triggered, this, [this, file] {
            if (SceneFileCommands* commands = sceneFiles())
                commands->openRecentFile(file);
        });
    }
    m_ui.recentFilesMenu->setEnabled(!files.isEmpty());
}

// The rounded mask is cut to the size hint of this moment. If a menu 300 pixels high later grew to
// 330, its bottom 30 pixels would be clipped, so call this again after adding entries.
void OgreMainWindow::setMenuStyle(QMenu* menu)
{
    if (!menu)
        return;
    menu->setStyleSheet(menuStyleSheet());
    const QSize size = menu->sizeHint();
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 7.0, 7.0, Qt::AbsoluteSize);
    const QPolygon polygon = path.toFillPolygon(QTransform()).toPolygon();
    menu->setMask(QRegion(polygon, Qt::OddEvenFill));
}

// A setting of blanks only counts as unset. Strict parsing makes a malformed address invalid
// instead of repairing it, and showHelp then refuses it without falling back to the built-in one.
QUrl OgreMainWindow::helpUrl() const
{
    QString address = QStringLiteral(ZEL_HELP_URL);
    if (m_graphicsSettings) {
        const QString configured = m_graphicsSettings->value(QStringLiteral("Help/url")).trimmed();
        if (!configured.isEmpty())
            address = configured;
    }
    return QUrl(address, QUrl::StrictMode);
}

// Returns an empty string when the address is refused, so callers must expect one.
QString OgreMainWindow::customerServiceUrl() const
{
    // The page of the service the program signs in to, as every other page.
    QString address = serviceUrl(serverUrl(), QStringLiteral("duihua.aspx")).toString();
    if (m_graphicsSettings) {
        const QString configured = m_graphicsSettings->value(QStringLiteral("CustomerService/url")).trimmed();
        if (!configured.isEmpty())
            address = configured;
    }
    // Only a web address is shown in the page.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test catches what the other two let through: an http scheme followed by only a path
    // parses as valid but names no server.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        logLine(QStringLiteral("The customer-service address \"%1\" is not an http or https address; it is not opened")
                    .arg(address.left(200)),
                LogWarning);
        return QString();
    }
    return address;
}

void OgreMainWindow::openCustomerService()
{
    if (!m_parts || !m_parts->customerService)
        return;
    m_parts->customerService->openServicePage();
    m_parts->customerService->show();
}

void OgreMainWindow::showHelp()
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
    openInDesktopBrowser(url, desktopBrowser);
}

void OgreMainWindow::showLogDlg()
{
    if (ZelLogView* log = logView())
        log->show();
}

void OgreMainWindow::showGraphicsCfgDlg()
{
    if (m_graphicsSettings)
        m_graphicsSettings->show();
}

// Sends all four levels afresh, whichever action was triggered. A missing action counts as
// checked, so its level stays visible. The arguments go in the order debug, info, error, warning.
void OgreMainWindow::toggleLogMessages()
{
    ZelLogView* log = logView();
    if (!log)
        return;
    auto checked = [this](const char* name) {
        QAction* a = action(QString::fromLatin1(name));
        return !a || a->isChecked();
    };
    log->setLevelsShown(checked("debugLogAction"), checked("infoLogAction"), checked("errorLogAction"),
                        checked("warningLogAction"));
}

void OgreMainWindow::searchLog()
{
    ZelLogView* log = logView();
    if (!log)
        return;
    bool ok = false;
    const QString keyword = QInputDialog::getText(this, QString::fromUtf8("搜索日志信息"),
                                                  QString::fromUtf8("关键字 : "), QLineEdit::Normal, QString(), &ok);
    if (!ok || keyword.isEmpty())
        return;
    // A negative result means no match; the notice leaves the status bar after five seconds.
    if (log->selectNextMatch(keyword) < 0)
        statusBar()->showMessage(QStringLiteral("日志信息中没有找到“%1”").arg(keyword), 5000);
}

} // namespace Zel

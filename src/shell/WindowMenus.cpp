/*
 * Builds the window's actions and menus from the command and menu tables and files them in the
 * shared ShellUi under their table names. createActions has to run before createMenus, which finds
 * the actions by name and itself makes only those marked as coming from the menus.
 * updateRecentFileMenu can run at any time and refills its submenu from the current list. Objects
 * that may be missing are reached through links or the commands' targets at the moment of use.
 */
#include "WindowMenus.h"

#include "OgreMainWindowText.h"
#include "RecentFiles.h"
#include "SceneFileCommands.h"
#include "ShellResources.h"
#include "ShellUi.h"
#include "WindowCommands.h"
#include "ZelLogView.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainterPath>

namespace Zel {

namespace {

// The menu and action texts, as the window has always translated them.
QString windowText(const char* text)
{
    // Translations are found by context as well as text, so a different context would leave the
    // source text showing.
    return QCoreApplication::translate(kWindowTranslationContext, text);
}

} // namespace

WindowMenus::WindowMenus(QMainWindow& window, ShellUi& ui, WindowCommands& commands, Links links)
    : m_window(window)
    , m_ui(ui)
    , m_commands(commands)
    , m_links(std::move(links))
{
}

// The connection keeps a reference to the row, so the row must outlive the action. The name in the
// row becomes both the object name and the key in m_ui.actions.
QAction* WindowMenus::makeAction(const ShellCommandRow& row)
{
    QString text = windowText(row.text);
    if (row.command)
        text += menuKeyText(*row.command);
    auto* a = new QAction(text, &m_window);
    a->setObjectName(QString::fromLatin1(row.member));
    if (row.statusTip)
        a->setStatusTip(QString::fromUtf8(row.statusTip));
    if (row.icon)
        a->setIcon(QIcon(QString::fromLatin1(row.icon)));
    if (row.checkable) {
        // Setting the starting state does not run the command: setChecked emits toggled, not
        // triggered.
        a->setCheckable(true);
        a->setChecked(row.checked);
    }
    // The action runs its row (on the command objects there are then).
    QObject::connect(a, &QAction::triggered, &m_commands, [this, &row] { m_commands.run(row); });
    m_ui.actions.insert(QString::fromLatin1(row.member), a);
    return a;
}

void WindowMenus::createActions()
{
    initShellResources();
    for (const ShellCommandRow& row : shellCommandRows())
        if (row.member && !row.fromMenus)
            makeAction(row);

    // One play at a time.
    m_ui.animationGroup = new QActionGroup(&m_window);
    // Looked up by name, so these two names must match the command table and the rows must already
    // have been made by the loop above.
    m_ui.animationGroup->addAction(m_ui.actions.value(QStringLiteral("indoorPlayAction")));
    m_ui.animationGroup->addAction(m_ui.actions.value(QStringLiteral("outdoorPlayAction")));
}

void WindowMenus::createMenus()
{
    initShellResources();
    QMenuBar* bar = m_window.menuBar();
    bar->setStyleSheet(menuBarStyleSheet());
    std::size_t menuCount = 0;
    const ShellMenuRow* menus = shellMenuRows(&menuCount);
    for (std::size_t m = 0; m < menuCount; ++m) {
        QMenu* menu = bar->addMenu(windowText(menus[m].title));
        menu->setObjectName(QString::fromLatin1(menus[m].member));
        m_ui.menus.insert(QString::fromLatin1(menus[m].member), menu);
        // Added ahead of the table's entries, so the recent files come first in the file menu. The
        // submenu starts disabled and updateRecentFileMenu enables it once there are files.
        if (menus[m].menu == ShellMenu::File) {
            m_ui.recentFilesMenu = menu->addMenu(windowText("最近打开文件"));
            m_ui.recentFilesMenu->setObjectName(QStringLiteral("menuRecentFiles"));
            m_ui.recentFilesMenu->setEnabled(false);
            updateRecentFileMenu();
        }
        // The entry list ends with a null pointer. An entry that matches no row is left out of the
        // menu.
        for (const char* const* entry = menus[m].entries; *entry; ++entry) {
            QAction* a = m_ui.actions.value(QString::fromLatin1(*entry));
            if (!a) {
                // Created with its menu.
                for (const ShellCommandRow& row : shellCommandRows())
                    if (!a && row.fromMenus && row.member && qstrcmp(row.member, *entry) == 0)
                        a = makeAction(row);
            }
            if (a)
                menu->addAction(a);
        }
        // Done after the entries, so actions made along with this menu can already be found by
        // name.
        if (ZelLogView* log = m_links.logView(); menus[m].menu == ShellMenu::Log && log)
            for (const char* name : kLogListActions)
                log->list()->addAction(m_ui.actions.value(QString::fromLatin1(name)));
    }
    bar->setVisible(true);
    // Styled last because the mask is cut to the menu's size, which depends on its entries. The
    // recent-files menu is not in m_ui.menus and gets no mask here, so its changing length is not
    // clipped.
    for (std::size_t m = 0; m < menuCount; ++m)
        setMenuStyle(m_ui.menus.value(QString::fromLatin1(menus[m].member)));
}

void WindowMenus::updateRecentFileMenu()
{
    // Before createMenus has made the submenu there is nothing to fill.
    if (!m_ui.recentFilesMenu)
        return;
    m_ui.recentFilesMenu->clear();
    RecentFiles* recent = m_links.recentFiles();
    // No list object is treated like an empty list: the submenu ends up cleared and disabled.
    const QStringList files = recent ? recent->files() : QStringList();
    WindowCommands* commands = &m_commands;
    for (const QString& file : files) {
        QAction* entry = m_ui.recentFilesMenu->addAction(file);
        // The path is captured by value because the list is local to this call, and the scene-file
        // commands are looked up only when the entry is chosen.
        QObject::connect(entry, &QAction::triggered, commands, [commands, file] {
            if (SceneFileCommands* files = commands->targets().files)
                files->openRecentFile(file);
        });
    }
    m_ui.recentFilesMenu->setEnabled(!files.isEmpty());
}

void WindowMenus::setMenuStyle(QMenu* menu)
{
    if (!menu)
        return;
    // The style sheet goes first, since it can change the size hint that the mask is built from.
    menu->setStyleSheet(menuStyleSheet());
    const QSize size = menu->sizeHint();
    QPainterPath path;
    // For a size hint of 200 by 300 the shape is that rectangle with corners of radius 7; what
    // lies outside it is neither drawn nor clickable.
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 7.0, 7.0, Qt::AbsoluteSize);
    const QPolygon polygon = path.toFillPolygon(QTransform()).toPolygon();
    menu->setMask(QRegion(polygon, Qt::OddEvenFill));
}

} // namespace Zel

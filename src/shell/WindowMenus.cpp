#include "WindowMenus.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "ExportCommands.h"
#include "OgreMainWindow.h"
#include "OgreMainWindowText.h"
#include "ProgramCommands.h"
#include "RecentFiles.h"
#include "SceneFileCommands.h"
#include "ScreenshotCommands.h"
#include "ShellResources.h"
#include "ShellUi.h"
#include "WindowScreenModes.h"
#include "ZelLogView.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainterPath>

namespace Zel {

namespace {

// The menu and action texts, as the window has always translated them.
QString windowText(const char* text)
{
    return QCoreApplication::translate(kWindowTranslationContext, text);
}

} // namespace

void WindowMenus::connectPlanActions(QObject* planCommands)
{
    std::size_t count = 0;
    const ShellActionRow* rows = shellActionRows(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const char* slot = rows[i].slot;
        QAction* a = m_window.action(QString::fromLatin1(rows[i].member));
        if (a && slot && planCommands
            && planCommands->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot).constData()) >= 0)
            QObject::connect(a, SIGNAL(triggered()), planCommands, QByteArray("1").append(slot).constData());
    }
}

QObject* WindowMenus::receiverOf(const char* slot) const
{
    const QByteArray signature = QMetaObject::normalizedSignature(slot);
    QObject* const candidates[] = {&m_window,
                                   m_window.sceneFiles(),
                                   m_window.sceneSaves(),
                                   m_window.editCommands(),
                                   m_window.cameraCommands(),
                                   m_window.screenshots(),
                                   m_window.exporter(),
                                   &m_window.programCommands(),
                                   &m_window.screenModes()};
    for (QObject* object : candidates)
        if (object && object->metaObject()->indexOfSlot(signature.constData()) >= 0)
            return object;
    return nullptr;
}

QAction* WindowMenus::makeAction(const ShellActionRow& row)
{
    auto* a = new QAction(windowText(row.text), &m_window);
    a->setObjectName(QString::fromLatin1(row.member));
    if (row.statusTip)
        a->setStatusTip(QString::fromUtf8(row.statusTip));
    if (row.icon)
        a->setIcon(QIcon(QString::fromLatin1(row.icon)));
    if (row.checkable) {
        a->setCheckable(true);
        a->setChecked(row.checked);
    }
    // The window or the command object whose slot the row names (the plan
    // commands come with the views: connectPlanActions).
    if (QObject* receiver = row.slot ? receiverOf(row.slot) : nullptr)
        QObject::connect(a, SIGNAL(triggered()), receiver, QByteArray("1").append(row.slot).constData());
    m_ui.actions.insert(QString::fromLatin1(row.member), a);
    return a;
}

void WindowMenus::createActions()
{
    initShellResources();
    std::size_t count = 0;
    const ShellActionRow* rows = shellActionRows(&count);
    for (std::size_t i = 0; i < count; ++i)
        if (!rows[i].fromMenus)
            makeAction(rows[i]);

    m_ui.animationGroup = new QActionGroup(&m_window);
    m_ui.animationGroup->addAction(m_window.action(QStringLiteral("indoorPlayAction")));
    m_ui.animationGroup->addAction(m_window.action(QStringLiteral("outdoorPlayAction")));
    QObject::connect(m_ui.animationGroup, &QActionGroup::triggered, m_window.cameraCommands(),
                     &CameraCommands::animationControl);

    if (ZelLogView* log = m_window.logView())
        QObject::connect(m_window.action(QStringLiteral("clearLogAction")), &QAction::triggered, log->list(),
                         &QListWidget::clear);
}

void WindowMenus::createMenus()
{
    initShellResources();
    QMenuBar* bar = m_window.menuBar();
    bar->setStyleSheet(menuBarStyleSheet());
    std::size_t actionCount = 0;
    const ShellActionRow* rows = shellActionRows(&actionCount);
    std::size_t menuCount = 0;
    const ShellMenuRow* menus = shellMenuRows(&menuCount);
    for (std::size_t m = 0; m < menuCount; ++m) {
        QMenu* menu = bar->addMenu(windowText(menus[m].title));
        menu->setObjectName(QString::fromLatin1(menus[m].member));
        m_ui.menus.insert(QString::fromLatin1(menus[m].member), menu);
        if (menus[m].menu == ShellMenu::File) {
            m_ui.recentFilesMenu = menu->addMenu(windowText("最近打开文件"));
            m_ui.recentFilesMenu->setObjectName(QStringLiteral("menuRecentFiles"));
            m_ui.recentFilesMenu->setEnabled(false);
            updateRecentFileMenu();
        }
        for (const char* const* entry = menus[m].entries; *entry; ++entry) {
            QAction* a = m_window.action(QString::fromLatin1(*entry));
            if (!a) {
                // Created with its menu.
                for (std::size_t i = 0; i < actionCount && !a; ++i)
                    if (rows[i].fromMenus && qstrcmp(rows[i].member, *entry) == 0)
                        a = makeAction(rows[i]);
            }
            if (a)
                menu->addAction(a);
        }
        if (menus[m].menu == ShellMenu::Log && m_window.logView())
            for (const char* name : kLogListActions)
                m_window.logView()->list()->addAction(m_window.action(QString::fromLatin1(name)));
    }
    bar->setVisible(true);
    for (std::size_t m = 0; m < menuCount; ++m)
        setMenuStyle(m_ui.menus.value(QString::fromLatin1(menus[m].member)));
}

void WindowMenus::updateRecentFileMenu()
{
    if (!m_ui.recentFilesMenu)
        return;
    m_ui.recentFilesMenu->clear();
    RecentFiles* recent = m_window.recentFiles();
    const QStringList files = recent ? recent->files() : QStringList();
    OgreMainWindow* window = &m_window;
    for (const QString& file : files) {
        QAction* entry = m_ui.recentFilesMenu->addAction(file);
        QObject::connect(entry, &QAction::triggered, window, [window, file] {
            if (SceneFileCommands* commands = window->sceneFiles())
                commands->openRecentFile(file);
        });
    }
    m_ui.recentFilesMenu->setEnabled(!files.isEmpty());
}

void WindowMenus::setMenuStyle(QMenu* menu)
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

} // namespace Zel

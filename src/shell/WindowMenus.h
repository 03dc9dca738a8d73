// The main window's actions and menus, made from the command and menu
// tables (ShellActions.cpp): each action runs its row of the command table
// (WindowCommands), its text followed by the key the key table gives the
// command; the menus styled and rounded, and the recent-files menu
// following the recent-file list.
#pragma once

#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace Zel {

class RecentFiles;
class WindowCommands;
class ZelLogView;
struct ShellCommandRow;
struct ShellUi;

class WindowMenus
{
public:
    // What comes later or goes with the window's teardown (null then).
    struct Links {
        std::function<RecentFiles*()> recentFiles;
        std::function<ZelLogView*()> logView;
    };
    // The actions and menus go into ui, their parent is the window.
    WindowMenus(QMainWindow& window, ShellUi& ui, WindowCommands& commands, Links links);

    // Every action of the table that is not made with its menu and the play
    // actions' group.
    void createActions();
    // The menu bar's menus with their actions, the recent-files menu among
    // the file menu's.
    void createMenus();
    // The recent-files menu lists the recent files again.
    void updateRecentFileMenu();

private:
    QAction* makeAction(const ShellCommandRow& row);
    // A menu's style sheet and rounded shape.
    void setMenuStyle(QMenu* menu);

    QMainWindow& m_window;
    ShellUi& m_ui;
    WindowCommands& m_commands;
    Links m_links;
};

} // namespace Zel

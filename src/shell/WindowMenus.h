// The main window's actions and menus, made from the action and menu tables
// (ShellActions.cpp): each action connected to the first object that has the
// slot its row names (the window or one of its command objects; the
// house-design actions reach the plan commands once those exist), the menus
// styled and rounded, and the recent-files menu following the recent-file
// list.
#pragma once

class QAction;
class QMenu;
class QObject;

namespace Zel {

class OgreMainWindow;
struct ShellActionRow;
struct ShellUi;

class WindowMenus
{
public:
    // The actions and menus go into ui, their parent is the window.
    WindowMenus(OgreMainWindow& window, ShellUi& ui) : m_window(window), m_ui(ui) {}

    // Every action of the table that is not made with its menu, the play
    // actions' group and the log list's clear action.
    void createActions();
    // The menu bar's menus with their actions, the recent-files menu among
    // the file menu's.
    void createMenus();
    // The house-design actions connected to the plan commands.
    void connectPlanActions(QObject* planCommands);
    // The recent-files menu lists the recent files again.
    void updateRecentFileMenu();

private:
    QAction* makeAction(const ShellActionRow& row);
    // The object whose slot an action row names (the window or a command).
    QObject* receiverOf(const char* slot) const;
    // A menu's style sheet and rounded shape.
    void setMenuStyle(QMenu* menu);

    OgreMainWindow& m_window;
    ShellUi& m_ui;
};

} // namespace Zel

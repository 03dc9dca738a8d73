// The menu commands' keys for the whole main window. The 3D view runs the
// keys of the command table itself while it has the keyboard; these
// shortcuts give the same keys to the rest of the window (the menu bar after
// Escape, a panel's list, a docked window), where until now they did
// nothing. A text field keeps its own keys (Ctrl+A, Ctrl+C ...): Qt lets a
// focused editor claim a standard key before a window shortcut sees it.
#pragma once

#include "CommandKeys.h"

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QMenuBar;
class QShortcut;
class QWidget;

namespace Zel {

class CommandShortcuts : public QObject
{
    Q_OBJECT
public:
    using ActionOf = std::function<QAction*(const char* member)>;
    // Runs the command a key asks for by its id (the window's command table).
    using RunCommand = std::function<void(KeyCommand)>;

    // Shortcuts on `window` (which owns them; the window's owner owns this) for every row of the key table that names a menu
    // action and is a command key (held with Control or Alt, or a function
    // key). A key the menu bar uses to open a menu (Alt and a title's
    // underlined letter) stays the menu bar's outside the view.
    // A key pressed while the menu bar holds the keyboard (a menu was left
    // with Escape) ends the menu bar's hold: the keyboard goes back to
    // `home` (the 3D view), and the menu's title is no longer highlighted.
    using Home = std::function<QWidget*()>;
    CommandShortcuts(QWidget* window, const QMenuBar* menuBar, ActionOf actionOf, RunCommand runCommand, Home home);

    // The key sequences given to the window, for the window's own checks.
    std::vector<QKeySequence> sequences() const;

private:
    void run(const KeyRow& row);

    ActionOf m_actionOf;
    RunCommand m_runCommand;
    Home m_home;
    const QMenuBar* m_menuBar = nullptr;
    std::vector<QShortcut*> m_shortcuts;
};

} // namespace Zel

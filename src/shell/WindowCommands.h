// The window's commands run from their one table (ShellActions.h): the row
// of a menu action, or the command a key or the 3D view asks for by its id.
// What a command runs on comes from the window as it is at that moment
// (nothing runs once the window's parts are torn down).
#pragma once

#include "ShellActions.h"

#include <QObject>

#include <functional>

namespace Zel {

class WindowCommands : public QObject
{
    Q_OBJECT
public:
    explicit WindowCommands(std::function<CommandTargets()> targets) : m_targets(std::move(targets)) {}

    CommandTargets targets() const { return m_targets(); }
    void run(const ShellCommandRow& row) const;
    // The command a key or the 3D view asks for, run as its row says: a
    // command that tears the 3D view down once the key's handler has
    // returned, never under it; one that ends a multiple selection held in
    // the view ends it. A command the table does not have is a program
    // error (logged).
    void runKey(KeyCommand command);

private:
    std::function<CommandTargets()> m_targets;
};

} // namespace Zel

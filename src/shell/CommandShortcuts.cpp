/*
 * Gives the window a shortcut for each key row that passes the constructor's filter and sends its
 * activation through run(). There the keyboard first leaves the menu bar, then the menu action is
 * asked whether it is enabled, and last the command runs by its id.
 */
#include "CommandShortcuts.h"

#include <QAction>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>

namespace Zel {

namespace {

bool isFunctionKey(int key)
{
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

bool isCommandKey(const KeyRow& row)
{
    // Shift alone does not count: Shift+A is left out, Ctrl+Shift+A and F5 are taken.
    return (row.modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0 || isFunctionKey(row.key);
}

bool isMenuMnemonic(const QMenuBar* menuBar, const QKeySequence& sequence)
{
    if (!menuBar)
        return false;
    // A title "&File" yields Alt+F. The titles are read only during construction, so the menu bar
    // must be filled by then.
    for (const QAction* title : menuBar->actions())
        if (QKeySequence::mnemonic(title->text()) == sequence)
            return true;
    return false;
}

} // namespace

CommandShortcuts::CommandShortcuts(QWidget* window, const QMenuBar* menuBar, ActionOf actionOf, RunCommand runCommand,
                                   Home home)
    : QObject(nullptr)
    , m_actionOf(std::move(actionOf))
    , m_runCommand(std::move(runCommand))
    , m_home(std::move(home))
    , m_menuBar(menuBar)
{
    for (const KeyRow& row : commandKeys()) {
        const QKeySequence sequence = keySequenceOf(row);
        if (!row.action || !isCommandKey(row) || isMenuMnemonic(menuBar, sequence))
            continue;
        auto* shortcut = new QShortcut(sequence, window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setObjectName(QString::fromLatin1(row.action) + QStringLiteral("Key"));
        // The row is captured by reference, so the key table must outlive these shortcuts.
        connect(shortcut, &QShortcut::activated, this, [this, &row] { run(row); });
        m_shortcuts.push_back(shortcut);
    }
}

std::vector<QKeySequence> CommandShortcuts::sequences() const
{
    std::vector<QKeySequence> result;
    for (const QShortcut* shortcut : m_shortcuts)
        result.push_back(shortcut->key());
    return result;
}

void CommandShortcuts::run(const KeyRow& row)
{
    // Done before the enabled test, so the key of a greyed command also ends the menu bar's hold.
    if (m_menuBar && m_menuBar->hasFocus())
        if (QWidget* home = m_home ? m_home() : nullptr)
            home->setFocus(Qt::ShortcutFocusReason);
    // Only a disabled action blocks the command; without an action it still runs.
    QAction* action = m_actionOf ? m_actionOf(row.action) : nullptr;
    // A command the menu offers greyed out is not run by its key either.
    if (action && !action->isEnabled())
        return;
    // The command runs as its key does in the 3D view.
    if (m_runCommand)
        m_runCommand(row.command);
}

} // namespace Zel

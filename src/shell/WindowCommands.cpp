/*
 * Runs command rows on targets fetched at the moment of running, either directly or looked up by a
 * key's command id.
 */
#include "WindowCommands.h"

#include "EngineLog.h"
#include "OperateObject.h"
#include "SceneSession.h"

#include <QTimer>

namespace Zel {

void WindowCommands::run(const ShellCommandRow& row) const
{
    if (row.run)
        row.run(m_targets());
}

void WindowCommands::runKey(KeyCommand command)
{
    const ShellCommandRow* row = shellCommandOf(command);
    if (!row) {
        ZelCore::logError("program error: a key asked for a command the window's table does not have");
        return;
    }
    if (row->afterKeyHandler) {
        // With this as context, the queued run is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this, row] { run(*row); });
        return;
    }
    run(*row);
    if (!row->endsMultiSelect)
        return;
    // Fetched again, since the command may have changed the session.
    if (SceneSession* session = m_targets().session)
        if (ZelCore::OperateObject* controller = session->controller())
            controller->selection().setMultiSelect(false);
}

} // namespace Zel

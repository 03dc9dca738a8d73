#include "QuitCommand.h"

#include "CommandGuards.h"
#include "CommandWindow.h"
#include "HttpUpload.h"
#include "QuitQuestion.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"

#include <QTimer>

#include <memory>
#include <utility>

namespace Zel {

namespace {

// How long a quit after a save waits for the house picture's upload.
constexpr int kQuitUploadWaitMs = 10000;

} // namespace

QuitCommand::QuitCommand(CommandWindow& window, Links links, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_links(std::move(links))
{
}

bool QuitCommand::mayQuit()
{
    SceneSession* s = m_links.session();
    SceneFileCommands* files = m_links.sceneFiles();
    // A scene that changed since it was saved: save it first, or leave it.
    if (s && files && viewIdle(m_window) && !s->isLoading() && files->sceneNeedsSaving()) {
        switch (askSaveBeforeQuit(m_window.dialogParent())) {
        case QuitAnswer::Save:
            // Quits once the scene is saved: now, or once the house named
            // in the save-house dialog first is saved (and its work
            // listed); a save that fails or is given up keeps the program.
            // (The quit runs from this command's own turn of the event
            // loop.)
            if (!files->saves().saveThen([this] { QTimer::singleShot(0, this, [this] { quitOnceSent(); }); }))
                return false;
            if (!uploadRunning())
                return true;
            // Saved now, with its house picture still on its way.
            QTimer::singleShot(0, this, [this] { quitOnceSent(); });
            return false;
        case QuitAnswer::Discard:
            return true;
        case QuitAnswer::Cancel:
            return false;
        }
    }
    return m_window.showMessage(QString::fromUtf8("确定要退出当前场景么?"), 1) == 0;
}

void QuitCommand::quit()
{
    if (mayQuit())
        m_links.quitNow();
}

bool QuitCommand::uploadRunning() const
{
    const HttpUpload* upload = m_links.uploadWindow();
    return upload && upload->isRunning();
}

void QuitCommand::quitOnceSent()
{
    // The house picture a save just sent to the service goes first (for a
    // few seconds at most): quitting would cut it off.
    if (uploadRunning()) {
        HttpUpload* upload = m_links.uploadWindow();
        auto quit = std::make_shared<bool>(false);
        const auto once = [this, quit] {
            if (std::exchange(*quit, true))
                return;
            m_links.quitNow();
        };
        connect(upload, &HttpUpload::ended, this, once, Qt::QueuedConnection);
        QTimer::singleShot(kQuitUploadWaitMs, this, once);
        return;
    }
    m_links.quitNow();
}

} // namespace Zel

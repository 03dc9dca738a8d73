/*
 * Connects the download pump to the rest of the window. The constructor gives the pump pointers
 * and callbacks to the account, the engine, the scene's records and the scene-file commands; the
 * other methods mostly forward to the pump or read its queue.
 */
#include "TransferCommands.h"

#include "CommandWindow.h"
#include "DownloadPump.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"

namespace Zel {

TransferCommands::TransferCommands(SceneSession& session, CommandWindow& window, ShellServices& account,
                                   SceneFileCommands& sceneFiles, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    DownloadPumpLinks links;
    links.account = &account;
    // The pump gets the member's address, so a later setDeleteUploadedThumb() reaches it without
    // another call.
    links.deleteUploadedThumb = &m_deleteUploadedThumb;
    links.houseSkinApplied = [&sceneFiles] { return sceneFiles.state().houseSkinApplied; };
    links.markHouseSkinApplied = [&sceneFiles] { sceneFiles.setHouseSkinApplied(true); };
    // The opener is looked up when a house arrives, so it may be set after the pump is built.
    links.openHouse = [this, &sceneFiles](const QString& sceneFile, const QString& houseFolder) {
        if (m_openFetchedHouse)
            m_openFetchedHouse(sceneFile, houseFolder);
        else
            sceneFiles.openDownloadedHouse(sceneFile, houseFolder);
    };
    // With no opener set the answer is false: no held copy was opened.
    links.openHeldHouse = [this](const QString& packageName) {
        return m_openHeldHouse && m_openHeldHouse(packageName);
    };
    // The engine, the controller and the records are asked of the session at each call, not fixed
    // at construction.
    links.engine = [this] { return &m_session.engine(); };
    links.controller = [this] { return m_session.controller(); };
    links.records = [this] { return &m_session.document().records(); };
    m_pump = std::make_unique<DownloadPump>(std::move(links), window.dialogParent());
}

// Defined here, where DownloadPump is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
TransferCommands::~TransferCommands() = default;

void TransferCommands::installDownloads(float)
{
    m_pump->installDownloads();
}

int TransferCommands::pendingDownloadCount() const
{
    return m_pump->pendingDownloadCount();
}

bool TransferCommands::downloadsDone() const
{
    // The count covers products only, so waiting houses are checked separately: no products but
    // one queued house address still gives false.
    return pendingDownloadCount() == 0 && m_pump->queue().houses().empty();
}

std::list<QString>& TransferCommands::houseDownloadQueue()
{
    return m_pump->queue().houses();
}

const std::list<QString>& TransferCommands::houseDownloadQueue() const
{
    return m_pump->queue().houses();
}

HttpDownload* TransferCommands::downloadDialog() const
{
    return m_pump->downloadDialog();
}

HttpUpload* TransferCommands::uploadDialog() const
{
    return m_pump->uploadDialog();
}

} // namespace Zel

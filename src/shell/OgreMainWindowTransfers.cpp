// The download pump of product and house packages.
#include "OgreMainWindow.h"

#include "DownloadPump.h"
#include "GraphicsSettingsWidget.h"
#include "ShellLayout.h"

namespace Zel {

// Runs before the window's other transfer methods can have any effect, since they test
// m_downloadPump. The queue and both flags are lent by address, so the pump and the window work on
// the same objects.
void OgreMainWindow::createDownloadPump()
{
    DownloadPumpLinks links;
    links.account = this;
    links.houseDownloadQueue = &transfers.houseDownloadQueue;
    links.houseSkinApplied = &scene.houseSkinApplied;
    links.deleteUploadedThumb = &transfers.deleteUploadedThumb;
    // Passed as callables, so the engine and controller are looked up at the time of the call, not
    // fixed here.
    links.engine = [this] { return engine(); };
    links.controller = [this] { return controller(); };
    links.openHouse = [this](const QString& sceneFile, const QString& houseFolder) {
        if (graphicsSettings)
            graphicsSettings->addRecentFile(sceneFile);
        onSceneOpened(sceneFile, houseFolder);
    };
    m_downloadPump = std::make_unique<DownloadPump>(std::move(links), this);
    // Both windows stand at the lower right of the desktop, hidden; their
    // pictures' sizes prevail over the places' sizes.
    ui.httpDownload = m_downloadPump->downloadDialog();
    ui.httpUpload = m_downloadPump->uploadDialog();
    ui.httpDownload->setGeometry(downloadWindowGeometry(view.screenWidth, view.screenHeight));
    ui.httpUpload->setGeometry(uploadWindowGeometry(view.screenWidth, view.screenHeight));
    ui.httpDownload->hide();
    ui.httpUpload->hide();
}

void OgreMainWindow::installDownloads(float)
{
    // Without a pump the call does nothing; the float argument is ignored.
    if (m_downloadPump)
        m_downloadPump->installDownloads();
}

int OgreMainWindow::pendingDownloadCount() const
{
    return m_downloadPump ? m_downloadPump->pendingDownloadCount() : 0;
}

bool OgreMainWindow::downloadsDone() const
{
    // Both are asked because a house may still wait in the queue while the pump counts nothing
    // pending; without a pump the queue alone decides.
    return pendingDownloadCount() == 0 && transfers.houseDownloadQueue.empty();
}

} // namespace Zel

// The download pump of product and house packages.
#include "OgreMainWindow.h"

#include "DownloadPump.h"
#include "GraphicsSettingsWidget.h"
#include "ShellLayout.h"

namespace Zel {

void OgreMainWindow::createDownloadPump()
{
    DownloadPumpLinks links;
    links.account = this;
    links.houseDownloadQueue = &transfers.houseDownloadQueue;
    links.houseSkinApplied = &scene.houseSkinApplied;
    links.deleteUploadedThumb = &transfers.deleteUploadedThumb;
    links.engine = [this] { return engine(); };
    links.controller = [this] { return controller(); };
    links.openHouse = [this](const QString& sceneFile, const QString& houseFolder) {
        if (graphicsSettings)
            graphicsSettings->addRecentFile(sceneFile);
        onSceneOpened(sceneFile, houseFolder);
    };
    m_downloadPump = std::make_unique<DownloadPump>(std::move(links), this);
    // Both windows stand at the lower right of the desktop.
    const QRect place = downloadWindowGeometry(view.screenWidth, view.screenHeight);
    m_downloadPump->downloadDialog()->move(place.topLeft());
    m_downloadPump->uploadDialog()->move(place.topLeft());
}

void OgreMainWindow::installDownloads(float)
{
    if (m_downloadPump)
        m_downloadPump->installDownloads();
}

int OgreMainWindow::pendingDownloadCount() const
{
    return m_downloadPump ? m_downloadPump->pendingDownloadCount() : 0;
}

bool OgreMainWindow::downloadsDone() const
{
    return pendingDownloadCount() == 0 && transfers.houseDownloadQueue.empty();
}

} // namespace Zel

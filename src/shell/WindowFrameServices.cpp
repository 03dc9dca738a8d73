#include "WindowFrameServices.h"

#include "EntityViewWidget.h"
#include "FrameStatsLabels.h"
#include "LoadingOverlay.h"
#include "OgreMainWindow.h"
#include "SceneFileCommands.h"
#include "ScreenshotCommands.h"
#include "TransferCommands.h"
#include "WindowCommandHost.h"
#include "ZelLogView.h"

#include <QSize>

namespace Zel {

void WindowFrameServices::handOverThumbnail()
{
    EntityViewWidget* panel = m_window.productPanel();
    if (panel && !panel->handOffPaused())
        panel->takeThumbnail();
}

void WindowFrameServices::attachLogWindow()
{
    if (ZelLogView* log = m_window.logView())
        log->attachToOgreLog();
}

void WindowFrameServices::flushLogWindow()
{
    if (ZelLogView* log = m_window.logView())
        log->flushMessages();
}

void WindowFrameServices::resizeLoading(const QSize& size)
{
    if (LoadingOverlay* overlay = m_window.loadingOverlay())
        overlay->resize(size);
}

void WindowFrameServices::callLoading(const QString& request)
{
    if (LoadingOverlay* overlay = m_window.loadingOverlay())
        overlay->callFunction(request);
}

void WindowFrameServices::installDownloads(float time)
{
    if (TransferCommands* t = m_window.transfers())
        t->installDownloads(time);
}

void WindowFrameServices::showFrameStats(float fps, int triangles)
{
    if (FrameStatsLabels* stats = m_window.frameStats())
        stats->showStats(fps, triangles);
}

void WindowFrameServices::setShadowUpdate(bool on) { m_window.commandHost().setShadowUpdate(on); }

bool WindowFrameServices::downloadsPending() const
{
    TransferCommands* t = m_window.transfers();
    return t && t->downloadsPending();
}

void WindowFrameServices::setDownloadsPending(bool on)
{
    if (TransferCommands* t = m_window.transfers())
        t->setDownloadsPending(on);
}

bool WindowFrameServices::downloadsDone() const
{
    TransferCommands* t = m_window.transfers();
    return !t || t->downloadsDone();
}

void WindowFrameServices::runDeferredJobs()
{
    if (m_runningJobs)
        return;
    m_runningJobs = true;
    ScreenshotCommands* screenshots = m_window.screenshots();
    if (screenshots && screenshots->screenshotPending())
        screenshots->saveScreenshot();
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->runPendingMerge();
    m_runningJobs = false;
}

} // namespace Zel

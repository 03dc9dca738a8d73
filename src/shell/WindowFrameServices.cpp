/*
 * Passes requests about loading, downloads, statistics, the log and pending jobs on to the panels
 * and command objects that handle them. Apart from the shadow switch, each target is looked up at
 * the time of the call and may be absent; the request is then skipped, or a query answers as if
 * there were no downloads.
 */
#include "WindowFrameServices.h"

#include "EntityViewWidget.h"
#include "FrameStatsLabels.h"
#include "LoadingOverlay.h"
#include "ShellUi.h"
#include "SceneFileCommands.h"
#include "ScreenshotCommands.h"
#include "TransferCommands.h"
#include "CommandWindow.h"
#include "ZelLogView.h"

#include <QSize>

namespace Zel {

void WindowFrameServices::handOverThumbnail()
{
    // The cast gives null both when the panel is gone and when the widget in its place is of
    // another class.
    auto* panel = qobject_cast<EntityViewWidget*>(m_ui.panels[static_cast<int>(ShellPanel::ProductPanel)].data());
    if (panel && !panel->handOffPaused())
        panel->takeThumbnail();
}

void WindowFrameServices::attachLogWindow()
{
    if (auto* log = qobject_cast<ZelLogView*>(m_ui.panels[static_cast<int>(ShellPanel::Log)].data()))
        log->attachToOgreLog();
}

void WindowFrameServices::flushLogWindow()
{
    if (auto* log = qobject_cast<ZelLogView*>(m_ui.panels[static_cast<int>(ShellPanel::Log)].data()))
        log->flushMessages();
}

void WindowFrameServices::resizeLoading(const QSize& size)
{
    if (LoadingOverlay* overlay = m_links.loadingOverlay())
        overlay->resize(size);
}

void WindowFrameServices::callLoading(const QString& request)
{
    if (LoadingOverlay* overlay = m_links.loadingOverlay())
        overlay->callFunction(request);
}

void WindowFrameServices::installDownloads(float time)
{
    if (TransferCommands* t = m_links.transfers())
        t->installDownloads(time);
}

void WindowFrameServices::showFrameStats(float fps, int triangles)
{
    if (FrameStatsLabels* stats = m_links.frameStats())
        stats->showStats(fps, triangles);
}

void WindowFrameServices::setShadowUpdate(bool on) { m_commands.setShadowUpdate(on); }

bool WindowFrameServices::downloadsPending() const
{
    TransferCommands* t = m_links.transfers();
    return t && t->downloadsPending();
}

void WindowFrameServices::setDownloadsPending(bool on)
{
    if (TransferCommands* t = m_links.transfers())
        t->setDownloadsPending(on);
}

bool WindowFrameServices::downloadsDone() const
{
    TransferCommands* t = m_links.transfers();
    // Without transfer commands nothing is pending and everything counts as done, so the two
    // queries agree.
    return !t || t->downloadsDone();
}

void WindowFrameServices::runDeferredJobs()
{
    // If a job leads back here before it has finished, for instance through a nested event loop,
    // the inner call returns at once and starts no job a second time.
    if (m_runningJobs)
        return;
    m_runningJobs = true;
    ScreenshotCommands* screenshots = m_links.screenshots();
    // The screenshot goes ahead of the pending merge, which may change the scene.
    if (screenshots && screenshots->screenshotPending())
        screenshots->saveScreenshot();
    if (SceneFileCommands* files = m_links.sceneFiles())
        files->runPendingMerge();
    m_runningJobs = false;
}

} // namespace Zel

// The main window's services to the 3D view's frame: the product panel's
// thumbnails, the log window, the loading overlay, the transfers' download
// pump and flags, the frame statistics, shadow updating and the jobs the
// commands left for after the frame (the screenshot, then the merge).
#pragma once

#include "ViewFrameServices.h"

#include <functional>

namespace Zel {

class CommandWindow;
class FrameStatsLabels;
class LoadingOverlay;
class SceneFileCommands;
class ScreenshotCommands;
class TransferCommands;
struct ShellUi;

class WindowFrameServices : public ViewFrameServices
{
public:
    // What the frame reaches that comes later or goes with the window's
    // teardown (each null then).
    struct Links {
        std::function<LoadingOverlay*()> loadingOverlay;
        std::function<FrameStatsLabels*()> frameStats;
        std::function<TransferCommands*()> transfers;
        std::function<ScreenshotCommands*()> screenshots;
        std::function<SceneFileCommands*()> sceneFiles;
    };
    // The product panel and the log window come from ui, shadow updating
    // is the commands' window's.
    WindowFrameServices(const ShellUi& ui, CommandWindow& commands, Links links)
        : m_ui(ui), m_commands(commands), m_links(std::move(links))
    {
    }

    void handOverThumbnail() override;
    void attachLogWindow() override;
    void flushLogWindow() override;
    void resizeLoading(const QSize& size) override;
    void callLoading(const QString& request) override;
    void installDownloads(float time) override;
    void showFrameStats(float fps, int triangles) override;
    void setShadowUpdate(bool on) override;
    bool downloadsPending() const override;
    void setDownloadsPending(bool on) override;
    bool downloadsDone() const override;
    void runDeferredJobs() override;

private:
    const ShellUi& m_ui;
    CommandWindow& m_commands;
    Links m_links;
    // A round of jobs after the frame is under way: a job that opens a
    // dialog lets the event loop run, and no second round starts from
    // inside it.
    bool m_runningJobs = false;
};

} // namespace Zel

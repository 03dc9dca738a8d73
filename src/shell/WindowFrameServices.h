// The main window's services to the 3D view's frame: the product panel's
// thumbnails, the log window, the loading overlay, the transfers' download
// pump and flags, the frame statistics, shadow updating and the jobs the
// commands left for after the frame (the screenshot, then the merge).
#pragma once

#include "ViewFrameServices.h"

namespace Zel {

class OgreMainWindow;

class WindowFrameServices : public ViewFrameServices
{
public:
    explicit WindowFrameServices(OgreMainWindow& window) : m_window(window) {}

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
    OgreMainWindow& m_window;
    // A round of jobs after the frame is under way: a job that opens a
    // dialog lets the event loop run, and no second round starts from
    // inside it.
    bool m_runningJobs = false;
};

} // namespace Zel

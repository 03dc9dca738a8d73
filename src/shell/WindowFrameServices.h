// The main window's services to the 3D view's frame: the product panel's
// thumbnails, the log window, the loading overlay, the transfers' download
// pump and flags, the status bar's frame statistics, shadow updating and
// the jobs the commands left for after the frame.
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
};

} // namespace Zel

// What the 3D view needs of the window that hosts it: the log window, the
// loading overlay, the frame services and the jobs left for the frame. The
// main window implements it and registers itself; without a host (tests,
// tools) the view runs on its own and these calls are skipped.
#pragma once

class QSize;
class QString;
class QWidget;

namespace Zel {

class EntityViewWidget;

class ViewportHost {
public:
    virtual ~ViewportHost() = default;

    // The 3D view of the window (null before it exists).
    virtual QWidget* viewWidget() const = 0;
    // The product panel whose thumbnails the frame hands over (may be null).
    virtual EntityViewWidget* productPanel() const = 0;

    // The log window follows OGRE's log / shows what was logged meanwhile.
    virtual void attachLogWindow() = 0;
    virtual void flushLogWindow() = 0;

    // The loading overlay over the 3D view.
    virtual bool isLoadingShown() const = 0;
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;
    virtual void resizeLoading(const QSize& size) = 0;
    // A call to the overlay's animation ("invoke" document).
    virtual void callLoading(const QString& request) = 0;

    // Frame services: the download pump, the frame statistics, shadow
    // updating and the jobs commands left for after the frame.
    virtual void installDownloads(float time) = 0;
    virtual void showFrameStats(float fps, int triangles) = 0;
    virtual void setShadowUpdate(bool on) = 0;
    // Shadows keep updating until every download is done.
    virtual void setDownloadsPending(bool on) = 0;
    virtual bool downloadsPending() const = 0;
    // No product or house download waits.
    virtual bool downloadsDone() const = 0;
    virtual void runDeferredJobs() = 0;
};

// The registered host (null when none).
ViewportHost* viewportHost();
void setViewportHost(ViewportHost* host);

} // namespace Zel

// What the 3D view's frame asks of the window around it: the hand-over of
// one product thumbnail, the log window, the loading overlay, the
// download pump, the frame statistics, shadow updating and the jobs left
// for after the frame. A view without a window (its host gives no
// ViewFrameServices) has none of them: no downloads wait, shadows keep
// their setting.
#pragma once

class QSize;
class QString;

namespace Zel {

class ViewFrameServices
{
public:
    virtual ~ViewFrameServices() = default;

    // The product panel takes one decoded thumbnail, unless its hand-off is
    // paused (once per frame, GUI thread).
    virtual void handOverThumbnail() = 0;
    // The log window follows OGRE's log / shows what was logged meanwhile.
    virtual void attachLogWindow() = 0;
    virtual void flushLogWindow() = 0;
    // The loading overlay over the view: its size, and a call to its
    // animation ("invoke" document) while a load runs.
    virtual void resizeLoading(const QSize& size) = 0;
    virtual void callLoading(const QString& request) = 0;
    // The download pump, the frame statistics, shadow updating.
    virtual void installDownloads(float time) = 0;
    virtual void showFrameStats(float fps, int triangles) = 0;
    virtual void setShadowUpdate(bool on) = 0;
    // Shadows keep updating until every download is done.
    virtual bool downloadsPending() const = 0;
    virtual void setDownloadsPending(bool on) = 0;
    // No product or house download waits.
    virtual bool downloadsDone() const = 0;
    // The jobs commands left for after the frame.
    virtual void runDeferredJobs() = 0;
};

} // namespace Zel

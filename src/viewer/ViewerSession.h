// One run of the stand-alone viewer: its private folder with the unpacked
// resources, the engine running from there, the 3D view and the frame timer.
#pragma once

#include "StandaloneViewHost.h"
#include "ViewFrameServices.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;
class QTimer;

namespace ZelCore {
class Poterlistener;
}

namespace Zel {
class SceneSession;
}

namespace Velmoor {

class ViewerWidget;

struct ViewerOptions {
    // Only unpack into this folder and end (no window).
    QString unpackTo;
    // Write the view to this picture once the scene is shown, then end.
    QString frameFile;
    // Size of the view in pixels.
    QSize size = QSize(1024, 768);
};

// Reads "--unpack-to DIR", "--frame FILE" and "--size WIDTHxHEIGHT". False,
// with the reason, for anything else.
bool parseViewerOptions(const QStringList& arguments, ViewerOptions& options, QString* error);

// The viewer is its 3D view's host: it has no window commands, panels,
// downloads or log window; it keeps shadows and takes the requested picture.
class ViewerSession : public QObject, public Zel::StandaloneViewHost, public Zel::ViewFrameServices
{
    Q_OBJECT
public:
    ViewerSession();
    ~ViewerSession() override;

    // Unpacks the program file into a private folder, starts the engine
    // there and asks for the scene. False, with the reason for the user,
    // when that cannot be done.
    bool start(const QString& programFile, const ViewerOptions& options, QString* error);

    ViewerWidget* widget() const { return m_widget.get(); }
    QString folder() const;

    // The loading mark while a scene loads.
    bool isLoadingShown() const { return m_loading; }
    void showLoading() { m_loading = true; }
    void hideLoading() { m_loading = false; }
    // Frame services of the view's host: shadows, the downloads flag (no
    // download ever waits) and the picture taken after the frame; there is
    // no product panel, log window, loading overlay or status bar.
    Zel::ViewFrameServices* frameServices() override { return this; }
    void handOverThumbnail() override {}
    void attachLogWindow() override {}
    void flushLogWindow() override {}
    void resizeLoading(const QSize&) override {}
    void callLoading(const QString&) override {}
    void installDownloads(float) override {}
    void showFrameStats(float, int) override {}
    void setShadowUpdate(bool on) override;
    void setDownloadsPending(bool on) override { m_downloadsPending = on; }
    bool downloadsPending() const override { return m_downloadsPending; }
    bool downloadsDone() const override { return true; }
    void runDeferredJobs() override;

signals:
    // The requested frame was written (or could not be): the run is over.
    void frameWritten(bool ok);

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ZelCore::Poterlistener> m_porter;
    std::unique_ptr<Zel::SceneSession> m_scene;
    std::unique_ptr<ViewerWidget> m_widget;
    QTimer* m_timer = nullptr;
    QString m_frameFile;
    int m_framesShown = 0;
    bool m_loading = false;
    bool m_downloadsPending = false;
};

} // namespace Velmoor

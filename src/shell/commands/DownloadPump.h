// The download pump: once a frame it hands the next missing product file or
// queued house package to the download window, one transfer at a time, and
// installs files that have arrived. It owns the "downloading" state (set
// when a transfer starts, cleared when its end is delivered), the download
// and upload windows, and the back-off for a transfer that cannot start.
#pragma once

#include "HttpDownload.h"
#include "HttpUpload.h"
#include "TransferQueue.h"
#include "TransferHost.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

class QWidget;

namespace ZelCore {
class OgreEditorSystem;
class OperateObject;
class ZelSceneInfo;
}

namespace Zel {

class ShellServices;

// What the pump shares with the transfer commands and the scene-file
// commands.
struct DownloadPumpLinks {
    ShellServices* account = nullptr;
    bool* deleteUploadedThumb = nullptr;
    // Whether the open scene's house skin has been dealt with, and the mark
    // that it has.
    std::function<bool()> houseSkinApplied;
    std::function<void()> markHouseSkinApplied;
    // Opens a downloaded house's scene (recent files, then the load).
    std::function<void(const QString& sceneFile, const QString& houseFolder)> openHouse;
    // Opens the copy held on this machine of the house whose package the
    // service does not have; false when there is none (may be empty).
    std::function<bool(const QString& packageName)> openHeldHouse;
    // The engine and the current scene's editing controller; null until
    // they exist.
    std::function<ZelCore::OgreEditorSystem*()> engine;
    std::function<ZelCore::OperateObject*()> controller;
    // The open scene's records (the scene document's); null when none.
    std::function<const ZelCore::ZelSceneInfo*()> records;
};

class DownloadPump : public TransferHost {
public:
    DownloadPump(DownloadPumpLinks links, QWidget* windowParent);
    ~DownloadPump() override;

    // One frame of the pump (only while a scene is loaded).
    void installDownloads();
    // Product files still missing.
    int pendingDownloadCount() const;
    // A transfer is running (the pump's own state).
    bool isDownloading() const { return m_downloading; }

    HttpDownload* downloadDialog() const { return m_download.get(); }
    // The house packages the user asked for and the running transfer.
    TransferQueue& queue() { return m_queue; }
    const TransferQueue& queue() const { return m_queue; }
    HttpUpload* uploadDialog() const { return m_upload.get(); }

    // First delay before a transfer that could not start is tried again; it
    // doubles with each failure up to maxRetryDelayMs.
    int firstRetryDelayMs = 1000;
    int maxRetryDelayMs = 60000;

    // TransferHost
    QString serverUrl() const override;
    QString userName() const override;
    QByteArray sessionToken() const override;
    QString programFolder() const override;
    bool houseQueueEmpty() const override;
    void downloadArrived(const QString& name) override;
    void houseDownloadDone(const QString& key) override;
    void downloadFailed(const QString& key) override;
    void setResPath(const QString& key, const QString& serverFolder) override;
    void saveDownloaded(const QString& name) override;
    void openDownloadedHouse(const QString& sceneFile, const QString& houseFolder) override;
    bool openHeldHouse(const QString& key) override;
    bool takeDeleteUploadedThumb() override;
    QString sceneGroupName() const override;

private:
    struct Retry {
        qint64 notBeforeMs = 0;
        int delayMs = 0;
    };
    void setDownloading(bool on);
    // Hands the request to the download window; false (and a later retry
    // under retryKey) when it did not start.
    bool start(const TransferRequest& request, const std::string& retryKey);
    void logStray(const char* what, const QString& key);
    bool mayStart(const std::string& key) const;
    void startFailed(const std::string& key);
    void applyHouseSkin();
    // The placeholders of a failed model download that no scene record
    // names leave the scene.
    void removeUnrecordedPlaceholders(ZelCore::OperateObject& operate, const std::string& key);
    void deliver();

    DownloadPumpLinks m_links;
    std::unique_ptr<HttpDownload> m_download;
    std::unique_ptr<HttpUpload> m_upload;
    TransferQueue m_queue;
    // The product file that arrived, installed at the next frame.
    std::string m_arrived;
    bool m_downloading = false;
    // The pump is inside startDownload: a failure reported now is a start
    // that failed, retried later, not a transfer to drop.
    bool m_starting = false;
    QElapsedTimer m_clock;
    std::map<std::string, Retry> m_retries;
};

} // namespace Zel

// Product and house transfers of the main window: the download pump the
// frame runs, the house packages waiting for download, and whether shadows
// keep updating until every download is in.
#pragma once

#include <QObject>
#include <QString>

#include <list>

namespace Zel {

class SceneSession;

class TransferCommands : public QObject
{
    Q_OBJECT
public:
    explicit TransferCommands(SceneSession& session, QObject* parent = nullptr);

    // The download pump, once per frame.
    void installDownloads(float time);
    // Product downloads the editing controller waits for.
    int pendingDownloadCount() const;
    // No product or house download waits.
    bool downloadsDone() const;

    // Shadows keep updating until every download is done.
    bool downloadsPending() const { return m_downloadsPending; }
    void setDownloadsPending(bool on) { m_downloadsPending = on; }
    // Addresses of house packages waiting to be downloaded, in order.
    const std::list<QString>& houseDownloadQueue() const { return m_houseDownloadQueue; }
    // The next finished upload removes the picture the screenshot saved.
    bool deleteUploadedThumb() const { return m_deleteUploadedThumb; }

private:
    SceneSession& m_session;
    std::list<QString> m_houseDownloadQueue;
    bool m_downloadsPending = false;
    // The next finished upload removes its temporary picture.
    bool m_deleteUploadedThumb = false;
};

} // namespace Zel

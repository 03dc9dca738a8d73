// Product and house transfers of the main window: the download pump the
// frame runs with the download and upload windows, the house packages
// waiting for download, and whether shadows keep updating until every
// download is in.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <memory>

namespace Zel {

class CommandWindow;
class DownloadPump;
class HttpDownload;
class HttpUpload;
class SceneFileCommands;
class SceneSession;
class ShellServices;

class TransferCommands : public QObject
{
    Q_OBJECT
public:
    // The account gives the service's address and the user; a downloaded
    // house is opened through the scene-file commands. The transfer windows
    // are children of the window's dialog parent.
    TransferCommands(SceneSession& session, CommandWindow& window, ShellServices& account,
                     SceneFileCommands& sceneFiles, QObject* parent = nullptr);
    ~TransferCommands() override;

    // The download pump, once per frame.
    void installDownloads(float time);
    // Product downloads the editing controller waits for.
    int pendingDownloadCount() const;
    // No product or house download waits.
    bool downloadsDone() const;

    // Shadows keep updating until every download is done.
    bool downloadsPending() const { return m_downloadsPending; }
    void setDownloadsPending(bool on) { m_downloadsPending = on; }
    // Addresses of house packages waiting to be downloaded, in order (the
    // house library appends to it).
    std::list<QString>& houseDownloadQueue();
    const std::list<QString>& houseDownloadQueue() const;
    // The next screenshot is uploaded, and the finished upload removes its
    // picture. The house library sets it when its page asks for a picture.
    bool deleteUploadedThumb() const { return m_deleteUploadedThumb; }
    void setDeleteUploadedThumb(bool on) { m_deleteUploadedThumb = on; }

    // Who opens the copy held on this machine of a listed house whose
    // package the service does not have (the house library); true when it
    // opened one.
    void setHeldHouseOpener(std::function<bool(const QString& packageName)> opener)
    {
        m_openHeldHouse = std::move(opener);
    }

    // Who opens a house package the download window unpacked (the house
    // library, which knows the work it fetched); without one it opens
    // through the scene-file commands as the download's house.
    void setFetchedHouseOpener(std::function<void(const QString& sceneFile, const QString& houseFolder)> opener)
    {
        m_openFetchedHouse = std::move(opener);
    }

    DownloadPump* downloadPump() const { return m_pump.get(); }
    HttpDownload* downloadDialog() const;
    HttpUpload* uploadDialog() const;

private:
    SceneSession& m_session;
    bool m_downloadsPending = false;
    // The next finished upload removes its temporary picture.
    bool m_deleteUploadedThumb = false;
    std::function<bool(const QString&)> m_openHeldHouse;
    std::function<void(const QString&, const QString&)> m_openFetchedHouse;
    std::unique_ptr<DownloadPump> m_pump;
};

} // namespace Zel

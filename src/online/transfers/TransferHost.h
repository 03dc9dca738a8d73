// What the download and upload windows need of the program around them:
// the service's address, the signed-in user, the download queue's owner and
// the scene. The main window's transfer commands implement it; tests use a
// recording host.
#pragma once

#include <QByteArray>
#include <QString>

namespace Zel {

class TransferHost {
public:
    virtual ~TransferHost() = default;

    // "http://" + server + "/".
    virtual QString serverUrl() const = 0;
    virtual QString userName() const = 0;
    // The signed-in user's session token (empty when none), sent with each
    // upload.
    virtual QByteArray sessionToken() const = 0;
    // The program folder, without a trailing "/": downloads land below it.
    virtual QString programFolder() const = 0;

    // The house packages still queued for download.
    virtual bool houseQueueEmpty() const = 0;

    // A product file has arrived complete: its kind folder and file name
    // ("Module/Mesh/a.zip"). The queue's owner installs it.
    virtual void downloadArrived(const QString& name) = 0;
    // The house package filed under `key` ("Module/House/" + file name) has
    // arrived complete (the next one may start).
    virtual void houseDownloadDone(const QString& key) = 0;
    // The download filed under `key` (target folder + file name) ended
    // without a file: drop exactly the request of that transfer (a product's
    // pending entry and its placeholder); the houses still queued stay.
    virtual void downloadFailed(const QString& key) = 0;
    // The service keeps the file of the pending download `key` in another
    // folder: `serverFolder` replaces the class folder of its address.
    virtual void setResPath(const QString& key, const QString& serverFolder) = 0;
    // Registers a downloaded package as present on disk.
    virtual void saveDownloaded(const QString& name) = 0;
    // A house package has been unpacked: open its scene file.
    virtual void openDownloadedHouse(const QString& sceneFile, const QString& houseFolder) = 0;
    // The service has no package for the house filed under `key`
    // ("Module/House/" + package name); the fetch has ended (downloadFailed
    // came first). True when the program opens the copy of that house it
    // holds on this machine instead; false when it holds none.
    virtual bool openHeldHouse(const QString& key) = 0;

    // Upload side: the next finished upload removes the picture the
    // screenshot step saved, named after the scene's resource group (the
    // scene file's name as the scene loader read it; a house saved under a
    // new name keeps its scene file's old name there).
    virtual bool takeDeleteUploadedThumb() = 0;
    virtual QString sceneGroupName() const = 0;
};

} // namespace Zel

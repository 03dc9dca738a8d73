// The download window: fetches one file at a time from the online service
// into the program folder, under "<file>_tmp" until it is complete, with
// progress and speed. A file whose writing fails ends the download, saying
// whether the disk is full or the folder cannot be written; a product
// package is taken only when its members read whole within the program's
// limits (PackageCheck.h). A file the service reports "Not Found" is looked up
// with "home/checkfile" and fetched again from where the service keeps it;
// a house package the service does not have ends the fetch with a message
// that says how the work's package gets there. House packages are unpacked into a folder under "Module/House/" and their
// scene opened. A redirection is offered only to the service's own host.
#pragma once

#include "PackageCheck.h"
#include "TransferQueue.h"
#include "TransferSpeed.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QUrl>

#include <memory>

class QFile;
class QLabel;
class QProgressBar;

namespace Zel {

class TransferHost;

// The local kind folder of a file, from its path or download key: the
// product folder its last extension gives (ZelPlatform::productFolderOf:
// ".zip" "Module/Mesh/", ".jpg" "Module/Pic/", in any letter case), else
// "Module/Group/" for a path holding "Module/Group" in any letter case,
// else "Module/House/".
QString downloadFolderOf(const QString& path);

class HttpDownload : public QDialog {
    Q_OBJECT
public:
    explicit HttpDownload(TransferHost* host, QWidget* parent = nullptr);
    ~HttpDownload() override;

    // Starts fetching `url` into `folder` ("Module/Mesh/", "Module/Pic/",
    // "Module/Group/" or "Module/House/", below the program folder). False
    // when it did not start (the failure has been cleaned up). A house
    // package is unpacked and opened when it has come; a product file is
    // handed to the host, whatever else is queued meanwhile.
    bool startDownload(const QUrl& url, const QString& folder, TransferKind kind = TransferKind::Product);

    // House packages are queued and go before product files (set by the
    // house library; cleared when the last queued house has ended).
    bool houseDownload = false;
    // The library folder the next house package goes into (the folder the
    // house library named for the work it fetches); empty: a new folder of
    // the download's naming ("<user>_<MMddhhmmss>"), never one a house is
    // in already. Used once.
    QString houseTargetFolder;
    // The scene file found in the last unpacked house package (full path
    // once opened), the name last sent to the file check, and the folder
    // under "Module/House/" the last house went into.
    QString sceneFile;
    QString queriedName;
    QString houseFolder;

    bool isRunning() const { return m_reply != nullptr || m_checkReply != nullptr; }
    QLabel* fileLabel() const { return m_fileLabel; }
    QLabel* speedLabel() const { return m_speedLabel; }
    QProgressBar* progressBar() const { return m_progress; }

public slots:
    void replyFinished(QNetworkReply* reply);
    void cancelDownload();
    void httpFinished();
    void httpReadyRead();
    void updateDataReadProgress(qint64 received, qint64 total);
    void decompressZip(const QString& packageName, const QString& folderName);
    void decompressZip(const QString& packageName) { decompressZip(packageName, QString()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Fetches `url` into `folder` for the running request.
    bool begin(const QUrl& url, const QString& folder);
    void failureCleanup();
    void resetProgress();
    void sendGet();
    void sendFileCheck(const QString& name);
    bool sameServiceHost(const QUrl& url) const;
    // The service has no package for the house being fetched: the fetch
    // ends, and unless the program opens its own copy of the house, the
    // user is told the work's house file is not on the service yet.
    void houseNotOnService();
    void finishHouse();
    void closeTemporary(bool remove);
    // Writing the downloaded file stopped: the download ends, saying why.
    void writeFailed();
    // The download ended with its file whole on disk; false when it was
    // refused or could not take its name (the user has been told).
    bool takeFinishedFile(QString* finalPath);
    void showBox(const QString& text);

    TransferHost* m_host;
    QLabel* m_fileLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_speedLabel = nullptr;
    QPixmap m_background;

    QElapsedTimer m_clock;
    TransferProgress m_speed;
    QUrl m_url;
    QString m_folder;
    // Target folder + file name of the requested download, reported when it
    // ends: the request (a product's pending entry) it answers.
    QString m_key;
    TransferKind m_kind = TransferKind::Product;
    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    QNetworkReply* m_checkReply = nullptr;
    std::unique_ptr<QFile> m_file;
    QByteArray m_chunk;
    bool m_cancelled = false;
    // Why the last house package was not unpacked (none when it was).
    PackageProblem m_packageProblem;
    // Why writing the file being downloaded stopped (the download then
    // ends with it); empty while it goes on.
    QString m_writeFailure;
};

} // namespace Zel

// The upload window: sends one local file to the online service as the body
// of a POST, its name in the raw "filename" header (UTF-8), with progress.
// An empty file is never sent: the upload ends at once saying it is empty.
#pragma once

#include "TransferFailure.h"
#include "TransferSpeed.h"

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>

class QLabel;
class QProgressBar;

namespace Zel {

class TransferHost;

class HttpUpload : public QDialog {
    Q_OBJECT
public:
    explicit HttpUpload(TransferHost* host, QWidget* parent = nullptr);
    ~HttpUpload() override;

    // Sends `localFile` to serverUrl + `path` + `query` under `displayName`.
    // With `show` the window shows and a finished upload says so. With
    // `removeWhenDone` the local file (a package made only for this upload)
    // is deleted when the upload has ended; a user's own file never is.
    void upload(const QString& displayName, const QString& localFile, const QString& path,
                const QString& query, bool show, bool removeWhenDone = false);

    bool isRunning() const { return m_reply != nullptr; }
    // Why the upload that ended last was not taken, in the user's words
    // (empty when it was).
    QString failureReason() const { return m_failureReason; }
    // What the service's refusal of that upload says (None when it was not
    // refused).
    TransferRefusal refusal() const { return m_refusal; }
    QLabel* fileLabel() const { return m_fileLabel; }
    QLabel* speedLabel() const { return m_speedLabel; }
    QProgressBar* progressBar() const { return m_progress; }

signals:
    // The upload asked for last has ended (also when it could not start);
    // `sent` when the service took the file.
    void ended(bool sent);

public slots:
    void replyFinished(QNetworkReply* reply);
    void upLoadError(QNetworkReply::NetworkError error);
    void OnUploadProgress(qint64 sent, qint64 total);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TransferHost* m_host;
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_bytes;
    QString m_displayName;
    QString m_localFile;
    bool m_show = false;
    bool m_removeWhenDone = false;
    QString m_failureReason;
    TransferRefusal m_refusal = TransferRefusal::None;
    QLabel* m_fileLabel = nullptr;
    QLabel* m_speedLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QElapsedTimer m_clock;
    TransferProgress m_speed;
    QPixmap m_background;
};

} // namespace Zel

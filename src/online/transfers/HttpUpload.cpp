#include "HttpUpload.h"

#include "MessageBoxes.h"
#include "OnlineRequest.h"
#include "ScreenshotPicture.h"
#include "SessionNames.h"
#include "TransferFailure.h"
#include "TransferHost.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace Zel {

HttpUpload::HttpUpload(TransferHost* host, QWidget* parent)
    : QDialog(parent), m_host(host), m_manager(new QNetworkAccessManager(this))
{
    m_clock.start();
    m_background = QPixmap(QStringLiteral(":/button/Down.png"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.7);
    setFixedSize(m_background.isNull() ? QSize(200, 60) : m_background.size());
    if (!m_background.isNull() && m_background.hasAlphaChannel())
        setMask(m_background.mask());
    setWindowTitle(QStringLiteral("正在上传中... ... ..."));

    m_fileLabel = new QLabel(this);
    m_fileLabel->setGeometry(10, 5, 170, 20);
    m_progress = new QProgressBar(this);
    m_progress->setGeometry(10, 28, 190, 10);
    m_progress->setTextVisible(false);
    m_speedLabel = new QLabel(this);
    m_speedLabel->setGeometry(40, 40, 170, 20);
    const QString white = QStringLiteral("color: white;");
    m_fileLabel->setStyleSheet(white);
    m_speedLabel->setStyleSheet(white);
    connect(m_manager, &QNetworkAccessManager::finished, this, &HttpUpload::replyFinished);
}

HttpUpload::~HttpUpload()
{
    if (m_reply) {
        m_manager->disconnect(this);
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void HttpUpload::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(rect(), QColor(20, 34, 52));
    else
        painter.drawPixmap(0, 0, m_background);
}

void HttpUpload::upload(const QString& displayName, const QString& localFile, const QString& path,
                        const QString& query, bool show, bool removeWhenDone)
{
    m_show = show;
    setVisible(show);
    m_displayName = displayName;
    m_fileLabel->setText(displayName);
    m_localFile = localFile;
    m_removeWhenDone = removeWhenDone;

    QFile file(localFile);
    if (localFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        hide();
        showErrorMessage(QStringLiteral("上传错误！"));
        m_failureReason = QStringLiteral("无法读取要上传的文件");
        m_refusal = TransferRefusal::None;
        emit ended(false);
        return;
    }
    m_bytes = file.readAll();
    file.close();
    // An empty file is nothing to send: the service would keep nothing of
    // the work's file (and refuses one).
    if (m_bytes.isEmpty()) {
        hide();
        m_failureReason = QStringLiteral("文件是空的");
        const QString text = uploadFailureText(displayName, m_failureReason);
        if (m_show)
            showErrorMessage(text);
        else
            qWarning("%s", qPrintable(text));
        if (m_removeWhenDone)
            QFile::remove(m_localFile);
        emit ended(false);
        if (m_host->takeDeleteUploadedThumb())
            QFile::remove(screenshotPicturePath(m_host->programFolder(), m_host->sceneGroupName()));
        return;
    }

    // The service takes uploads from the program (its marker) for a user it
    // knows: the signed-in user goes with the file, like its name, and the
    // session of that sign-in proves it.
    QNetworkRequest request = serviceRequest(QUrl(m_host->serverUrl() + path + query, QUrl::TolerantMode), true);
    request.setRawHeader(QByteArrayLiteral("filename"), displayName.toUtf8());
    request.setRawHeader(QByteArrayLiteral("username"), m_host->userName().toUtf8());
    const QByteArray session = m_host->sessionToken();
    if (!session.isEmpty())
        request.setRawHeader(ZelSession::kHeader, session);
    m_reply = m_manager->post(request, m_bytes);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &HttpUpload::upLoadError);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpUpload::OnUploadProgress);
}

void HttpUpload::OnUploadProgress(qint64 sent, qint64 total)
{
    m_fileLabel->setText(m_displayName);
    m_speedLabel->setText(m_speed.report(sent, static_cast<double>(m_clock.nsecsElapsed()) / 1e6));
    m_progress->setMaximum(static_cast<int>(qMin<qint64>(total, INT_MAX)));
    m_progress->setValue(static_cast<int>(qMin<qint64>(sent, INT_MAX)));
}

void HttpUpload::upLoadError(QNetworkReply::NetworkError)
{
    hide();
}

void HttpUpload::replyFinished(QNetworkReply* reply)
{
    reply->readAll();
    const bool failed = reply->error() != QNetworkReply::NoError;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A file larger than the service takes is said so, with the limit the
    // service gives.
    const bool sessionRefused = !reply->rawHeader(ZelSession::kRefusedHeader).isEmpty();
    const QString reason = !failed      ? QString()
        : status == 413 ? uploadTooLargeReason(reply->rawHeader(kUploadLimitHeader).toLongLong())
                        : transferFailureReason(reply->error(), status, sessionRefused);
    const TransferRefusal refusal = failed ? transferRefusal(status, sessionRefused) : TransferRefusal::None;
    reply->deleteLater();
    if (reply != m_reply)
        return; // replaced by a later upload, which ends on its own
    m_reply = nullptr;
    m_bytes.clear();
    m_speed.reset();
    m_progress->reset();
    m_speedLabel->setText(QStringLiteral("0KB / S"));
    m_fileLabel->clear();
    hide();
    if (m_removeWhenDone)
        QFile::remove(m_localFile);
    m_failureReason = reason;
    m_refusal = refusal;
    emit ended(!failed);
    // An upload the user watched and that failed says so; one sent without
    // its window (the house picture of a save) goes to the log only, so the
    // save it belongs to is not held up.
    if (failed && m_show)
        showErrorMessage(uploadFailureText(m_displayName, reason));
    else if (failed)
        qWarning("%s", qPrintable(uploadFailureText(m_displayName, reason)));
    else if (m_show)
        showInfoMessage(QStringLiteral("上传完成！"));
    if (m_host->takeDeleteUploadedThumb())
        QFile::remove(screenshotPicturePath(m_host->programFolder(), m_host->sceneGroupName()));
}

} // namespace Zel

#include "HttpDownload.h"

#include "HouseIdentity.h"
#include "HousePackage.h"
#include "LibraryFolders.h"
#include "MessageBoxes.h"
#include "OnlineRequest.h"
#include "PlainFileName.h"
#include "ServiceReplies.h"
#include "TransferFailure.h"
#include "TransferHost.h"
#include "UnpackFolder.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include <QBitmap>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace Zel {

namespace {

const QString kTemporarySuffix = QStringLiteral("_tmp");
// What the download reads from the reply at a time.
constexpr int kChunkBytes = 256 * 1024;

} // namespace

QString downloadFolderOf(const QString& path)
{
    const QString product = QString::fromStdString(ZelPlatform::productFolderOf(path.toStdString()));
    if (!product.isEmpty())
        return product;
    if (path.contains(QLatin1String("Module/Group"), Qt::CaseInsensitive))
        return QStringLiteral("Module/Group/");
    return QStringLiteral("Module/House/");
}

HttpDownload::HttpDownload(TransferHost* host, QWidget* parent) : QDialog(parent), m_host(host)
{
    m_clock.start();
    m_background = QPixmap(QStringLiteral(":/button/Down.png"));
    setFixedSize(m_background.isNull() ? QSize(200, 60) : m_background.size());
    if (!m_background.isNull() && m_background.hasAlphaChannel())
        setMask(m_background.mask());
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.7);
    setWindowTitle(QStringLiteral("正在下载中... ... ..."));

    m_fileLabel = new QLabel(this);
    m_fileLabel->setGeometry(20, 5, 170, 20);
    m_progress = new QProgressBar(this);
    m_progress->setGeometry(5, 28, 190, 10);
    m_progress->setTextVisible(false);
    m_speedLabel = new QLabel(this);
    m_speedLabel->setGeometry(40, 40, 170, 20);
    const QString white = QStringLiteral("color: white;");
    m_fileLabel->setStyleSheet(white);
    m_speedLabel->setStyleSheet(white);
}

HttpDownload::~HttpDownload()
{
    // Nothing may call back into the host while the window goes.
    for (QNetworkReply* reply : {m_reply, m_checkReply}) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
    closeTemporary(true);
}

void HttpDownload::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(rect(), QColor(20, 34, 52));
    else
        painter.drawPixmap(0, 0, m_background);
}

bool HttpDownload::startDownload(const QUrl& url, const QString& folder, TransferKind kind)
{
    // The transfer reports its end under the name it was asked for, also
    // when the file check finds the file under another one.
    m_kind = kind;
    m_key = folder + url.path().section(QLatin1Char('/'), -1);
    return begin(url, folder);
}

bool HttpDownload::begin(const QUrl& url, const QString& folder)
{
    m_url = url;
    m_folder = folder;
    const QString fileName = url.path().section(QLatin1Char('/'), -1);
    // A download never writes outside its target folder.
    if (!ZelPlatform::isPlainFileName(fileName.toStdString())) {
        failureCleanup();
        return false;
    }
    m_fileLabel->setText(fileName);
    const QString temporary = m_host->programFolder() + QLatin1Char('/') + folder + fileName + kTemporarySuffix;
    if (QFile::exists(temporary)) {
        QFile::remove(temporary);
        resetProgress();
    }
    QDir().mkpath(QFileInfo(temporary).absolutePath());
    m_file = std::make_unique<QFile>(temporary);
    m_writeFailure.clear();
    if (!m_file->open(QIODevice::WriteOnly)) {
        qWarning("download of %s not started: %s: %s", qPrintable(fileName), qPrintable(temporary),
                 qPrintable(m_file->errorString()));
        showBox(QStringLiteral("无法保存文件 %1：程序文件夹无法写入。").arg(fileName));
        m_file.reset();
        failureCleanup();
        return false;
    }
    show();
    m_cancelled = false;
    m_progress->reset();
    sendGet();
    return true;
}

void HttpDownload::sendGet()
{
    QNetworkRequest request(m_url);
    // A transfer on which nothing moves for this long ends with an error.
    request.setTransferTimeout(requestTimeoutMs());
    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownload::httpFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownload::httpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpDownload::updateDataReadProgress);
}

void HttpDownload::httpReadyRead()
{
    if (!m_file || !m_reply || !m_writeFailure.isEmpty())
        return;
    // Through one reused buffer: no fresh allocation for every piece.
    if (m_chunk.size() != kChunkBytes)
        m_chunk.resize(kChunkBytes);
    qint64 got;
    while ((got = m_reply->read(m_chunk.data(), m_chunk.size())) > 0) {
        if (m_file->write(m_chunk.constData(), got) != got) {
            writeFailed();
            return;
        }
    }
}

void HttpDownload::writeFailed()
{
    const QString folder = QFileInfo(m_file->fileName()).absolutePath();
    std::error_code error;
    const auto space = std::filesystem::space(QFile::encodeName(folder).toStdString(), error);
    const bool full = m_file->error() == QFileDevice::ResourceError || (!error && space.available == 0);
    qWarning("download of %s stopped: %s: %s", qPrintable(m_fileLabel->text()), qPrintable(m_file->fileName()),
             qPrintable(m_file->errorString()));
    m_writeFailure = writeFailureReason(full, folder);
    // The rest is not fetched: the reply ends, and with it the download.
    if (m_reply)
        m_reply->abort();
}

void HttpDownload::updateDataReadProgress(qint64 received, qint64 total)
{
    if (m_cancelled)
        return;
    // The text of an error answer is not the file: its bytes never fill the
    // bar or make a speed.
    if (m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400)
        return;
    m_speedLabel->setText(m_speed.report(received, static_cast<double>(m_clock.nsecsElapsed()) / 1e6));
    m_progress->setMaximum(static_cast<int>(qMin<qint64>(total, INT_MAX)));
    m_progress->setValue(static_cast<int>(qMin<qint64>(received, INT_MAX)));
}

void HttpDownload::cancelDownload()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

void HttpDownload::closeTemporary(bool remove)
{
    if (!m_file)
        return;
    m_file->close();
    if (remove)
        m_file->remove();
    m_file.reset();
}

void HttpDownload::httpFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();

    if (m_cancelled) {
        closeTemporary(true);
        resetProgress();
        failureCleanup();
        return;
    }
    if (m_file && m_writeFailure.isEmpty()) {
        const QByteArray rest = reply->readAll();
        if (m_file->write(rest) != rest.size() || !m_file->flush())
            writeFailed();
        else
            m_file->close();
    }
    // What came could not all be written: the cut-off file is no download.
    if (!m_writeFailure.isEmpty()) {
        closeTemporary(true);
        resetProgress();
        showBox(downloadFailureText(m_fileLabel->text(), m_writeFailure));
        failureCleanup();
        return;
    }

    const QVariant redirection = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (reply->error() != QNetworkReply::NoError) {
        closeTemporary(true);
        resetProgress();
        if (reply->errorString().contains(QLatin1String("Not Found"))) {
            // A house package is only ever where the work's address says:
            // the file check looks for product files.
            if (m_kind == TransferKind::House)
                houseNotOnService();
            else
                sendFileCheck(m_fileLabel->text());
            return;
        }
        qWarning("download of %s failed: %s", qPrintable(m_fileLabel->text()), qPrintable(reply->errorString()));
        showBox(downloadFailureText(m_fileLabel->text(),
                                    transferFailureReason(reply->error(),
                                                          reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())));
        failureCleanup();
        return;
    }
    if (!redirection.isNull()) {
        const QUrl target = m_url.resolved(redirection.toUrl());
        if (!sameServiceHost(target)) {
            closeTemporary(true);
            resetProgress();
            showBox(QStringLiteral("下载失败：%1。")
                        .arg(QStringLiteral("%1（被转到另一台服务器 %2）").arg(m_fileLabel->text(), target.host())));
            failureCleanup();
            return;
        }
        const bool go = askYesNo(QStringLiteral("下载"), QStringLiteral("要转到 %1 下载吗？").arg(target.toString()));
        if (go && m_file) {
            m_url = target;
            if (m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                sendGet();
                return;
            }
        }
        closeTemporary(true);
        resetProgress();
        failureCleanup();
        return;
    }

    QString finalPath;
    if (!takeFinishedFile(&finalPath))
        return;
    resetProgress();
    if (m_kind == TransferKind::House) {
        m_host->houseDownloadDone(m_key);
        if (m_host->houseQueueEmpty()) {
            houseDownload = false;
            finishHouse();
        }
        return;
    }
    m_host->downloadArrived(m_key);
}

bool HttpDownload::takeFinishedFile(QString* finalPath)
{
    if (!m_file)
        return true;
    const QString temporary = m_file->fileName();
    *finalPath = temporary.chopped(kTemporarySuffix.size());
    // A product package is loaded from where it lands: it is taken only
    // when it reads whole within the program's limits. (A house package is
    // checked as it is unpacked.)
    if (m_kind == TransferKind::Product && m_folder == QLatin1String(ZelPlatform::kProductPackageFolder)
        && ZelPlatform::productFolderOf(finalPath->toStdString()) == ZelPlatform::kProductPackageFolder) {
        const PackageProblem problem = checkProductPackage(temporary);
        if (problem) {
            qWarning("product package %s refused: %s", qPrintable(m_fileLabel->text()), qPrintable(problem.detail));
            closeTemporary(true);
            resetProgress();
            showBox(downloadFailureText(m_fileLabel->text(), packageProblemReason(problem)));
            failureCleanup();
            return false;
        }
    }
    // Complete: the file takes its final name, in place of an older file
    // of that name in one step.
    m_file->close();
    m_file.reset();
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(*finalPath).toStdString(), error);
    if (error) {
        QFile::remove(temporary);
        qWarning("download of %s cannot take its name %s: %s", qPrintable(m_fileLabel->text()), qPrintable(*finalPath),
                 error.message().c_str());
        resetProgress();
        showBox(downloadFailureText(m_fileLabel->text(), writeFailureReason(false, QFileInfo(*finalPath).absolutePath())));
        failureCleanup();
        return false;
    }
    return true;
}

void HttpDownload::houseNotOnService()
{
    const QString key = m_key;
    const QString packageName = m_fileLabel->text();
    qWarning("house package %s is not on the service", qPrintable(packageName));
    // The fetch is over before anything else happens: the program may open
    // its own copy of the house in its place.
    failureCleanup();
    if (!m_host->openHeldHouse(key))
        showBox(houseNotOnServiceText(packageName));
}

void HttpDownload::finishHouse()
{
    const QString packageName = m_fileLabel->text();
    // The folder the house library named for the work; none is never the
    // folder of a house that is there: a new one of the download's naming.
    const QString target = std::exchange(houseTargetFolder, QString());
    decompressZip(packageName, ZelPlatform::isPlainFileName(target.toStdString()) ? target : QString());
    hide();
    if (sceneFile.isEmpty()) {
        showBox(downloadFailureText(packageName, packageProblemReason(m_packageProblem)));
        failureCleanup();
        return;
    }
    m_host->saveDownloaded(packageOfHouse(sceneFileBaseName(sceneFile)));
    sceneFile = libraryHouseFolder(houseLibraryFolder(m_host->programFolder()), houseFolder) + QLatin1Char('/') + sceneFile;
    m_host->openDownloadedHouse(sceneFile, houseFolder);
}

void HttpDownload::decompressZip(const QString& packageName, const QString& folderName)
{
    const QString library = houseLibraryFolder(m_host->programFolder());
    const QString package = libraryHouseFolder(library, packageName);
    houseFolder = folderName.isEmpty()
                      ? freeLibraryName(library, timeStampedHouseName(m_host->userName(), QDateTime::currentDateTime()))
                      : folderName;
    // What fetches cut short left beside the house folders goes first.
    const UnpackLeftovers swept = sweepUnpackLeftovers(library);
    for (const QString& folder : swept.removed)
        qWarning("removed what a fetch cut short left: %s", qPrintable(folder));
    for (const QString& folder : swept.placed)
        qWarning("a house a fetch cut short left unplaced takes its place: %s", qPrintable(folder));
    for (const QString& failed : swept.failed)
        qWarning("cannot remove what a fetch cut short left: %s", qPrintable(failed));
    const UnpackedHouse unpacked = unpackHousePackage(package, libraryHouseFolder(library, houseFolder));
    sceneFile = unpacked.ok ? unpacked.sceneFile : QString();
    m_packageProblem = unpacked.problem;
    if (!unpacked.ok)
        qWarning("house package %s not unpacked: %s", qPrintable(packageName), qPrintable(unpacked.problem.detail));
    QFile::remove(package);
}

void HttpDownload::sendFileCheck(const QString& name)
{
    queriedName = name;
    QNetworkRequest request =
        serviceRequest(serviceUrl(m_host->serverUrl(), QStringLiteral("home/checkfile"), {{QStringLiteral("fileName"), name}}), true);
    m_checkReply = m_manager.post(request, QByteArray());
    QNetworkReply* reply = m_checkReply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void HttpDownload::replyFinished(QNetworkReply* reply)
{
    if (reply != m_checkReply)
        return;
    m_checkReply = nullptr;
    reply->deleteLater();
    // The answer is read by the checked reader: only a 200 answer naming a
    // path below the service root ("..", "\\" and a leading "/" refused) is
    // followed.
    // (Status 0: no HTTP answer at all.)
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const CheckFileReply answer = readCheckFileReply(status, body);
    if (answer.result == CheckFileReply::NotFound) {
        qWarning("file check: %s is not on the service", qPrintable(queriedName));
        showBox(QStringLiteral("下载失败：%1。").arg(queriedName + QStringLiteral(" 不存在")));
        failureCleanup();
        return;
    }
    // No answer, or one that names no product file: the download ends here
    // rather than waiting for an answer that never comes.
    const QString path = answer.path;
    const QString folder = answer.result == CheckFileReply::Found
                               ? QString::fromStdString(ZelPlatform::productFolderOf(path.toStdString()))
                               : QString();
    if (folder.isEmpty()) {
        qWarning("file check for %s failed: %s", qPrintable(queriedName),
                 qPrintable(reply->error() != QNetworkReply::NoError
                                ? reply->errorString()
                                : QStringLiteral("the answer names no file below the service: ")
                                      + QString::fromUtf8(body.left(200)).trimmed()));
        // The service could not be reached for its answer: the user is told
        // why; an answer that names nothing keeps the plain message.
        showBox(status == 0 && reply->error() != QNetworkReply::NoError
                    ? downloadFailureText(queriedName, transferFailureReason(reply->error(), status))
                    : QStringLiteral("下载失败：%1。").arg(queriedName));
        failureCleanup();
        return;
    }
    const QString key = folder + path.section(QLatin1Char('/'), -1);
    const QString serverFolder = path.section(QLatin1Char('/'), -2, -2);
    if (begin(QUrl(m_host->serverUrl() + path), folder))
        m_host->setResPath(key, serverFolder);
}

bool HttpDownload::sameServiceHost(const QUrl& url) const
{
    const QUrl service(m_host->serverUrl());
    return url.scheme().compare(service.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(service.host(), Qt::CaseInsensitive) == 0
        && url.port(80) == service.port(80);
}

void HttpDownload::resetProgress()
{
    m_progress->reset();
    m_speed.reset();
    m_speedLabel->clear();
}

void HttpDownload::failureCleanup()
{
    const QString key = m_key;
    hide();
    resetProgress();
    m_host->downloadFailed(key);
    // A house download that ended without its house is over: the next
    // download must not be taken for one.
    if (houseDownload && m_host->houseQueueEmpty()) {
        houseDownload = false;
        houseTargetFolder.clear();
    }
}

void HttpDownload::showBox(const QString& text)
{
    // Every box of the window tells of a transfer that failed: the window
    // no longer shows it as under way (no bar, no speed) beside the box.
    hide();
    resetProgress();
    showTitledInfo(QStringLiteral("下载"), text);
}

} // namespace Zel

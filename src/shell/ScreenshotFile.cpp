#include "ScreenshotFile.h"

#include "WriteFailure.h"
#include "ZelAtomicFile.h"
#include "ZelLogView.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace Zel {

namespace {

// The writer's format of a file name's extension; empty for none it knows.
QByteArray formatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpg";
    if (suffix == QLatin1String("bmp"))
        return "bmp";
    return QByteArray();
}

} // namespace

QString screenshotFileName(const QString& chosen)
{
    return formatOf(chosen).isEmpty() ? chosen + QStringLiteral(".png") : chosen;
}

bool writeScreenshotFile(const QImage& picture, const QString& path, QString* error)
{
    const QByteArray format = formatOf(path);
    QString reason;
    if (picture.isNull()) {
        reason = QStringLiteral("没有可保存的画面");
    } else if (format.isEmpty()) {
        reason = QStringLiteral("不支持的图片格式");
    } else {
        // Qt's and the system's own account of a failed write goes to the
        // log; the user reads it in Chinese. The picture is made in memory
        // and replaces the file whole, every byte on disk first.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (format == "jpg")
            writer.setQuality(95);
        QString detail;
        std::string why;
        int errorNumber = 0;
        if (!writer.write(picture)) {
            reason = QStringLiteral("无法写入图片");
            detail = writer.errorString();
        } else if (!ZelCore::writeFileAtomically(QFile::encodeName(path).toStdString(), bytes.constData(),
                                                 static_cast<std::size_t>(bytes.size()), &why, &errorNumber)) {
            const std::string words = ZelCore::writeFailureWords(errorNumber);
            reason = QStringLiteral("无法写入该文件（%1）")
                         .arg(words.empty() ? QStringLiteral("文件夹不存在或无法写入") : QString::fromStdString(words));
            detail = QString::fromStdString(why);
        }
        if (!detail.isEmpty())
            logLine(QStringLiteral("The picture %1 was not written: %2").arg(path, detail), LogWarning);
    }
    if (error)
        *error = reason;
    return reason.isEmpty();
}

} // namespace Zel

#include "ScreenshotFile.h"

#include "ZelLogView.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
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
        // Qt's own account of a failed write goes to the log; the user reads
        // it in Chinese.
        QSaveFile file(path);
        QString detail;
        if (!file.open(QIODevice::WriteOnly)) {
            reason = QStringLiteral("无法写入该文件（没有写入权限，或文件夹不存在）");
            detail = file.errorString();
        } else {
            QImageWriter writer(&file, format);
            if (format == "jpg")
                writer.setQuality(95);
            if (!writer.write(picture)) {
                reason = QStringLiteral("无法写入图片");
                detail = writer.errorString();
                file.cancelWriting();
            } else if (!file.commit()) {
                reason = QStringLiteral("无法写入该文件（磁盘可能已满）");
                detail = file.errorString();
            }
        }
        if (!detail.isEmpty())
            logLine(QStringLiteral("The picture %1 was not written: %2").arg(path, detail), LogWarning);
    }
    if (error)
        *error = reason;
    return reason.isEmpty();
}

} // namespace Zel

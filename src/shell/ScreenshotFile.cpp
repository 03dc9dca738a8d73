#include "ScreenshotFile.h"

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
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            reason = file.errorString();
        } else {
            QImageWriter writer(&file, format);
            if (format == "jpg")
                writer.setQuality(95);
            if (!writer.write(picture)) {
                reason = writer.errorString();
                file.cancelWriting();
            } else if (!file.commit()) {
                reason = file.errorString();
            }
        }
    }
    if (error)
        *error = reason;
    return reason.isEmpty();
}

} // namespace Zel

// Output side of the picture tools: drawn pictures and text files written
// into a folder, with the Qt resource list that names them.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdio>

namespace zeltools {

struct DrawnPicture {
    QString name;
    QImage image;
    const char* format;
};

inline bool writeDrawnText(const char* tool, const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(path));
        return false;
    }
    return true;
}

inline bool writeDrawnPicture(const char* tool, const QImage& image, const QString& path, const char* format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, format);
    if (!writer.write(image)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

// Writes every picture and text below folder, then folder/qrcName listing
// them all; false (with a line on stderr) at the first file not written.
inline bool writeDrawnResources(const char* tool, const QString& folder, const QList<DrawnPicture>& pictures,
                                const QList<QPair<QString, QString>>& texts, const QString& qrcName)
{
    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/\">\n");
    for (const DrawnPicture& picture : pictures) {
        if (!writeDrawnPicture(tool, picture.image, folder + QLatin1Char('/') + picture.name, picture.format))
            return false;
        qrc += QStringLiteral("    <file>%1</file>\n").arg(picture.name);
    }
    for (const auto& text : texts) {
        if (!writeDrawnText(tool, folder + QLatin1Char('/') + text.first, text.second))
            return false;
        qrc += QStringLiteral("    <file>%1</file>\n").arg(text.first);
    }
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    return writeDrawnText(tool, folder + QLatin1Char('/') + qrcName, qrc);
}

} // namespace zeltools

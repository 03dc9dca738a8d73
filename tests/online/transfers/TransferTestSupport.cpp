#include "TransferTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unzip.h>
#include <zip.h>

#include <random>

QStringList RecordingHost::files() const
{
    QStringList out;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder.path()).relativeFilePath(it.next()));
    out.sort();
    return out;
}

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("answered").toBool())
                continue;
            box->setProperty("answered", true);
            titles.append(box->windowTitle());
            texts.append(box->text());
            if (seen)
                seen(box);
            QAbstractButton* button = box->button(m_answer);
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
        }
    });
    m_timer.start(10);
}

bool writeZip(const QString& path, const QList<ZipMember>& members)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipMember& m : members) {
        zip_fileinfo info{};
        uLong versionMadeBy = 0;
        if (m.link) {
            info.external_fa = (0120777ul << 16);
            versionMadeBy = (3 << 8) | 20; // a Unix host
        }
        const bool raw = !m.storedName.isEmpty();
        const QByteArray name = raw ? m.storedName : m.name.toUtf8();
        ok = ok
            && zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, versionMadeBy, raw ? 0 : 1 << 11, 0)
                == ZIP_OK
            && zipWriteInFileInZip(zip, m.bytes.constData(), static_cast<unsigned>(m.bytes.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

std::map<QString, QByteArray> fileBytesBelow(const QString& folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(folder).relativeFilePath(path)] = readAll(path);
    }
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::map<QString, QByteArray> readZip(const QString& path)
{
    std::map<QString, QByteArray> out;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return out;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        QByteArray bytes;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[65536];
            int got;
            while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, got);
            unzCloseCurrentFile(zip);
        }
        out[QString::fromUtf8(name)] = bytes;
    }
    unzClose(zip);
    return out;
}

QByteArray patternBytes(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

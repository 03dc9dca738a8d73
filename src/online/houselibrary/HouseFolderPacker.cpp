#include "HouseFolderPacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <vector>

#include <zip.h>

namespace Zel {

namespace {

constexpr qint64 kChunk = 1 << 20;

struct Entry {
    QString path;   // on disk
    QString member; // in the package
};

// The folder's files in the order of its listing (by name, ignoring case),
// sub-folders followed where they stand. Backups are left out; a link to a
// folder is not followed.
void listFiles(const QString& folder, const QString& prefix, std::vector<Entry>& out)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        if (name.contains(QLatin1String("_bak.")))
            continue;
        if (info.isDir()) {
            if (!info.isSymLink())
                listFiles(info.filePath(), prefix + name + QLatin1Char('/'), out);
            continue;
        }
        out.push_back({info.filePath(), prefix + name});
    }
}

class ZipWriter {
public:
    explicit ZipWriter(const QString& path) : m_zip(zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE)) {}
    ~ZipWriter() { close(); }
    bool isOpen() const { return m_zip != nullptr; }

    bool beginMember(const QString& name, qint64 size)
    {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof(info));
        const QByteArray raw = name.toLocal8Bit();
        const int zip64 = size >= 0xffffffffLL ? 1 : 0;
        m_inMember = zipOpenNewFileInZip64(m_zip, raw.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, zip64)
            == ZIP_OK;
        return m_inMember;
    }
    bool write(const char* data, qint64 size)
    {
        return zipWriteInFileInZip(m_zip, data, static_cast<unsigned>(size)) == ZIP_OK;
    }
    bool endMember()
    {
        m_inMember = false;
        return zipCloseFileInZip(m_zip) == ZIP_OK;
    }
    bool close()
    {
        if (!m_zip)
            return true;
        if (m_inMember)
            zipCloseFileInZip(m_zip);
        m_inMember = false;
        const bool ok = zipClose(m_zip, nullptr) == ZIP_OK;
        m_zip = nullptr;
        return ok;
    }

private:
    zipFile m_zip;
    bool m_inMember = false;
};

PackedHouse failed(const QString& temporary, const QString& error, const QString& file = QString())
{
    QFile::remove(temporary);
    PackedHouse result;
    result.error = error;
    result.unreadableFile = file;
    return result;
}

} // namespace

QString packingTemporaryPath(const QString& zipPath)
{
    return zipPath + QStringLiteral(".part");
}

PackedHouse packHouseFolder(const QString& folder, const QString& zipPath)
{
    const QString temporary = packingTemporaryPath(zipPath);
    if (!QFileInfo(folder).isDir())
        return failed(QString(), QStringLiteral("the house folder %1 does not exist").arg(folder));
    // Listed before the package exists, so a package written into the
    // folder itself does not pack itself.
    std::vector<Entry> entries;
    listFiles(folder, QString(), entries);

    PackedHouse result;
    {
        ZipWriter zip(temporary);
        if (!zip.isOpen())
            return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
        std::vector<char> buffer(static_cast<std::size_t>(kChunk));
        for (const Entry& entry : entries) {
            QFile file(entry.path);
            if (!file.open(QIODevice::ReadOnly)) {
                zip.close();
                return failed(temporary, QStringLiteral("cannot read %1: %2").arg(entry.path, file.errorString()),
                              entry.path);
            }
            if (!zip.beginMember(entry.member, file.size())) {
                zip.close();
                return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
            }
            for (;;) {
                const qint64 got = file.read(buffer.data(), kChunk);
                if (got < 0) {
                    zip.close();
                    return failed(temporary,
                                  QStringLiteral("cannot read %1: %2").arg(entry.path, file.errorString()), entry.path);
                }
                if (got == 0)
                    break;
                if (!zip.write(buffer.data(), got)) {
                    zip.close();
                    return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
                }
            }
            if (!zip.endMember()) {
                zip.close();
                return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
            }
            result.members.append(entry.member);
        }
        if (!zip.close())
            return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(zipPath).constData()) != 0)
        return failed(temporary, QStringLiteral("cannot replace %1").arg(zipPath));
    result.ok = true;
    return result;
}

} // namespace Zel

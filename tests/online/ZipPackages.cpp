/*
 * Builds zip packages with minizip, reads them back and falsifies the sizes they declare. writeZip
 * writes to a file; zipBytes runs it in a scratch folder and hands back the file's bytes, which
 * setDeclaredSize can then patch in place. readZip goes the other way, from a file to a map of
 * names and contents. The functions share no state, and failures come back as false or an empty
 * result.
 */
#include "ZipPackages.h"

#include <QFile>
#include <QTemporaryDir>

#include <unzip.h>
#include <zip.h>

namespace {

QByteArray wholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putLittleEndian(QByteArray& bytes, int at, quint32 value)
{
    // Lowest byte first, as zip headers keep their numbers: 0x00012345 is written as 45 23 01 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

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
            // The upper 16 bits carry the Unix mode: 0120000 marks a symbolic link, 0777 is its
            // permissions. They count as a mode only together with host byte 3, set below.
            info.external_fa = (0120777ul << 16);
            versionMadeBy = (3 << 8) | 20; // a Unix host
        }
        const bool raw = !m.storedName.isEmpty();
        const QByteArray name = raw ? m.storedName : m.name.toUtf8();
        // After a first failure ok stays false, and the short circuit skips minizip for the
        // remaining members.
        ok = ok
            && zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, versionMadeBy, raw ? 0 : 1 << 11, 0)
                == ZIP_OK
            && zipWriteInFileInZip(zip, m.bytes.constData(), static_cast<unsigned>(m.bytes.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose comes first in the condition so that the handle is closed even when a member
    // failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QByteArray zipBytes(const QList<ZipMember>& members)
{
    QTemporaryDir scratch;
    const QString path = scratch.path() + "/package.zip";
    return writeZip(path, members) ? wholeFile(path) : QByteArray();
}


bool setDeclaredSize(QByteArray& package, const QByteArray& storedName, quint32 size)
{
    // A local header: its name at 30, the size expanded at 22; a directory
    // entry: its name at 46, the size expanded at 24.
    const struct {
        QByteArray signature;
        int nameAt;
        int sizeAt;
    } headers[] = {{QByteArray("PK\x03\x04", 4), 30, 22}, {QByteArray("PK\x01\x02", 4), 46, 24}};
    int changed = 0;
    for (const auto& header : headers) {
        for (int at = package.indexOf(header.signature); at >= 0; at = package.indexOf(header.signature, at + 4)) {
            // The signature's four bytes can also turn up by chance inside deflated data;
            // comparing the name passes over those and over other members.
            if (package.mid(at + header.nameAt, storedName.size()) != storedName)
                continue;
            putLittleEndian(package, at + header.sizeAt, size);
            ++changed;
        }
    }
    return changed == 2;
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
        // When two members have the same name, the later one replaces the earlier. A member that
        // cannot be opened is still listed, with empty bytes.
        out[QString::fromUtf8(name)] = bytes;
    }
    unzClose(zip);
    return out;
}


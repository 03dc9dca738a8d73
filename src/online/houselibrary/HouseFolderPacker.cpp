/*
 * Turns a folder into a zip in two passes: listFiles walks the tree and gathers Entry records,
 * then packHouseFolder streams them in that order through a ZipWriter into a temporary file. Once
 * the writer has closed that file without error, a rename gives it the target's name. Errors while
 * reading, writing or closing leave through failed, which removes the temporary file. ZipWriter
 * handles one member at a time: beginMember, write, endMember, with close last of all.
 */
#include "HouseFolderPacker.h"

#include "ZelPlatform.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zip.h>

namespace Zel {

namespace {

// 1,048,576 bytes per read; this also bounds the size that ZipWriter::write narrows to unsigned.
constexpr qint64 kChunk = 1 << 20;

struct Entry {
    std::filesystem::path path; // on disk, its name as the disk spells it
    QString shown;              // the path below the folder, decoded
    std::string member;         // the member name as the package stores it
};

// The folder's files in the order of their names ignoring case, sub-folders
// followed where they stand. Backups and hidden files are left out; a link
// to a folder is not followed, and what is no file (a dangling link, a
// pipe) is not listed. Names are read as bytes, so a file whose name is not
// UTF-8 is listed too.
void listFiles(const std::filesystem::path& folder, const QString& shownPrefix, const std::string& memberPrefix,
               std::vector<Entry>& out)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const ZelPlatform::FolderEntry& f : ZelPlatform::folderEntries(folder, error)) {
        // Tested before the kind of entry is known, so a folder with such a name is left out with
        // everything below it.
        if (f.diskName.find("_bak.") != std::string::npos)
            continue;
        const QString shown = QString::fromStdString(f.name);
        std::error_code kindError;
        // symlink_status looks at the link itself, so a link to a folder is no directory here and
        // a loop of links cannot recurse without end. The status call below does follow links: a
        // link to a regular file is packed with that file's contents.
        if (fs::is_directory(fs::symlink_status(f.path, kindError))) {
            listFiles(f.path, shownPrefix + shown + QLatin1Char('/'),
                      memberPrefix + ZelPlatform::diskNameToGb(f.diskName) + "/", out);
            continue;
        }
        if (!fs::is_regular_file(fs::status(f.path, kindError)))
            continue;
        out.push_back({f.path, shownPrefix + shown, memberPrefix + ZelPlatform::diskNameToGb(f.diskName)});
    }
}

class ZipWriter {
public:
    explicit ZipWriter(const QString& path) : m_zip(zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE)) {}
    ~ZipWriter() { close(); }
    bool isOpen() const { return m_zip != nullptr; }

    bool beginMember(const std::string& name, qint64 size)
    {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof(info));
        // The plain format holds sizes in 32 bits, so a file of 4,294,967,295 bytes or more needs
        // the zip64 form, chosen before any data is written.
        const int zip64 = size >= 0xffffffffLL ? 1 : 0;
        m_inMember = zipOpenNewFileInZip64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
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
        // Clearing m_zip makes a second call harmless: the destructor calls close again after an
        // explicit one. A member still open after a failed read or write is ended first.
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

QString readError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Callers with an open writer close it first, so the file is no longer in use when it is removed.
// The result is a fresh one: members packed before the error are not reported.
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
    listFiles(std::filesystem::path(QFile::encodeName(folder).toStdString()), QString(), std::string(), entries);

    PackedHouse result;
    {
        ZipWriter zip(temporary);
        if (!zip.isOpen())
            return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
        std::vector<char> buffer(static_cast<std::size_t>(kChunk));
        for (const Entry& entry : entries) {
            const QString shownPath = folder + QLatin1Char('/') + entry.shown;
            std::ifstream file(entry.path, std::ios::binary);
            if (!file) {
                zip.close();
                return failed(temporary, QStringLiteral("cannot read %1: %2").arg(shownPath, readError()), shownPath);
            }
            std::error_code sizeError;
            const auto size = std::filesystem::file_size(entry.path, sizeError);
            if (!zip.beginMember(entry.member, sizeError ? 0 : static_cast<qint64>(size))) {
                zip.close();
                return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
            }
            for (;;) {
                file.read(buffer.data(), kChunk);
                const std::streamsize got = file.gcount();
                // Reaching the end of the file sets the fail bit but not the bad bit, so only a
                // real read error leaves here.
                if (file.bad()) {
                    zip.close();
                    return failed(temporary, QStringLiteral("cannot read %1: %2").arg(shownPath, readError()),
                                  shownPath);
                }
                // The last, partial chunk must be written before the stream state ends the loop: a
                // file of 1,500,000 bytes gives 1,048,576, then 451,424 with the stream already
                // failed. An empty file writes nothing but still gets its member.
                if (got > 0 && !zip.write(buffer.data(), got)) {
                    zip.close();
                    return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
                }
                if (!file)
                    break;
            }
            if (!zip.endMember()) {
                zip.close();
                return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
            }
            result.members.append(entry.shown);
        }
        // Closed here and not left to the destructor, because zipClose writes the zip's central
        // directory and its failure must stop the rename.
        if (!zip.close())
            return failed(temporary, QStringLiteral("cannot write %1").arg(temporary));
    }
    // Both names lie in one folder, so the rename never has to cross file systems.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(zipPath).constData()) != 0)
        return failed(temporary, QStringLiteral("cannot replace %1").arg(zipPath));
    result.ok = true;
    return result;
}

} // namespace Zel

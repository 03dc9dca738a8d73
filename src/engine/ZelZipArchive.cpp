/*
 * Writes, copies and reads zip packages through minizip, and turns scrambled picture files into
 * Ogre textures. Packages are written by a PackageWriter in a fixed order: open(), then
 * beginMember(), write() and endMember() for a member, and at last finish(), which commits the
 * temporary file to the package's path. A method that returns earlier never reaches that commit.
 * PackageReader serves the reading side and works on minizip's current member, which the callers
 * select. The writing methods report through m_lastError and clear it on success.
 */
#include "ZelZipArchive.h"

#include "ZelAtomicFile.h"
#include "ZelSceneLog.h"

#include <OgreException.h>
#include <OgreImage.h>
#include <OgreTextureManager.h>

#include <unzip.h>
#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace ZelCore {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// A package being written: minizip on the temporary file of an AtomicFile.
class PackageWriter {
public:
    PackageWriter(const std::string& zipPath) : m_file(zipPath) {}
    // Closes the zip when a write was given up before finish(). This runs ahead of the destruction
    // of m_file, so minizip has let go of the temporary file by then.
    ~PackageWriter()
    {
        if (m_zip)
            zipClose(m_zip, nullptr);
    }

    // append: the package's current members are kept (the package must exist).
    bool open(bool append, std::string& error)
    {
        const int fd = m_file.create();
        if (fd < 0) {
            error = m_file.error();
            return false;
        }
        // Appending works on a copy: the current package is first copied into the temporary file,
        // and minizip then adds to that. The package itself is only read until finish() commits.
        if (append && !copyInto(fd, error)) {
            ::close(fd);
            m_file.releaseDescriptor();
            return false;
        }
        ::close(fd);
        // minizip opens the temporary file by path, so the descriptor served just for creating and
        // filling it. It is closed by now, and m_file has to let go of the number as well.
        m_file.releaseDescriptor();
        // Adding needs the directory of an existing zip, so a null result there points to a file
        // that is no package; when creating, it points to a path that cannot be written.
        m_zip = zipOpen(m_file.tempPath().c_str(), append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
        if (!m_zip) {
            error = append ? "\"" + m_file.target() + "\" is not a zip package"
                           : "cannot write \"" + m_file.tempPath() + "\"";
            return false;
        }
        return true;
    }

    bool beginMember(const std::string& name)
    {
        zip_fileinfo info;
        // With the info zeroed, members carry neither the time nor the attributes of their source
        // file.
        std::memset(&info, 0, sizeof(info));
        return zipOpenNewFileInZip(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
    }

    bool write(const char* data, std::size_t size)
    {
        while (size > 0) {
            // minizip takes the length as an unsigned int, so a large buffer goes in parts: 150000
            // bytes are written as 65536, 65536 and 18928. A size of 0 writes nothing and
            // succeeds.
            const unsigned part = static_cast<unsigned>(size > kChunk ? kChunk : size);
            if (zipWriteInFileInZip(m_zip, data, part) != ZIP_OK)
                return false;
            data += part;
            size -= part;
        }
        return true;
    }

    bool endMember() { return zipCloseFileInZip(m_zip) == ZIP_OK; }

    bool addMember(const std::string& name, const std::string& content)
    {
        return beginMember(name) && write(content.data(), content.size()) && endMember();
    }

    bool finish(std::string& error)
    {
        // Closing writes the zip's central directory, so the file is complete only if this
        // succeeds, and the commit has to wait for it. The handle is gone either way; setting it
        // to null keeps the destructor from closing it twice.
        const int closed = zipClose(m_zip, nullptr);
        m_zip = nullptr;
        if (closed != ZIP_OK) {
            error = "cannot complete \"" + m_file.tempPath() + "\"";
            return false;
        }
        if (!m_file.commit()) {
            error = m_file.error();
            return false;
        }
        return true;
    }

private:
    bool copyInto(int fd, std::string& error)
    {
        std::ifstream in(m_file.target(), std::ios::binary);
        if (!in) {
            error = "cannot open \"" + m_file.target() + "\" to add to it";
            return false;
        }
        std::vector<char> buf(kChunk);
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            // The last read usually comes up short and sets the stream's fail state, yet its bytes
            // are in the buffer. They are written before the loop tests the stream again.
            std::size_t got = static_cast<std::size_t>(in.gcount());
            const char* p = buf.data();
            while (got > 0) {
                // A write may accept fewer bytes than asked, so the inner loop goes on from where
                // it stopped.
                const ssize_t n = ::write(fd, p, got);
                if (n <= 0) {
                    error = std::string("cannot copy \"") + m_file.target() + "\": " + std::strerror(errno);
                    return false;
                }
                p += n;
                got -= static_cast<std::size_t>(n);
            }
        }
        // Reaching the end also stops the loop; bad() singles out a real read error, after which
        // the copy would be cut short.
        if (in.bad()) {
            error = "cannot read \"" + m_file.target() + "\"";
            return false;
        }
        return true;
    }

    AtomicFile m_file;
    zipFile m_zip = nullptr;
};

// A package being read through minizip.
class PackageReader {
public:
    explicit PackageReader(const std::string& zipPath) : m_zip(unzOpen(zipPath.c_str())) {}
    ~PackageReader()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    unzFile handle() const { return m_zip; }

    // Asks minizip twice: first for the length of the name, then for its characters. An empty
    // result means an unnamed member or a failed query, and the loops over members skip both.
    std::string currentName() const
    {
        unz_file_info info;
        if (unzGetCurrentFileInfo(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return std::string();
        std::string name(info.size_filename, '\0');
        if (info.size_filename > 0
            && unzGetCurrentFileInfo(m_zip, &info, &name[0], info.size_filename, nullptr, 0,
                                     nullptr, 0) != UNZ_OK)
            return std::string();
        return name;
    }

    // Streams the current member to sink in chunks; false on a read or
    // checksum error or when it grows beyond maxBytes.
    template <class Sink>
    bool readCurrent(Sink sink, std::size_t maxBytes)
    {
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        std::vector<char> buf(kChunk);
        std::size_t total = 0;
        bool ok = true;
        for (;;) {
            const int n = unzReadCurrentFile(m_zip, buf.data(), static_cast<unsigned>(buf.size()));
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            total += static_cast<std::size_t>(n);
            // The total is checked before the sink sees the chunk. With maxBytes = 100000 a first
            // chunk of 65536 bytes is delivered and a second full one, making 131072, is refused.
            // The sink may thus hold part of a member when the result is false.
            if (total > maxBytes || !sink(buf.data(), static_cast<std::size_t>(n))) {
                ok = false;
                break;
            }
        }
        // minizip reports a checksum mismatch at this close, after the data has been delivered, so
        // its result counts as much as the reads. The close is also needed after a failed read to
        // release the member.
        const int closed = unzCloseCurrentFile(m_zip);
        return ok && closed == UNZ_OK;
    }

private:
    unzFile m_zip;
};

bool isDirectoryMember(const std::string& name)
{
    // Backslashes count too, since some packages store names with Windows separators.
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

} // namespace

ZelZipArchive::ZelZipArchive() : m_scrambler(defaultScramblerSettings()) {}

ZelZipArchive::~ZelZipArchive()
{
    m_textureStreams.clear();
}

// Returns false in every case, so that a caller can record, log and leave in one statement.
bool ZelZipArchive::fail(const std::string& message)
{
    m_lastError = message;
    SceneLog::critical("ERROR:" + message);
    return false;
}

bool ZelZipArchive::addFileToZip(std::string filePath, std::string zipPath, bool append)
{
    // The source is opened before the writer exists, so a missing file ends the call without a
    // temporary file being started.
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        m_lastError = "Ogre::Exception::ERR_FILE_NOT_FOUND" + filePath + "not found";
        SceneLog::critical(m_lastError);
        return false;
    }
    std::string error;
    PackageWriter writer(zipPath);
    if (!writer.open(append, error))
        return fail("package not written: " + error);
    // The member is named by filePath exactly as passed in, directories included.
    if (!writer.beginMember(filePath))
        return fail("package not written: cannot add \"" + filePath + "\"");
    std::vector<char> buf(kChunk);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // An empty file, or one that ends on a chunk boundary, brings a last read of 0 bytes,
        // which write() accepts.
        if (!writer.write(buf.data(), static_cast<std::size_t>(in.gcount())))
            return fail("package not written: cannot add \"" + filePath + "\"");
    }
    if (in.bad())
        return fail("package not written: cannot read \"" + filePath + "\"");
    if (!writer.endMember() || !writer.finish(error))
        return fail("package not written: " + error);
    m_lastError.clear();
    return true;
}

bool ZelZipArchive::writePackage(const std::string& zipPath, const std::vector<PackageMember>& members)
{
    std::string error;
    PackageWriter writer(zipPath);
    // Opened without append, so the new package holds just the listed members and none from an
    // earlier package at that path. One member that fails abandons the whole package.
    if (!writer.open(false, error))
        return fail("package not written: " + error);
    std::vector<char> buf(kChunk);
    for (const PackageMember& member : members) {
        std::ifstream in(member.filePath, std::ios::binary);
        if (!in)
            return fail("package not written: cannot open \"" + member.filePath + "\"");
        if (!writer.beginMember(member.name))
            return fail("package not written: cannot add \"" + member.name + "\"");
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            if (!writer.write(buf.data(), static_cast<std::size_t>(in.gcount())))
                return fail("package not written: cannot add \"" + member.name + "\"");
        }
        if (in.bad())
            return fail("package not written: cannot read \"" + member.filePath + "\"");
        if (!writer.endMember())
            return fail("package not written: cannot add \"" + member.name + "\"");
    }
    if (!writer.finish(error))
        return fail("package not written: " + error);
    m_lastError.clear();
    return true;
}

bool ZelZipArchive::addBufferToZip(std::string memberName, std::string zipPath, std::string content,
                                   bool append)
{
    std::string error;
    PackageWriter writer(zipPath);
    if (!writer.open(append, error))
        return fail("package not written: " + error);
    // addMember() leaves error empty while finish() fills it, and the message uses this to tell
    // which of the two failed.
    if (!writer.addMember(memberName, content) || !writer.finish(error))
        return fail("package not written: " + (error.empty() ? "cannot add \"" + memberName + "\"" : error));
    m_lastError.clear();
    return true;
}

bool ZelZipArchive::copyZipReplacing(std::string newZipPath, std::string sourceZipPath,
                                     std::string memberName, std::string content)
{
    // The source stays open during the whole copy. The writer fills a temporary file, so the
    // source can still be read under its path up to the commit, even when both paths are the same.
    PackageReader source(sourceZipPath);
    if (!source.isOpen())
        return fail("package not written: \"" + sourceZipPath + "\" is not a readable zip package");
    std::string error;
    PackageWriter writer(newZipPath);
    if (!writer.open(false, error))
        return fail("package not written: " + error);
    // The new content goes in first, whether or not the source has such a member. Replacing b in a
    // package of a, b, c gives the order b, a, c.
    if (!writer.addMember(memberName, content))
        return fail("package not written: cannot add \"" + memberName + "\"");
    for (int more = unzGoToFirstFile(source.handle()); more == UNZ_OK;
         more = unzGoToNextFile(source.handle())) {
        const std::string name = source.currentName();
        // The comparison is exact, so a member whose name differs in case is copied beside the new
        // one. Directory entries are dropped.
        if (name.empty() || isDirectoryMember(name) || name == memberName)
            continue;
        if (!writer.beginMember(name))
            return fail("package not written: cannot add \"" + name + "\"");
        // Members are unpacked and packed again, chunk by chunk, so a large one is never held
        // whole in memory. The largest std::size_t value stands for no size limit.
        const bool copied = source.readCurrent(
            [&](const char* data, std::size_t size) { return writer.write(data, size); },
            static_cast<std::size_t>(-1));
        if (!copied || !writer.endMember())
            return fail("package not written: member \"" + name + "\" of \"" + sourceZipPath
                        + "\" cannot be copied");
    }
    if (!writer.finish(error))
        return fail("package not written: " + error);
    m_lastError.clear();
    return true;
}

bool ZelZipArchive::listMembers(const std::string& zipPath, std::vector<std::string>& names)
{
    // Cleared before the package is opened, so a false result comes with an empty list. Names are
    // listed in package order, and repeated ones are kept.
    names.clear();
    PackageReader reader(zipPath);
    if (!reader.isOpen())
        return false;
    for (int more = unzGoToFirstFile(reader.handle()); more == UNZ_OK;
         more = unzGoToNextFile(reader.handle())) {
        const std::string name = reader.currentName();
        if (!name.empty() && !isDirectoryMember(name))
            names.push_back(name);
    }
    return true;
}

bool ZelZipArchive::readMember(const std::string& zipPath, const std::string& memberName,
                               std::string& content, std::size_t maxBytes)
{
    content.clear();
    PackageReader reader(zipPath);
    // The 1 asks minizip for a case-sensitive match. Neither a missing package nor a missing
    // member changes m_lastError or writes to the log here.
    if (!reader.isOpen() || unzLocateFile(reader.handle(), memberName.c_str(), 1) != UNZ_OK)
        return false;
    const bool ok = reader.readCurrent(
        [&](const char* data, std::size_t size) {
            content.append(data, size);
            return true;
        },
        maxBytes);
    // A failed read can already have appended some chunks; they are removed so that the caller
    // never gets part of a member.
    if (!ok)
        content.clear();
    return ok;
}

bool ZelZipArchive::loadEffectScripts(std::string zipPath, std::string meshFile,
                                      std::string entityName)
{
    // Cuts at the first dot: "a.b.mesh" looks for "a.effect". Without a dot, find() returns npos
    // and the whole name is used.
    const std::string base = meshFile.substr(0, meshFile.find('.'));
    std::string text;
    // The flag given to createNewMaterials tells whether the script is absent: false when it was
    // read, true otherwise. The materials hook runs before the script is parsed, and either hook
    // may be unset.
    if (readMember(zipPath, base + ".effect", text)) {
        if (m_hooks.createNewMaterials)
            m_hooks.createNewMaterials(entityName, false);
        if (m_hooks.parseSingleEffect)
            m_hooks.parseSingleEffect(text, entityName);
        return true;
    }
    if (m_hooks.createNewMaterials)
        m_hooks.createNewMaterials(entityName, true);
    return false;
}

void ZelZipArchive::setScramblerSettings(const ScramblerSettings& settings)
{
    // Refused settings leave the current ones in force, so m_scrambler stays valid once it is.
    if (settings.valid())
        m_scrambler = settings;
    else
        fail("scrambler settings refused: the marker must have 26 bytes and the key 21 characters");
}

bool ZelZipArchive::readScrambledFile(const std::string& path, std::vector<char>& bytes)
{
    bytes.clear();
    // Opened at the end so that tellg() gives the size, which is why the position goes back to 0
    // before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    // The pointer overload returns the length as an int. Unscrambling never lengthens the data, so
    // this limit keeps that cast in range.
    if (size < 0 || size > INT_MAX)
        return false;
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(bytes.data(), size)) {
        bytes.clear();
        return false;
    }
    unscramble(bytes, m_scrambler);
    return true;
}

bool ZelZipArchive::readScrambledFile(const char* path, char*& data, int& length)
{
    if (!path)
        return false;
    std::vector<char> bytes;
    if (!readScrambledFile(std::string(path), bytes))
        return false;
    // The caller owns this buffer and must release it with delete[]. The extra byte holds a
    // closing zero that length does not count: a 5-byte picture gives 6 bytes and length 5. When
    // the result is false, data and length are left untouched.
    data = new char[bytes.size() + 1];
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    data[bytes.size()] = '\0';
    length = static_cast<int>(bytes.size());
    return true;
}

void ZelZipArchive::loadScrambledTexture(std::string picturePath, std::string textureName)
{
    // A name found here is not loaded again. The entry is made before decoding, so a picture that
    // Ogre cannot decode is not retried either, while one whose file could not be read is.
    if (m_textureStreams.count(textureName))
        return;
    if (!Ogre::TextureManager::getSingletonPtr()) {
        fail("picture \"" + textureName + "\" not loaded: no render system");
        return;
    }
    std::vector<char> bytes;
    if (!readScrambledFile(picturePath, bytes) || bytes.empty())
        return;
    // The extension selects Ogre's decoder, "jpg" for "a/b.jpg"; a path without a dot gives up
    // before an entry is made.
    const std::size_t dot = picturePath.rfind('.');
    if (dot == std::string::npos)
        return;
    const std::string type = picturePath.substr(dot + 1);

    // The first flag makes the stream free its memory on close, and the second keeps it writable
    // for the copy below.
    auto* memory = new Ogre::MemoryDataStream(bytes.size(), true, false);
    std::memcpy(memory->getPtr(), bytes.data(), bytes.size());
    // The vector is emptied before decoding, so the file's bytes are not held twice beside the
    // decoded image.
    bytes.clear();
    bytes.shrink_to_fit();
    Ogre::DataStreamPtr stream(memory);
    m_textureStreams[textureName] = stream;
    try {
        Ogre::Image image;
        image.load(stream, type);
        Ogre::TextureManager::getSingleton().loadImage(textureName, "tempPic", image,
                                                       Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f,
                                                       false, Ogre::PF_UNKNOWN, false);
    } catch (const Ogre::Exception& e) {
        SceneLog::critical(e.getFullDescription());
    }
    // The stream only marks that the texture was made; its bytes go now.
    stream->close();
}

} // namespace ZelCore

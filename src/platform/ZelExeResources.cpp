/*
 * Keeps data blocks at the end of a program file, behind the program's own bytes, and finds them
 * again through a checksummed table. ExeResourceFile works from the back: the trailer gives the
 * place of the table, the table the place of each block. ExeResourceUpdate collects changes in
 * memory between begin and end and takes its offsets from the table that begin read, so the file
 * must not change in between. Its end then either writes over the old table in place or builds a
 * new file and renames it over the old one.
 */
#include "ZelExeResources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace ZelPlatform {

// These 8 bytes have no terminating zero, so they are compared and appended by length, not as a C
// string.
const char kExeResourceMagic[8] = {'Z', 'E', 'L', 'R', 'S', 'R', 'C', '1'};

namespace {

const std::array<std::uint32_t, 256>& crcTable()
{
    // A local static is built once, on the first call, and C++ guarantees a single build even when
    // several threads arrive together.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Callers may pass a null `error`; the reason is then dropped and only the return value tells of
// the failure.
void fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
}

// Reads errno, so it must run before another system call can overwrite the value.
std::string systemReason()
{
    return std::strerror(errno);
}

// Low byte first whatever the machine's own order: 0x1234 is written as 34 12.
void putU16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void putU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Reads little-endian numbers from a byte string; `ok` turns false when a
// read runs past the end.
class Cursor {
public:
    // Keeps a reference, not a copy: the string must outlive the cursor.
    explicit Cursor(const std::string& bytes) : m_bytes(bytes) {}
    // A failed read returns 0 and leaves the position alone. Nothing sets `ok` back to true, so a
    // caller can read a whole entry and check once.
    std::uint64_t number(int width)
    {
        if (m_at + static_cast<std::size_t>(width) > m_bytes.size()) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
        m_at += static_cast<std::size_t>(width);
        return v;
    }
    std::string text(std::size_t length)
    {
        if (m_at + length > m_bytes.size()) {
            ok = false;
            return std::string();
        }
        std::string t = m_bytes.substr(m_at, length);
        m_at += length;
        return t;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }
    bool ok = true;

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

// Replaces `out` by exactly `size` bytes and fails when the file holds fewer. The buffer is
// allocated before reading, which is why open tests the trailer's offsets first.
bool readRange(std::ifstream& in, std::uint64_t offset, std::uint64_t size, std::string& out)
{
    out.assign(static_cast<std::size_t>(size), '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    if (size > 0)
        in.read(&out[0], static_cast<std::streamsize>(size));
    return static_cast<bool>(in);
}

// Writes all bytes at the file's current position.
bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the bytes; the next round goes on behind them.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies [offset, offset + size) of one open file to the end of another.
bool copyRange(int from, std::uint64_t offset, std::uint64_t size, int to)
{
    std::string buffer(1 << 20, '\0');
    while (size > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        // pread leaves the file position of `from` alone. A result of 0 means that the file ends
        // before the range does, which counts as a failure.
        const ssize_t n = ::pread(from, &buffer[0], chunk, static_cast<off_t>(offset));
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(to, buffer.substr(0, static_cast<std::size_t>(n))))
            return false;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// An update tells entries apart by type, number and language; ExeResourceFile::find ignores the
// language.
bool sameKey(const ExeResource& r, const std::string& type, std::uint16_t id, std::uint16_t language)
{
    return r.type == type && r.id == id && r.language == language;
}

} // namespace

// The inversion at the start undoes the one at the end of an earlier call, so data can be fed in
// parts: passing the CRC of a as `previous` for b gives the CRC of a followed by b. With size 0
// the result is `previous`.
std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t previous)
{
    const auto& table = crcTable();
    std::uint32_t c = previous ^ 0xFFFFFFFFu;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool isValidResourceType(const std::string& type)
{
    if (type.empty() || type.size() > kExeResourceMaxTypeLength)
        return false;
    for (unsigned char c : type)
        if (c <= 0x20 || c >= 0x7f)
            return false;
    return true;
}

// An entry takes 25 bytes plus its type, so "OSM" makes 28. For a program of 1000 bytes with one
// such resource of 50 bytes, programSize is 1000, tableOffset is 1050 and the file ends at 1050 +
// 28 + 32 = 1110.
std::string encodeResourceTable(const std::vector<ExeResource>& resources, std::uint64_t programSize,
                                std::uint64_t tableOffset)
{
    std::string table;
    for (const ExeResource& r : resources) {
        // One byte holds the length because update lets no type longer than 64 bytes through.
        table += static_cast<char>(r.type.size());
        table += r.type;
        putU16(table, r.id);
        putU16(table, r.language);
        putU64(table, r.offset);
        putU64(table, r.size);
        putU32(table, r.crc);
    }
    std::string out = table;
    putU64(out, programSize);
    putU64(out, tableOffset);
    putU32(out, static_cast<std::uint32_t>(resources.size()));
    putU32(out, crc32(table.data(), table.size()));
    out.append(kExeResourceMagic, sizeof(kExeResourceMagic));
    return out;
}

// ---- Reading ------------------------------------------------------------------------

bool ExeResourceFile::open(const std::string& path, std::string* error)
{
    m_path = path;
    m_resources.clear();
    m_hasTable = false;
    m_programSize = m_tableOffset = 0;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        fail(error, "cannot open " + path);
        return false;
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(in.tellg());
    // Until a table is found the whole file counts as program, so a first update appends at its
    // very end.
    m_programSize = m_tableOffset = fileSize;
    if (fileSize < kExeResourceTrailerSize)
        return true;
    std::string trailer;
    if (!readRange(in, fileSize - kExeResourceTrailerSize, kExeResourceTrailerSize, trailer)) {
        fail(error, "cannot read " + path);
        return false;
    }
    if (std::memcmp(trailer.data() + kExeResourceTrailerSize - 8, kExeResourceMagic, 8) != 0)
        return true;

    const std::string damaged = "the resource table of " + path + " is damaged";
    Cursor t(trailer);
    const std::uint64_t programSize = t.number(8);
    const std::uint64_t tableOffset = t.number(8);
    const std::uint64_t count = t.number(4);
    const std::uint32_t tableCrc = static_cast<std::uint32_t>(t.number(4));
    const std::uint64_t tableEnd = fileSize - kExeResourceTrailerSize;
    // Checked before the table is read: this keeps the subtraction below from wrapping and bounds
    // the read by the file's size.
    if (programSize > tableOffset || tableOffset > tableEnd) {
        fail(error, damaged + " (offsets outside the file)");
        return false;
    }
    std::string table;
    if (!readRange(in, tableOffset, tableEnd - tableOffset, table)) {
        fail(error, "cannot read " + path);
        return false;
    }
    if (crc32(table.data(), table.size()) != tableCrc) {
        fail(error, damaged + " (checksum)");
        return false;
    }
    Cursor c(table);
    std::vector<ExeResource> found;
    // A count that is too high stops at the first failed read; one that is too low leaves bytes
    // over, which atEnd catches below.
    for (std::uint64_t i = 0; i < count && c.ok; ++i) {
        ExeResource r;
        const std::size_t length = static_cast<std::size_t>(c.number(1));
        r.type = c.text(length);
        r.id = static_cast<std::uint16_t>(c.number(2));
        r.language = static_cast<std::uint16_t>(c.number(2));
        r.offset = c.number(8);
        r.size = c.number(8);
        r.crc = static_cast<std::uint32_t>(c.number(4));
        if (!c.ok)
            break;
        // The offset is tested first so that tableOffset - r.offset cannot wrap; adding offset and
        // size instead could overflow. With data from 1000 to 1050, an entry at 1040 may have at
        // most 10 bytes.
        if (!isValidResourceType(r.type) || r.offset < programSize || r.offset > tableOffset
            || r.size > tableOffset - r.offset) {
            fail(error, damaged + " (entry " + std::to_string(i) + ")");
            return false;
        }
        found.push_back(r);
    }
    if (!c.ok || !c.atEnd()) {
        fail(error, damaged + " (entry count)");
        return false;
    }
    // The members are set only after every entry has passed, so a damaged file shows no resources.
    m_resources = std::move(found);
    m_programSize = programSize;
    m_tableOffset = tableOffset;
    m_hasTable = true;
    return true;
}

// Returns the first match in table order. The pointer leads into m_resources and must not be used
// after the next open.
const ExeResource* ExeResourceFile::find(const std::string& type, std::uint16_t id) const
{
    for (const ExeResource& r : m_resources)
        if (r.type == type && r.id == id)
            return &r;
    return nullptr;
}

// Opens the file anew on each call, so `resource` must describe the file as it is now. `bytes` is
// overwritten even when the checksum then fails.
bool ExeResourceFile::read(const ExeResource& resource, std::string& bytes, std::string* error) const
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in || !readRange(in, resource.offset, resource.size, bytes)) {
        fail(error, "cannot read resource " + resource.type + " " + std::to_string(resource.id) + " of " + m_path);
        return false;
    }
    if (crc32(bytes.data(), bytes.size()) != resource.crc) {
        fail(error, "resource " + resource.type + " " + std::to_string(resource.id) + " of " + m_path
                        + " is damaged (checksum)");
        return false;
    }
    return true;
}

// ---- Updating -----------------------------------------------------------------------

ExeResource ExeResourceUpdate::Pending::placedAt(std::uint64_t offset) const
{
    ExeResource r;
    r.type = type;
    r.id = id;
    r.language = language;
    r.offset = offset;
    r.size = data.size();
    r.crc = crc32(data.data(), data.size());
    return r;
}

// A failed begin leaves no update active and drops whatever an unfinished one had collected.
bool ExeResourceUpdate::begin(const std::string& path, bool deleteExisting, std::string* error)
{
    m_active = false;
    m_pending.clear();
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        fail(error, "cannot update " + path + ": " + systemReason());
        return false;
    }
    if (!m_before.open(path, error))
        return false;
    m_path = path;
    m_dropExisting = deleteExisting;
    m_active = true;
    return true;
}

// Nothing reaches the file here. A later call for the same key takes the place of the earlier one
// and also cancels a pending removal.
bool ExeResourceUpdate::update(const std::string& type, std::uint16_t id, std::uint16_t language,
                               const std::string& data, std::string* error)
{
    if (!m_active) {
        fail(error, "no update under way");
        return false;
    }
    if (!isValidResourceType(type)) {
        fail(error, "invalid resource type \"" + type + "\"");
        return false;
    }
    for (Pending& p : m_pending)
        if (p.type == type && p.id == id && p.language == language) {
            p.removed = false;
            p.data = data;
            return true;
        }
    m_pending.push_back(Pending{type, id, language, false, data});
    return true;
}

// Lets update do the checks and find or create the pending entry, then marks it. Removing a key
// the file does not have is no error: the mark is merely skipped when writing.
bool ExeResourceUpdate::remove(const std::string& type, std::uint16_t id, std::uint16_t language, std::string* error)
{
    if (!update(type, id, language, std::string(), error))
        return false;
    for (Pending& p : m_pending)
        if (p.type == type && p.id == id && p.language == language)
            p.removed = true;
    return true;
}

// Closes the update whatever the outcome: after a failed write the pending changes are gone and
// begin must be called again.
bool ExeResourceUpdate::end(bool discard, std::string* error)
{
    if (!m_active) {
        fail(error, "no update under way");
        return false;
    }
    m_active = false;
    if (discard) {
        m_pending.clear();
        return true;
    }
    // Appending can only add entries, so a change to an existing one needs a rewrite. In a file
    // that holds "OSM" 1, writing "OSM" 2 appends, while writing "OSM" 1 again in the same
    // language rewrites.
    bool touchesExisting = m_dropExisting && !m_before.resources().empty();
    for (const Pending& p : m_pending)
        for (const ExeResource& r : m_before.resources())
            if (sameKey(r, p.type, p.id, p.language))
                touchesExisting = true;
    const bool ok = touchesExisting ? rewrite(error) : appendInPlace(error);
    m_pending.clear();
    return ok;
}

bool ExeResourceUpdate::appendInPlace(std::string* error)
{
    // The old table and trailer are kept so that a failed write can put the
    // file back as it was.
    std::string oldTail;
    {
        // Read before the truncation below destroys these bytes. Without a table the tail is
        // empty.
        std::ifstream in(m_path, std::ios::binary | std::ios::ate);
        const std::uint64_t fileSize = in ? static_cast<std::uint64_t>(in.tellg()) : 0;
        if (!in || !readRange(in, m_before.tableOffset(), fileSize - m_before.tableOffset(), oldTail)) {
            fail(error, "cannot read " + m_path);
            return false;
        }
    }
    const int fd = ::open(m_path.c_str(), O_WRONLY);
    if (fd < 0) {
        fail(error, "cannot write " + m_path + ": " + systemReason());
        return false;
    }
    const std::uint64_t start = m_before.tableOffset();
    std::vector<ExeResource> table = m_before.resources();
    std::string tail;
    std::uint64_t at = start;
    // This pass only assigns offsets. The writing pass below must take the same entries in the
    // same order, or the table would point at the wrong data. Adding 20 bytes as a second "OSM" to
    // the 1110-byte example puts the data at 1050, the table at 1070 and the end at 1070 + 56 + 32
    // = 1158.
    for (const Pending& p : m_pending) {
        if (p.removed)
            continue;
        table.push_back(p.placedAt(at));
        at += p.data.size();
    }
    bool ok = ::ftruncate(fd, static_cast<off_t>(start)) == 0 && ::lseek(fd, static_cast<off_t>(start), SEEK_SET) >= 0;
    for (const Pending& p : m_pending)
        if (ok && !p.removed)
            ok = writeAll(fd, p.data);
    ok = ok && writeAll(fd, encodeResourceTable(table, m_before.programSize(), at));
    // fsync brings out write errors while the old tail can still be put back.
    ok = ok && ::fsync(fd) == 0;
    if (!ok) {
        // Saved before the restoring calls can change errno.
        const std::string why = systemReason();
        // Back to the file as it was.
        if (::ftruncate(fd, static_cast<off_t>(start)) == 0 && ::lseek(fd, static_cast<off_t>(start), SEEK_SET) >= 0)
            writeAll(fd, oldTail);
        ::close(fd);
        fail(error, "cannot write " + m_path + ": " + why);
        return false;
    }
    if (::close(fd) != 0) {
        fail(error, "cannot write " + m_path + ": " + systemReason());
        return false;
    }
    return true;
}

// The original stays untouched until the final rename, so a failure before it costs only the
// temporary file.
bool ExeResourceUpdate::rewrite(std::string* error)
{
    struct stat mode {};
    const int from = ::open(m_path.c_str(), O_RDONLY);
    if (from < 0 || ::fstat(from, &mode) != 0) {
        fail(error, "cannot read " + m_path + ": " + systemReason());
        if (from >= 0)
            ::close(from);
        return false;
    }
    // In the same folder, so that rename stays within one file system and replaces the old file in
    // a single step.
    std::string temp = m_path + ".rsrc-XXXXXX";
    const int to = ::mkstemp(&temp[0]);
    if (to < 0) {
        fail(error, "cannot write beside " + m_path + ": " + systemReason());
        ::close(from);
        return false;
    }
    bool ok = copyRange(from, 0, m_before.programSize(), to);
    std::vector<ExeResource> table;
    std::uint64_t at = m_before.programSize();
    const auto pendingFor = [&](const ExeResource& r) -> const Pending* {
        for (const Pending& p : m_pending)
            if (sameKey(r, p.type, p.id, p.language))
                return &p;
        return nullptr;
    };
    if (!m_dropExisting)
        for (const ExeResource& r : m_before.resources()) {
            if (!ok)
                break;
            if (pendingFor(r))
                continue;   // replaced or deleted: written below or not at all
            ExeResource moved = r;
            // Kept data closes up over entries left out. Only the offset changes; the checksum
            // still fits because the bytes are the same.
            moved.offset = at;
            ok = copyRange(from, r.offset, r.size, to);
            at += r.size;
            table.push_back(moved);
        }
    for (const Pending& p : m_pending) {
        if (!ok)
            break;
        if (p.removed)
            continue;
        table.push_back(p.placedAt(at));
        ok = writeAll(to, p.data);
        at += p.data.size();
    }
    ok = ok && writeAll(to, encodeResourceTable(table, m_before.programSize(), at));
    // mkstemp gives access to the owner alone; without fchmod the program would lose its execute
    // permission.
    ok = ok && ::fchmod(to, mode.st_mode & 07777) == 0 && ::fsync(to) == 0;
    const std::string why = ok ? std::string() : systemReason();
    ::close(from);
    // close stands first so that it runs even when `ok` is already false.
    ok = ::close(to) == 0 && ok;
    if (ok && ::rename(temp.c_str(), m_path.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        fail(error, "cannot write " + m_path + ": " + (why.empty() ? systemReason() : why));
        return false;
    }
    return true;
}

bool updateExeResource(const std::string& path, const std::string& type, std::uint16_t id, std::uint16_t language,
                       const std::string& data, std::string* error)
{
    ExeResourceUpdate update;
    if (!update.begin(path, false, error))
        return false;
    if (!update.update(type, id, language, data, error)) {
        // Passes no `error`, so the reason given by update stays in place.
        update.end(true);
        return false;
    }
    return update.end(false, error);
}

} // namespace ZelPlatform

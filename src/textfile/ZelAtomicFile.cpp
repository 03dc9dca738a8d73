/*
 * Replaces files so that a reader of the target finds either the old content or the complete new
 * one. The data goes into a temporary file in the target's folder, is flushed to disk and then
 * renamed over the target. AtomicFile carries this through create, write and commit, in that
 * order, and the three file functions wrap it for a stdio callback, a memory block and a copy. The
 * temporary names follow a fixed pattern, which the functions at the end parse again to recognise
 * files and folders left behind by a process that ended early.
 */
#include "ZelAtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZelCore {

namespace {

// Gives a folder that can be opened and prefixed to a name: "x" gives "." and "/x" gives "/",
// where a plain cut would leave an empty string.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string fileOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* const kTempMark = ".tmp";

// The longest name a folder holds, in bytes, and the most the temporary
// mark, a process id (of at most nine digits) and a number after its dot
// add to a name.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kTempSuffixRoom = 4 + 9 + 1 + 10;

// The part of the target's name its temporary file carries: the whole name,
// or for a name so long that the temporary file's would pass the longest a
// folder holds, its beginning, cut before a UTF-8 character that does not
// fit whole.
std::string tempBaseOf(const std::string& targetName)
{
    // 255 less the leading dot and the 24 bytes of suffix room leaves 230 bytes for the name.
    const std::size_t room = kLongestName - 1 - kTempSuffixRoom;
    if (targetName.size() <= room)
        return targetName;
    std::size_t cut = room;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character fills bytes
    // 229 to 231, byte 230 is such a byte, so the cut moves back to 229 and the character is
    // dropped whole.
    while (cut > 0 && (static_cast<unsigned char>(targetName[cut]) & 0xC0) == 0x80)
        --cut;
    return targetName.substr(0, cut);
}

bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Makes something under a temporary name beside `target` (".<name>.tmp<
// process>.<n>"): `make` tries one name and reports whether it made it (a
// name taken fails it with EEXIST, and the next number is tried). Returns
// the name made, or an empty string with the reason.
std::string makeTemporary(const std::string& target, const std::function<bool(const std::string&)>& make,
                          std::string* error, int* errorNumber)
{
    // Shared by all threads of the process, so two writers of one target get different numbers;
    // the process id keeps other processes apart.
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof(suffix), "%s%ld.%u", kTempMark, static_cast<long>(::getpid()),
                      counter.fetch_add(1));
        const std::string candidate = folder + "/." + tempBaseOf(fileOf(target)) + suffix;
        if (make(candidate))
            return candidate;
        // `make` has to leave errno as its failing system call set it, since only EEXIST leads to
        // another try.
        if (errno != EEXIST) {
            *errorNumber = errno;
            *error = "cannot create a file in \"" + folder + "\": " + std::strerror(*errorNumber);
            return std::string();
        }
    }
    *errorNumber = EEXIST;
    *error = "cannot create a temporary file beside \"" + target + "\"";
    return std::string();
}

} // namespace

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target)) {}

// Every early return between create and commit relies on this to close the descriptor and remove
// the temporary file.
AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

// Must directly follow the failing system call, because errno is read here and a call in between
// could change it.
bool AtomicFile::fail(const std::string& what)
{
    m_errorNumber = errno;
    m_error = what + ": " + std::strerror(m_errorNumber);
    return false;
}

int AtomicFile::create(int mode)
{
    // Failures found without a system call report error number 0, which writeFailureWords answers
    // with no words.
    if (m_target.empty() || m_target.back() == '/') {
        m_error = "no file name in \"" + m_target + "\"";
        m_errorNumber = 0;
        return -1;
    }
    struct stat st {};
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        m_error = "\"" + m_target + "\" exists and is not a regular file";
        m_errorNumber = 0;
        return -1;
    }
    const std::string made = makeTemporary(m_target, [this](const std::string& candidate) {
        // O_EXCL makes an existing name fail with EEXIST instead of opening it, which
        // makeTemporary needs to move on to the next number.
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return m_fd >= 0;
    }, &m_error, &m_errorNumber);
    if (made.empty())
        return -1;
    m_tempPath = made;
    // The rename puts a new file in the target's place, so the old permissions would be lost
    // unless copied here. A given mode wins over them; a new target without one keeps 0666 less
    // the umask.
    if (mode >= 0)
        ::fchmod(m_fd, static_cast<mode_t>(mode) & 07777);
    else if (exists)
        ::fchmod(m_fd, st.st_mode & 07777);
    return m_fd;
}

bool AtomicFile::write(const char* data, std::size_t size)
{
    if (m_fd < 0) {
        m_error = "nothing to write to";
        m_errorNumber = 0;
        return false;
    }
    // One call may take only part of the block, so the loop goes on with the rest; a size of 0
    // succeeds at once.
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that takes nothing without an error is a full disk.
            if (written == 0)
                errno = ENOSPC;
            return fail("cannot write \"" + m_tempPath + "\"");
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_tempPath.empty()) {
        m_error = "nothing written";
        m_errorNumber = 0;
        return false;
    }
    if (m_fd >= 0) {
        // A write the file system took only on close (a network file
        // system's) fails here.
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0 && errno != EINTR)
            return fail("cannot write \"" + m_tempPath + "\"");
    }
    // The descriptor is closed by now, here or by the fclose in saveFileAtomically, so the file is
    // opened again by name for the flush.
    const int fd = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot reopen \"" + m_tempPath + "\"");
    // The flush has to come before the rename; otherwise a power cut could leave the target's name
    // on a file whose data never reached the disk.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        return fail("cannot flush \"" + m_tempPath + "\" to disk");
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return fail("cannot replace \"" + m_target + "\"");
    // Set as soon as the rename is done, so that the destructor no longer unlinks the temporary
    // name.
    m_committed = true;
    // Flushing the folder makes the rename itself last. Its failure is not reported, as the target
    // is already replaced.
    const int dir = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool saveFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write,
                        std::string* error, int* errorNumber)
{
    int ignored = 0;
    int& number = errorNumber ? *errorNumber : ignored;
    number = 0;
    AtomicFile out(path);
    const int fd = out.create();
    if (fd < 0) {
        *error = out.error();
        number = out.errorNumber();
        return false;
    }
    FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        number = errno;
        *error = std::string("cannot write \"") + out.tempPath() + "\": " + std::strerror(number);
        return false;
    }
    // From here fclose closes the descriptor, so the AtomicFile must give it up or it would be
    // closed twice.
    out.releaseDescriptor();
    errno = 0;
    bool ok = write(fp);
    // fflush stands first so that it runs even when the callback returned false; ferror catches a
    // failed write the callback did not notice.
    ok = std::fflush(fp) == 0 && ok && !std::ferror(fp);
    // Kept before fclose, which may set errno anew; the later value is used only when this one is
    // 0.
    const int writeErrno = errno;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) {
        number = writeErrno != 0 ? writeErrno : errno;
        *error = std::string("cannot write \"") + path + "\": " + std::strerror(number);
        return false;
    }
    if (!out.commit()) {
        *error = out.error();
        number = out.errorNumber();
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const char* data, std::size_t size, std::string* error,
                         int* errorNumber, int mode)
{
    AtomicFile out(path);
    // The chain stops at the first step that fails, so the error read below belongs to that step.
    // The caller's errorNumber is left untouched on success.
    const bool written = out.create(mode) >= 0 && out.write(data, size) && out.commit();
    if (!written) {
        *error = out.error();
        if (errorNumber)
            *errorNumber = out.errorNumber();
    }
    return written;
}

bool copyFileAtomically(const std::string& from, const std::string& to, std::string* error, int* errorNumber)
{
    int ignored = 0;
    int& number = errorNumber ? *errorNumber : ignored;
    number = 0;
    // The source is opened before anything is created, so a missing source leaves no trace beside
    // the target.
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        number = errno;
        *error = "cannot read \"" + from + "\": " + std::strerror(number);
        return false;
    }
    AtomicFile out(to);
    // A failed create skips the loop and is reported below it. An empty source ends the loop at
    // once and commits an empty file.
    bool copied = out.create() >= 0;
    std::vector<char> block(1 << 20);
    while (copied) {
        const ssize_t got = ::read(source, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            number = errno;
            *error = "cannot read \"" + from + "\": " + std::strerror(number);
            ::close(source);
            return false;
        }
        if (got == 0)
            break;
        copied = out.write(block.data(), static_cast<std::size_t>(got));
    }
    ::close(source);
    if (!copied || !out.commit()) {
        number = out.errorNumber();
        *error = out.error();
        return false;
    }
    return true;
}

std::string createTemporaryFolder(const std::string& target, std::string* error, int* errorNumber)
{
    int ignored = 0;
    // mkdir also fails with EEXIST on a taken name, so the retry works as it does for files. The
    // folder stays until the caller moves or removes it.
    return makeTemporary(target, [](const std::string& candidate) { return ::mkdir(candidate.c_str(), 0777) == 0; },
                         error, errorNumber ? errorNumber : &ignored);
}

bool atomicFileLeftoverOf(const std::string& targetName, const std::string& name, long* pid)
{
    std::string targetStart;
    long writer = 0;
    // The target's name is shortened the same way before comparing, so long names that share their
    // first 230 bytes match each other's leftovers.
    if (targetName.empty() || !atomicLeftoverName(name, &targetStart, &writer) || targetStart != tempBaseOf(targetName))
        return false;
    if (pid)
        *pid = writer;
    return true;
}

bool atomicTargetStartMayBeCut(const std::string& targetStart)
{
    // A cut falls at the room's end or up to three bytes before it (inside
    // a UTF-8 character); a shorter name was never cut.
    return targetStart.size() + 3 >= kLongestName - 1 - kTempSuffixRoom;
}

bool atomicLeftoverName(const std::string& name, std::string* targetStart, long* pid)
{
    // The last mark counts, since a target's name may hold ".tmp" itself: ".a.tmp1.2.tmp77.3"
    // gives the start "a.tmp1.2" and process 77.
    const std::size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2)
        return false;
    const std::string rest = name.substr(mark + std::strlen(kTempMark));
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos)
        return false;
    const std::string process = rest.substr(0, dot);
    // Nine digits at most keep std::stol in range even where long has 32 bits. A leading zero is
    // refused because "%ld" does not print one for a process id.
    if (!allDigits(process) || !allDigits(rest.substr(dot + 1)) || process.size() > 9 || process[0] == '0')
        return false;
    if (targetStart)
        *targetStart = name.substr(1, mark - 1);
    if (pid)
        *pid = std::stol(process);
    return true;
}

} // namespace ZelCore

#include "ZelAtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZelCore {

namespace {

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
    const std::size_t room = kLongestName - 1 - kTempSuffixRoom;
    if (targetName.size() <= room)
        return targetName;
    std::size_t cut = room;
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

} // namespace

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

bool AtomicFile::fail(const std::string& what)
{
    m_error = what + ": " + std::strerror(errno);
    return false;
}

int AtomicFile::create()
{
    if (m_target.empty() || m_target.back() == '/') {
        m_error = "no file name in \"" + m_target + "\"";
        return -1;
    }
    struct stat st {};
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        m_error = "\"" + m_target + "\" exists and is not a regular file";
        return -1;
    }
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof(suffix), "%s%ld.%u", kTempMark, static_cast<long>(::getpid()),
                      counter.fetch_add(1));
        std::string candidate = folder + "/." + tempBaseOf(fileOf(m_target)) + suffix;
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_tempPath = candidate;
            if (exists)
                ::fchmod(m_fd, st.st_mode & 07777);
            return m_fd;
        }
        if (errno != EEXIST) {
            fail("cannot create a file in \"" + folder + "\"");
            return -1;
        }
    }
    fail("cannot create a temporary file beside \"" + m_target + "\"");
    return -1;
}

bool AtomicFile::commit()
{
    if (m_tempPath.empty()) {
        m_error = "nothing written";
        return false;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    const int fd = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot reopen \"" + m_tempPath + "\"");
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        return fail("cannot flush \"" + m_tempPath + "\" to disk");
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return fail("cannot replace \"" + m_target + "\"");
    m_committed = true;
    const int dir = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool saveFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write,
                        std::string* error)
{
    AtomicFile out(path);
    const int fd = out.create();
    if (fd < 0) {
        *error = out.error();
        return false;
    }
    FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        *error = std::string("cannot write \"") + out.tempPath() + "\": " + std::strerror(errno);
        return false;
    }
    out.releaseDescriptor();
    bool ok = write(fp);
    ok = std::fflush(fp) == 0 && ok && !std::ferror(fp);
    const int writeErrno = errno;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) {
        *error = std::string("cannot write \"") + path + "\": " + std::strerror(writeErrno);
        return false;
    }
    if (!out.commit()) {
        *error = out.error();
        return false;
    }
    return true;
}

bool atomicFileLeftoverOf(const std::string& targetName, const std::string& name, long* pid)
{
    const std::string prefix = "." + tempBaseOf(targetName) + kTempMark;
    if (targetName.empty() || name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos)
        return false;
    const std::string process = rest.substr(0, dot);
    if (!allDigits(process) || !allDigits(rest.substr(dot + 1)) || process.size() > 9 || process[0] == '0')
        return false;
    if (pid)
        *pid = std::stol(process);
    return true;
}

} // namespace ZelCore

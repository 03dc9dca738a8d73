#include "WriterProcess.h"

#include <cerrno>
#include <csignal>
#include <cctype>
#include <dirent.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ZelPlatform {

namespace {

// A process's start may be read a second late (the boot time is whole
// seconds) and a file's time a little early: a start within this much after
// the file's last change is taken as before it.
constexpr std::time_t kClockSlack = 2;

std::string procPath(long pid, const char* entry)
{
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The executable's name as the link names it, without the mark a replaced
// executable gets.
std::string exeName(const std::string& link)
{
    std::string name = link.substr(link.rfind('/') + 1);
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.erase(name.size() - deleted.size());
    return name;
}

bool readLink(const std::string& path, std::string* target, int* error)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof(buffer) - 1);
    if (n < 0) {
        *error = errno;
        return false;
    }
    target->assign(buffer, static_cast<std::size_t>(n));
    return true;
}

// When the process started, in seconds since the epoch; false when it
// cannot be read.
bool startTime(long pid, std::time_t* started)
{
    std::ifstream statFile(procPath(pid, "stat"));
    std::string line;
    if (!std::getline(statFile, line))
        return false;
    // The command name in parentheses may hold blanks and parentheses: the
    // fields that follow start after the last ")".
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Field 3 (the state) is the first after the name; the start time is
    // field 22, in clock ticks since the system started.
    unsigned long long ticks = 0;
    for (int number = 3; number <= 22; ++number) {
        if (!(fields >> field))
            return false;
        if (number == 22) {
            char* end = nullptr;
            ticks = std::strtoull(field.c_str(), &end, 10);
            if (end == field.c_str() || *end != '\0')
                return false;
        }
    }
    std::ifstream systemStat("/proc/stat");
    long long bootTime = -1;
    while (std::getline(systemStat, line))
        if (line.compare(0, 6, "btime ") == 0)
            bootTime = std::strtoll(line.c_str() + 6, nullptr, 10);
    const long hertz = ::sysconf(_SC_CLK_TCK);
    if (bootTime < 0 || hertz <= 0)
        return false;
    *started = static_cast<std::time_t>(bootTime + static_cast<long long>(ticks / static_cast<unsigned long long>(hertz)));
    return true;
}

// A process's name as the system keeps it (the first 15 bytes of its
// executable's name), readable whoever runs it; empty when it is gone.
std::string commandName(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

bool anotherCopyMayStillWrite(std::time_t fileChanged)
{
    const std::string self = std::to_string(::getpid());
    const std::string ownName = commandName(self);
    if (ownName.empty())
        return true;
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return true;
    bool may = false;
    while (const dirent* entry = ::readdir(processes)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0])) || pid == self)
            continue;
        if (commandName(pid) == ownName && mayStillWrite(std::strtol(pid.c_str(), nullptr, 10), fileChanged)) {
            may = true;
            break;
        }
    }
    ::closedir(processes);
    return may;
}

bool mayStillWrite(long pid, std::time_t fileChanged)
{
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    std::string exe;
    int error = 0;
    if (!readLink(procPath(pid, "exe"), &exe, &error))
        // Gone meanwhile, or a process that has ended and waits to be
        // reaped: it writes nothing. Anything else (not allowed to look):
        // it may.
        return !(error == ENOENT || error == ESRCH);
    std::string ownExe;
    if (!readLink("/proc/self/exe", &ownExe, &error))
        return true;
    struct stat theirs {};
    struct stat ours {};
    const bool sameFile = ::stat(procPath(pid, "exe").c_str(), &theirs) == 0 && ::stat("/proc/self/exe", &ours) == 0
        && theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino;
    if (!sameFile && exeName(exe) != exeName(ownExe))
        return false;
    std::time_t started = 0;
    if (!startTime(pid, &started))
        return true;
    return started <= fileChanged + kClockSlack;
}

} // namespace ZelPlatform

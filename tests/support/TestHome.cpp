// The home of its own every test program and benchmark runs in (TestHome.h).
// It is made by a static object constructed before every other one of the
// program (init_priority), so before main, before QApplication and before
// anything asks QStandardPaths, QtWebEngine or a library where the user's
// folders are. Plain C++ and POSIX: it links into programs without Qt too.
#include "TestHome.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace zeltest {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

class OwnHome {
public:
    OwnHome()
        : m_owner(::getpid())
    {
        const std::string runnersHome = environment("HOME");
        const std::string runnersCache = environment("XDG_CACHE_HOME");

        const std::string temp = environment("TMPDIR");
        std::string pattern = (temp.empty() ? std::string("/tmp") : temp) + "/zel-test-home-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            fail("cannot make a home folder from " + pattern, errno);
        m_folder = pattern;

        // An X display reached with the runner's key (no XAUTHORITY, the
        // key in ~/.Xauthority) stays reachable once HOME has moved.
        if (environment("XAUTHORITY").empty() && !runnersHome.empty()) {
            const std::string key = runnersHome + "/.Xauthority";
            if (::access(key.c_str(), R_OK) == 0)
                ::setenv("XAUTHORITY", key.c_str(), 1);
        }
        // Mesa's cache of compiled GPU programs is no data of the program's:
        // it stays where Mesa kept it for the runner, so that every test
        // process does not compile every program again (an open of the demo
        // house takes seconds longer with a cold cache).
        if (environment("MESA_SHADER_CACHE_DIR").empty()) {
            const std::string cache = !runnersCache.empty() ? runnersCache
                                      : !runnersHome.empty() ? runnersHome + "/.cache"
                                                             : std::string();
            if (!cache.empty())
                ::setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
        }

        point("HOME", "");
        point("XDG_DATA_HOME", "/.local/share");
        point("XDG_CONFIG_HOME", "/.config");
        point("XDG_STATE_HOME", "/.local/state");
        point("XDG_CACHE_HOME", "/.cache");
    }

    ~OwnHome()
    {
        // A forked child that exits normally leaves its parent's home alone.
        if (::getpid() != m_owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

    const std::string& folder() const { return m_folder; }

private:
    void point(const char* variable, const char* below)
    {
        const std::string path = m_folder + below;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error)
            fail("cannot make " + path, error.value());
        ::setenv(variable, path.c_str(), 1);
    }

    [[noreturn]] static void fail(const std::string& what, int error)
    {
        // Going on would write into the runner's own folders.
        std::fprintf(stderr, "test home: %s: %s\n", what.c_str(), std::strerror(error));
        std::fflush(stderr);
        std::_Exit(70);
    }

    pid_t m_owner;
    std::string m_folder;
};

OwnHome theHome __attribute__((init_priority(101)));

} // namespace

const std::string& testHome()
{
    return theHome.folder();
}

} // namespace zeltest

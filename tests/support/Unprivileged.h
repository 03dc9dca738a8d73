// Runs work as an unprivileged user when the tests run as the superuser,
// who reads and writes files and folders whatever their modes say: a test
// of a read-only or unreadable file then still sees the failure a user
// would.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zeltest {

// The work's result (0 to 255). As the superuser the work runs in a child
// process as user and group 65534 (nobody), so it must only touch what that
// user may; 98 and 99 mean the child ended oddly or could not drop rights.
inline int runWithoutPrivileges(const std::function<int()>& work)
{
    if (::geteuid() != 0)
        return work();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

} // namespace zeltest

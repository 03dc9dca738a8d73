// Processes a test starts to stand for the writer of a file: one of this
// program that runs on, one of another program, and the id of one that has
// ended. A running child is killed and reaped when it goes.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace zeltest {

class ChildProcess {
public:
    // A copy of this program that waits until it is killed.
    static ChildProcess ofThisProgram()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;)
                ::pause();
        }
        return ChildProcess(child);
    }

    // Another program ("sleep"), once it runs as that program: the id is
    // then no longer this program's. -1 when it did not start in time.
    static ChildProcess ofAnotherProgram()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ChildProcess process(child);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (process.exeName() != "sleep") {
            if (std::chrono::steady_clock::now() > deadline)
                return ChildProcess(-1);
            std::this_thread::yield();
        }
        return process;
    }

    // The id of a child that has ended and been reaped.
    static pid_t endedId()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }

    ChildProcess(ChildProcess&& other) noexcept : m_pid(other.m_pid) { other.m_pid = -1; }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    pid_t pid() const { return m_pid; }

private:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}

    std::string exeName() const
    {
        char buffer[4096];
        const ssize_t n = ::readlink(("/proc/" + std::to_string(m_pid) + "/exe").c_str(), buffer, sizeof(buffer) - 1);
        if (n <= 0)
            return std::string();
        const std::string exe(buffer, static_cast<std::size_t>(n));
        return exe.substr(exe.rfind('/') + 1);
    }

    pid_t m_pid;
};

} // namespace zeltest

// A small memory file system (tmpfs) mounted on a folder while it lives: a
// disk that fills up, or that turns read-only, under what a test writes.
// Mounting takes the superuser, as the tests run; mounted() says whether it
// came.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zeltest {

class SmallDisk {
public:
    // Mounts `kilobytes` of memory on `folder` (made when missing).
    SmallDisk(std::string folder, int kilobytes) : m_folder(std::move(folder))
    {
        std::error_code ignored;
        std::filesystem::create_directories(m_folder, ignored);
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        ::rmdir(m_folder.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& folder() const { return m_folder; }

    bool makeReadOnly()
    {
        return ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Fills what is left with the file `name`; true once the disk said it
    // is full.
    bool fill(const std::string& name = "filler")
    {
        const int fd = ::open((m_folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno == ENOSPC;
        const std::string block(4096, 'x');
        ssize_t written = 0;
        while ((written = ::write(fd, block.data(), block.size())) > 0) {
        }
        const bool full = written < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

} // namespace zeltest

#include "ZelFileBytes.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZelText {

namespace {

// Closes a descriptor when leaving the scope.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool FileBytes::read(const std::string& path, long long maxBytes, std::string* error)
{
    m_data.reset();
    m_size = 0;
    struct stat st {};
    // Checked before opening: opening a pipe or a device could block or
    // have effects of its own.
    if (::stat(path.c_str(), &st) != 0)
        return fail(error, "cannot read \"" + path + "\": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(error, "\"" + path + "\" is not a regular file");
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        return fail(error, "cannot open \"" + path + "\": " + std::strerror(errno));
    // What was opened is what is measured (the path may have changed since).
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(error, "\"" + path + "\" is not a regular file");
    if (st.st_size > maxBytes)
        return fail(error, "\"" + path + "\" is larger than " + std::to_string(maxBytes) + " bytes");

    const std::size_t size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> data(new (std::nothrow) char[size + 1]);
    if (!data)
        return fail(error, "cannot read \"" + path + "\" whole: out of memory");
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.fd, data.get() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got != size)
        return fail(error, "cannot read \"" + path + "\" whole");
    data[size] = '\0';
    m_data = std::move(data);
    m_size = size;
    return true;
}

} // namespace ZelText

/*
 * Accepts TCP connections, reads each request head itself and hands the rest of the work to
 * httplib. bindTo() must succeed before serve(), which accepts in its own thread and gives every
 * admitted connection a detached thread running serveConnection(). That thread collects the head
 * within a deadline and a size limit, rewrites the request line and passes a FrontStream to
 * httplib's process_request. The count m_active, guarded by m_lock, enforces the connection limit
 * and lets serve() return only after the last connection has ended.
 */
#include "ServiceServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace ZelService {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on fd for at most timeoutMs; true when they came.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // poll also reports POLLERR and POLLHUP here, so true can mean a broken or closed
        // connection; the recv or send that follows finds that out.
        return n > 0;
    }
}

int millisecondsLeft(Clock::time_point deadline)
{
    // The cast drops fractions, so less than a whole millisecond counts as 0. The result is never
    // negative, since poll would take a negative time-out as no limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Repeats partial sends until the whole buffer is out. timeoutMs bounds each wait for room in the
// socket, not the transfer as a whole. After false, part of the data may already have gone.
bool sendAll(int fd, const char* data, std::size_t size, int timeoutMs)
{
    while (size > 0) {
        if (!waitFor(fd, POLLOUT, timeoutMs))
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it
        // SIGPIPE would by default end the whole process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void sendPlainReply(int fd, int status, const char* reason, int timeoutMs)
{
    // Content-Length counts the added newline too: "Request Timeout" gives a body of 16 bytes.
    const std::string body = std::string(reason) + "\n";
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason
        + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    sendAll(fd, reply.data(), reply.size(), timeoutMs);
}

// Ends a connection so that the reply already sent arrives: no more writing,
// then whatever the client still sends is read away (for a short while)
// before the socket closes, so the peer never sees a reset instead of data.
void closeGracefully(int fd)
{
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    const auto deadline = Clock::now() + std::chrono::milliseconds(1000);
    // One deadline covers the whole loop, so a client that keeps sending cannot hold the thread
    // longer by restarting the wait.
    while (waitFor(fd, POLLIN, millisecondsLeft(deadline))) {
        const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n <= 0)
            break;
    }
    ::close(fd);
}

void addressOf(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &length)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    // Cleared first, so a failed call or an address that is not IPv4 leaves an empty ip and port
    // 0.
    ip.clear();
    port = 0;
    if (rc != 0 || addr.ss_family != AF_INET)
        return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
}

// A connection as httplib's request handling reads it: first the request head
// the front has read (normalised), then the socket, each read and write
// bounded by a time-out. Writing does not depend on the client still
// sending: a client that half-closed after its request gets its reply.
class FrontStream : public httplib::Stream {
public:
    // The descriptor is only borrowed: serveConnection closes it afterwards. The limits are held
    // by reference and must outlive the stream.
    FrontStream(int fd, std::string head, const ServerLimits& limits)
        : m_fd(fd), m_buffer(std::move(head)), m_limits(limits)
    {
    }

    bool is_readable() const override
    {
        return m_offset < m_buffer.size() || waitFor(m_fd, POLLIN, m_limits.readTimeoutMs);
    }
    bool is_writable() const override { return waitFor(m_fd, POLLOUT, m_limits.writeTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        // The buffer may hold the start of the body as well as the head, so it is used up before
        // the socket is touched. A call never mixes the two sources and may return less than asked
        // for.
        if (m_offset < m_buffer.size()) {
            const std::size_t n = std::min(size, m_buffer.size() - m_offset);
            std::memcpy(ptr, m_buffer.data() + m_offset, n);
            m_offset += n;
            return static_cast<ssize_t>(n);
        }
        if (!waitFor(m_fd, POLLIN, m_limits.readTimeoutMs))
            return -1;
        for (;;) {
            const ssize_t n = ::recv(m_fd, ptr, size, 0);
            // Only an interrupted call is repeated; 0 for a peer that has finished sending and -1
            // for an error go back to httplib as they are.
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!waitFor(m_fd, POLLOUT, m_limits.writeTimeoutMs))
            return -1;
        for (;;) {
            const ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(m_fd, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(m_fd, false, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    int m_fd;
    std::string m_buffer;
    std::size_t m_offset = 0;
    const ServerLimits& m_limits;
};

} // namespace

ServiceServer::ServiceServer(ServerLimits limits) : m_limits(limits)
{
    set_payload_max_length(m_limits.maxBodyBytes);
    // httplib takes seconds and microseconds: 2500 ms becomes 2 and 500000.
    set_read_timeout(m_limits.readTimeoutMs / 1000, (m_limits.readTimeoutMs % 1000) * 1000);
    set_write_timeout(m_limits.writeTimeoutMs / 1000, (m_limits.writeTimeoutMs % 1000) * 1000);
}

ServiceServer::~ServiceServer()
{
    stopServing();
    // serve() leaves the listening socket open when it returns, so it is closed here; -1 means
    // that no bind succeeded.
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

std::string ServiceServer::normaliseRequestLine(const std::string& line)
{
    const std::size_t targetStart = line.find(' ');
    if (targetStart == std::string::npos)
        return line;
    const std::size_t targetEnd = line.find(' ', targetStart + 1);
    const std::size_t query = line.find('?', targetStart + 1);
    // A '?' beyond the second space is not part of the target, so such a line stays as it is.
    if (query == std::string::npos || (targetEnd != std::string::npos && query > targetEnd))
        return line;
    // Copies up to and including the first '?', encodes the later ones up to the end of the target
    // and appends the rest: "GET /a?x=1?2 HTTP/1.1" becomes "GET /a?x=1%3F2 HTTP/1.1".
    std::string out = line.substr(0, query + 1);
    const std::size_t end = targetEnd == std::string::npos ? line.size() : targetEnd;
    for (std::size_t i = query + 1; i < end; ++i) {
        if (line[i] == '?')
            out += "%3F";
        else
            out += line[i];
    }
    out += line.substr(end);
    return out;
}

int ServiceServer::bindTo(const std::string& host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // The host must be a dotted IPv4 address; names such as "localhost" are not resolved and give
    // -1.
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return -1;
    }
    // Reads the address back, because with port 0 the system has picked the port only now.
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    m_listenFd = fd;
    // httplib's reply writing goes on only while its server socket is set.
    svr_sock_ = fd;
    return ntohs(addr.sin_port);
}

bool ServiceServer::serve()
{
    if (m_listenFd < 0)
        return false;
    while (!m_stop.load()) {
        // The short wait lets the loop look at m_stop about ten times a second even when nobody
        // connects.
        if (!waitFor(m_listenFd, POLLIN, 100))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_active >= m_limits.maxConnections) {
                sendPlainReply(fd, 503, "Service Unavailable", 1000);
                closeGracefully(fd);
                continue;
            }
            // Counted before the thread starts, so that the wait at the end of serve() cannot miss
            // a connection whose thread has not run yet.
            ++m_active;
        }
        std::thread([this, fd] {
            serveConnection(fd);
            // The lock is held through notify_all, so serve() cannot see the count reach 0, return
            // and let the server be destroyed before the notification is done.
            std::lock_guard<std::mutex> lock(m_lock);
            --m_active;
            m_idle.notify_all();
        }).detach();
    }
    std::unique_lock<std::mutex> lock(m_lock);
    m_idle.wait(lock, [this] { return m_active == 0; });
    return true;
}

void ServiceServer::stopServing()
{
    // This only sets the flag and returns; the wait for open connections is at the end of serve().
    m_stop.store(true);
    // Replies still being streamed end early, as httplib's own stop does.
    svr_sock_ = INVALID_SOCKET;
}

void ServiceServer::serveConnection(int fd)
{
    // The request head, within its deadline and size.
    std::string head;
    // The deadline is for the whole head: a client sending one byte at a time gets 408 when it
    // passes, however recent its last byte.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_limits.headTimeoutMs);
    std::size_t headEnd = std::string::npos;
    char chunk[4096];
    while (headEnd == std::string::npos) {
        // Checked before each read, so the buffer can pass the limit by up to one chunk, and a
        // head completed by that chunk is still served.
        if (head.size() > m_limits.maxHeadBytes) {
            sendPlainReply(fd, 431, "Request Header Fields Too Large", m_limits.writeTimeoutMs);
            return closeGracefully(fd);
        }
        const int left = millisecondsLeft(deadline);
        if (left == 0 || !waitFor(fd, POLLIN, left)) {
            sendPlainReply(fd, 408, "Request Timeout", m_limits.writeTimeoutMs);
            return closeGracefully(fd);
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // The client left or the connection failed before the head was complete, so no reply is
        // sent.
        if (n <= 0) {
            ::close(fd);
            return;
        }
        // The blank line may be split between two reads, so the search steps back three bytes. If
        // 100 bytes end in "\r\n\r", it starts at 97 and finds the end there once "\n" arrives.
        const std::size_t searchFrom = head.size() > 3 ? head.size() - 3 : 0;
        head.append(chunk, static_cast<std::size_t>(n));
        headEnd = head.find("\r\n\r\n", searchFrom);
    }
    // Always found, since the loop ends normally only after "\r\n\r\n" was seen. Everything after
    // the first line, including body bytes already read, is kept unchanged.
    const std::size_t lineEnd = head.find("\r\n");
    head = normaliseRequestLine(head.substr(0, lineEnd)) + head.substr(lineEnd);

    FrontStream stream(fd, std::move(head), m_limits);
    bool closed = false;
    // The true asks httplib to treat this as the last request of the connection, which matches the
    // close below.
    process_request(stream, true, closed, nullptr);
    closeGracefully(fd);
}

} // namespace ZelService

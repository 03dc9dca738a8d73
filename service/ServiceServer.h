// The service's HTTP server: cpp-httplib's request handling behind a
// connection front of our own. Each connection has its own thread (up to a
// limit), must deliver its request head within a deadline, is served one
// request and then closed, so slow or idle clients cannot hold the workers
// that a sign-in needs. The front also reads the request line as the program
// sends it: a raw '?' inside the query is a character of a value.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

namespace ZelService {

struct ServerLimits {
    std::size_t maxConnections = 256;          // open at once; more get 503 at once
    int headTimeoutMs = 5000;                  // request line and headers within this
    std::size_t maxHeadBytes = 32 * 1024;      // request line and headers at most
    int readTimeoutMs = 5000;                  // each read of a request body
    int writeTimeoutMs = 10000;                // each write of a reply
    std::size_t maxBodyBytes = 512ull << 20;   // largest request body (uploads)
};

class ServiceServer : public httplib::Server {
public:
    explicit ServiceServer(ServerLimits limits = {});
    ~ServiceServer() override;

    // Binds to host:port (0: any free port); the bound port, or -1.
    int bindTo(const std::string& host, int port);
    // Serves until stop(); false when it was not bound.
    bool serve();
    // Ends serve() and waits for the connections still being served.
    void stopServing();

    const ServerLimits& limits() const { return m_limits; }

    // The request line with every '?' after the first one percent-encoded.
    static std::string normaliseRequestLine(const std::string& line);

private:
    void serveConnection(int fd);

    ServerLimits m_limits;
    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::size_t m_active = 0;
};

} // namespace ZelService

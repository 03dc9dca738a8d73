// The stand-in service under awkward clients: slow ones, ones that half-close,
// raw '?' in query values, bad request lines and oversized uploads. Spoken to
// over plain sockets so that every byte on the wire is the test's own.
#include "LoginCredential.h"
#include "OnlineRequest.h"
#include "SessionNames.h"
#include "StandInService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// A client socket to the service; closes itself.
class Connection {
public:
    explicit Connection(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& bytes) const
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void halfClose() const { ::shutdown(m_fd, SHUT_WR); }

    // Everything the service sends until it closes the connection, or what
    // arrived when `timeoutMs` ran out (then *closed is false).
    std::string readToEnd(int timeoutMs, bool* closed = nullptr) const
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (closed)
            *closed = false;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return got;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed)
                    *closed = true;
                return got;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

std::string marker()
{
    return Zel::clientMarker().toStdString();
}

std::string credentialOf(const char* password)
{
    return Zel::loginCredentialOfUtf8(password);
}

std::string bodyOf(const std::string& reply)
{
    const std::size_t at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string checkRequest(const std::string& target, const std::string& extraHeaders = std::string())
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\ncheckuser: " + marker()
         + "\r\nContent-Length: 0\r\n" + extraHeaders + "\r\n";
}

} // namespace

class ServiceConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(service.addUser(QStringLiteral("alice"), QStringLiteral("secret1"), 10, &error)) << error.toStdString();
        ASSERT_TRUE(service.addUser(QStringLiteral("what?now"), QStringLiteral("pw?"), 20, &error)) << error.toStdString();
    }
    void start(const QStringList& arguments = {})
    {
        QString error;
        ASSERT_TRUE(service.start(&error, arguments)) << error.toStdString();
    }

    // One request on its own connection; the whole reply.
    std::string exchange(const std::string& request, bool halfClose = false)
    {
        Connection c(service.port());
        EXPECT_TRUE(c.connected());
        EXPECT_TRUE(c.send(request));
        if (halfClose)
            c.halfClose();
        bool closed = false;
        const std::string reply = c.readToEnd(10000, &closed);
        EXPECT_TRUE(closed) << "the service keeps the connection open after its reply";
        return reply;
    }

    // The headers of an upload of `fileName` from the program by alice,
    // signed in (the service is running).
    std::string uploadHeaders(const std::string& fileName) const
    {
        return "Host: x\r\ncheckuser: " + marker() + "\r\nusername: alice\r\nfilename: " + fileName + "\r\n"
            + ZelSession::kHeader + ": " + service.sessionOf(QStringLiteral("alice")).toStdString() + "\r\n";
    }

    StandInService service;
};

TEST_F(ServiceConnectionTest, RawQuestionMarkInAQueryValueIsPartOfTheValue)
{
    start();
    // A file whose name holds a '?' is found by the raw name as by the escaped one.
    ASSERT_TRUE(QDir().mkpath(service.dataFolder() + QStringLiteral("/UploadFiles/Max/3")));
    QFile stored(service.dataFolder() + QStringLiteral("/UploadFiles/Max/3/why?.zip"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.close();

    struct Case {
        const char* what;
        std::string target;
        const char* body;
    };
    const Case cases[] = {
        {"missing file, raw", "/home/checkfile?fileName=?.zip", "Not Exist"},
        {"missing file, escaped", "/home/checkfile?fileName=%3F.zip", "Not Exist"},
        {"stored file, raw", "/home/checkfile?fileName=why?.zip", "UploadFiles/Max/3/why?.zip"},
        {"stored file, escaped", "/home/checkfile?fileName=why%3F.zip", "UploadFiles/Max/3/why?.zip"},
        {"user name and password, raw",
         "/home/checkuser?username=what?now&password=" + credentialOf("pw?"), "true,20"},
        {"unknown user, raw", "/home/checkuser?username=?&password=" + credentialOf("pw?"), "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = exchange(checkRequest(c.target));
        EXPECT_EQ(0u, reply.rfind("HTTP/1.1 200", 0)) << reply;
        EXPECT_EQ(c.body, bodyOf(reply));
    }
}

TEST_F(ServiceConnectionTest, SignInIsAnsweredPromptlyWhileThirtySlowClientsHang)
{
    start();
    // Thirty connections that send half a request head and then nothing.
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < 30; ++i) {
        slow.push_back(std::make_unique<Connection>(service.port()));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->send("POST /home/checkuser?username=alice HTTP/1.1\r\nHost: x\r\n"));
    }
    // A sign-in must not wait behind them.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Connection c(service.port());
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.send(checkRequest("/home/checkuser?username=alice&password=" + credentialOf("secret1"))));
        bool closed = false;
        const std::string reply = c.readToEnd(1000, &closed);
        EXPECT_TRUE(closed) << "no complete answer within a second";
        EXPECT_EQ("true,10", bodyOf(reply)) << reply;
    }
    // A slow client is answered and dropped once its time for the head is up.
    bool closed = false;
    const std::string reply = slow.front()->readToEnd(20000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(0u, reply.rfind("HTTP/1.1 408", 0)) << reply;
}

TEST_F(ServiceConnectionTest, ABadRequestGetsOneReplyAndTheConnectionCloses)
{
    start();
    struct Case {
        const char* what;
        std::string request;
    };
    const Case cases[] = {
        {"bad request line", "NONSENSE\r\nConnection: close\r\nHost: x\r\nAccept: */*\r\n\r\n"},
        {"unknown version", "GET /member/reg HTTP/9.9\r\nConnection: close\r\nHost: x\r\n\r\n"},
        {"upload without an id", "POST /home/UpMax HTTP/1.1\r\n" + uploadHeaders("a.zip")
                                     + "Content-Length: 4\r\nConnection: close\r\n\r\nABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = exchange(c.request);
        EXPECT_EQ(0u, reply.rfind("HTTP/1.1 400", 0)) << reply;
        EXPECT_EQ(1, countOf(reply, "HTTP/1.1 ")) << "the rest of the request is not read as more requests: " << reply;
        EXPECT_NE(std::string::npos, reply.find("Connection: close")) << reply;
    }
}

TEST_F(ServiceConnectionTest, AClientThatHalfClosesAfterItsRequestGetsItsReply)
{
    start();
    const std::string reply =
        exchange(checkRequest("/home/checkuser?username=alice&password=" + credentialOf("secret1")), true);
    EXPECT_EQ(0u, reply.rfind("HTTP/1.1 200", 0)) << reply;
    EXPECT_EQ("true,10", bodyOf(reply));
}

TEST_F(ServiceConnectionTest, UploadsAboveTheCapAreRefusedAndLeaveNoFile)
{
    start({QStringLiteral("--max-upload-mb"), QStringLiteral("1")});
    const std::string big(1024 * 1024 + 1, 'b');
    const std::string fits(1024 * 1024, 'f');
    struct Case {
        const char* what;
        std::string request;
        const char* status;
        const char* stored; // relative to the data folder, or null
    };
    const Case cases[] = {
        {"declared too large", "POST /home/UpHousePic HTTP/1.1\r\n" + uploadHeaders("big.jpg") + "Content-Length: "
                                   + std::to_string(big.size()) + "\r\n\r\n" + big,
         "HTTP/1.1 413", nullptr},
        {"chunked past the cap", "POST /home/UpHousePic HTTP/1.1\r\n" + uploadHeaders("chunk.jpg")
                                     + "Transfer-Encoding: chunked\r\n\r\n"
                                     + [&] {
                                           std::string body;
                                           for (int i = 0; i < 17; ++i)
                                               body += "10000\r\n" + std::string(0x10000, 'c') + "\r\n";
                                           return body + "0\r\n\r\n";
                                       }(),
         "HTTP/1.1 413", nullptr},
        {"cut short", "POST /home/UpHousePic HTTP/1.1\r\n" + uploadHeaders("short.jpg") + "Content-Length: 100\r\n\r\nonly",
         "HTTP/1.1 400", nullptr},
        {"exactly the cap", "POST /home/UpHousePic HTTP/1.1\r\n" + uploadHeaders("fits.jpg") + "Content-Length: "
                                + std::to_string(fits.size()) + "\r\n\r\n" + fits,
         "HTTP/1.1 200", "UploadFiles/Pic/house/fits.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "cut short" ends its side of the connection so that the service
        // sees the body end early.
        const std::string reply = exchange(c.request, true);
        EXPECT_EQ(0u, reply.rfind(c.status, 0)) << reply.substr(0, 200);
    }
    QStringList files;
    QDirIterator it(service.dataFolder() + QStringLiteral("/UploadFiles"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(service.dataFolder()).relativeFilePath(it.next());
    EXPECT_EQ(QStringList{QStringLiteral("UploadFiles/Pic/house/fits.jpg")}, files)
        << "refused uploads leave neither a file nor a temporary";
    EXPECT_EQ(qint64(fits.size()), QFileInfo(service.dataFolder() + QStringLiteral("/UploadFiles/Pic/house/fits.jpg")).size());
}

// Every folder below UploadFiles, relative to it.
QStringList foldersBelow(const QString& files)
{
    QStringList folders;
    QDirIterator it(files, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QDir(files).relativeFilePath(it.next());
    folders.sort();
    return folders;
}

// An upload that is refused or whose body does not arrive whole makes no
// folder for the file it did not store; one that is stored makes its own.
TEST_F(ServiceConnectionTest, RefusedOrIncompleteUploadsLeaveNoNewFolder)
{
    start({QStringLiteral("--max-upload-mb"), QStringLiteral("1")});
    const QString files = service.dataFolder() + QStringLiteral("/UploadFiles");
    const QStringList before = foldersBelow(files);
    const std::string big(1024 * 1024 + 1, 'b');
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    const Case refused[] = {
        {"a model cut short", "POST /home/UpMax?id=2 HTTP/1.1\r\n" + uploadHeaders("m.zip")
                                  + "Content-Length: 100\r\n\r\nonly",
         "HTTP/1.1 400"},
        {"a house package too large", "POST /home/UpHouseFile/zz HTTP/1.1\r\n" + uploadHeaders("h.zip")
                                          + "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big,
         "HTTP/1.1 413"},
        {"a room picture cut short", "POST /home/UpPicList?id=yy&fangjian=a&yanse=b HTTP/1.1\r\n"
                                         + uploadHeaders("p.jpg") + "Content-Length: 50\r\n\r\nxx",
         "HTTP/1.1 400"},
        {"a house picture cut short", "POST /home/UpHousePic HTTP/1.1\r\n" + uploadHeaders("q.jpg")
                                          + "Content-Length: 50\r\n\r\nxx",
         "HTTP/1.1 400"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string reply = exchange(c.request, true);
        EXPECT_EQ(0u, reply.rfind(c.status, 0)) << reply.substr(0, 200);
    }
    EXPECT_EQ(before, foldersBelow(files));
    QDirIterator left(files, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << "a temporary stayed: " << left.next().toStdString();

    // Whole uploads to the same places are stored, their folders made.
    const Case stored[] = {
        {"a model", "POST /home/UpMax?id=2 HTTP/1.1\r\n" + uploadHeaders("m.zip") + "Content-Length: 4\r\n\r\nMMMM",
         "HTTP/1.1 200"},
        {"a room picture", "POST /home/UpPicList?id=yy&fangjian=a&yanse=b HTTP/1.1\r\n" + uploadHeaders("p.jpg")
                               + "Content-Length: 2\r\n\r\nPP",
         "HTTP/1.1 200"},
    };
    for (const Case& c : stored) {
        SCOPED_TRACE(c.what);
        const std::string reply = exchange(c.request, true);
        EXPECT_EQ(0u, reply.rfind(c.status, 0)) << reply.substr(0, 200);
    }
    QStringList expected = before;
    expected << QStringLiteral("Max") << QStringLiteral("Max/2") << QStringLiteral("Pic") << QStringLiteral("Pic/list")
             << QStringLiteral("Pic/list/yy");
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(expected, foldersBelow(files));
    QFile model(files + QStringLiteral("/Max/2/m.zip"));
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("MMMM"), model.readAll());
    EXPECT_EQ(qint64(2), QFileInfo(files + QStringLiteral("/Pic/list/yy/p_a_b.jpg")).size());
}

// A sign-in or check request that says neither how long its body is nor
// that it comes in chunks gets 400 and a reason at once: not "too large",
// and not after waiting for a body that never ends.
TEST_F(ServiceConnectionTest, ACheckRequestWithoutABodyLengthIsABadRequestWithAReason)
{
    start();
    const std::string credential = credentialOf("secret1");
    for (const std::string target : {"/home/checkuser?username=alice&password=" + credential,
                                     std::string("/home/checkfile?fileName=a.zip")}) {
        SCOPED_TRACE(target);
        Connection c(service.port());
        ASSERT_TRUE(c.connected());
        // The connection stays open: the answer must not wait for its end.
        ASSERT_TRUE(c.send("POST " + target + " HTTP/1.1\r\nHost: x\r\ncheckuser: " + marker() + "\r\n\r\n"));
        bool closed = false;
        const std::string reply = c.readToEnd(3000, &closed);
        EXPECT_TRUE(closed) << "no answer before the client gave up";
        EXPECT_EQ(0u, reply.rfind("HTTP/1.1 400", 0)) << reply;
        EXPECT_EQ("Bad Request: a check request needs a Content-Length (0 for no body)", bodyOf(reply));
    }
    // An empty body that says so is a plain check.
    const std::string reply = exchange(checkRequest("/home/checkuser?username=alice&password=" + credential));
    EXPECT_EQ(0u, reply.rfind("HTTP/1.1 200", 0)) << reply;
    EXPECT_EQ("true,10", bodyOf(reply));
}

TEST_F(ServiceConnectionTest, UploadCapIsASettingWithSaneBounds)
{
    for (const char* bad : {"0", "-1", "many", "2000000"}) {
        QProcess process;
        process.start(standInProgram(), {QStringLiteral("serve"), QStringLiteral("--data"), service.dataFolder(),
                                         QStringLiteral("--max-upload-mb"), QString::fromLatin1(bad)});
        ASSERT_TRUE(process.waitForFinished(5000)) << bad;
        EXPECT_EQ(2, process.exitCode()) << bad;
    }
}

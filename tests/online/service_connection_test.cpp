// The stand-in service under awkward clients: slow ones, ones that half-close,
// raw '?' in query values, bad request lines and oversized uploads. Spoken to
// over plain sockets so that every byte on the wire is the test's own.
#include "LoginCredential.h"
#include "OnlineRequest.h"
#include "SessionNames.h"
#include "StandInService.h"
#include "ZipPackages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <httplib.h>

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

    // The service has sent something (or closed): a reply is waiting.
    bool replyWaiting() const
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// The files of uploads that are not whole, wherever the service keeps them
// (its incoming folder, or ".incoming-*" names below UploadFiles), relative
// to the data folder.
QStringList unfinishedUploads(const QString& data)
{
    QStringList found;
    QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(data).relativeFilePath(it.next());
        if (path.startsWith(QLatin1String("incoming/")) || QFileInfo(path).fileName().startsWith(QLatin1String(".incoming-")))
            found << path;
    }
    return found;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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
    ASSERT_TRUE(QDir().mkpath(service.dataFolder() + QStringLiteral("/UploadFiles/Products/file/3")));
    QFile stored(service.dataFolder() + QStringLiteral("/UploadFiles/Products/file/3/why?.zip"));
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
        {"stored file, raw", "/home/checkfile?fileName=why?.zip", "UploadFiles/Products/file/3/why?.zip"},
        {"stored file, escaped", "/home/checkfile?fileName=why%3F.zip", "UploadFiles/Products/file/3/why?.zip"},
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
    QDirIterator it(service.dataFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(service.dataFolder()).relativeFilePath(it.next());
        if (file.startsWith(QLatin1String("UploadFiles/")) || file.startsWith(QLatin1String("incoming/")))
            files << file;
    }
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
    // Alice's two works, whose folders are made by their first upload.
    const std::string model = service.addWork(QStringLiteral("alice"), QStringLiteral("alice_1"), QStringLiteral("一")).toStdString();
    const std::string house = service.addWork(QStringLiteral("alice"), QStringLiteral("alice_2"), QStringLiteral("二")).toStdString();
    ASSERT_FALSE(model.empty());
    ASSERT_FALSE(house.empty());
    const QString files = service.dataFolder() + QStringLiteral("/UploadFiles");
    const QStringList before = foldersBelow(files);
    const std::string big(1024 * 1024 + 1, 'b');
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    const Case refused[] = {
        {"a model cut short", "POST /home/UpMax?id=" + model + " HTTP/1.1\r\n" + uploadHeaders("m.zip")
                                  + "Content-Length: 100\r\n\r\nonly",
         "HTTP/1.1 400"},
        {"a house package too large", "POST /home/UpHouseFile/" + house + " HTTP/1.1\r\n" + uploadHeaders("h.zip")
                                          + "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big,
         "HTTP/1.1 413"},
        {"a room picture cut short", "POST /home/UpPicList?id=" + house + "&fangjian=a&yanse=b HTTP/1.1\r\n"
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
    EXPECT_EQ(unfinishedUploads(service.dataFolder()), QStringList());

    // Whole uploads to the same places are stored, their folders made.
    const Case stored[] = {
        {"a model", "POST /home/UpMax?id=" + model + " HTTP/1.1\r\n" + uploadHeaders("m.zip") + "Content-Length: 4\r\n\r\nMMMM",
         "HTTP/1.1 200"},
        {"a room picture", "POST /home/UpPicList?id=" + house + "&fangjian=a&yanse=b HTTP/1.1\r\n" + uploadHeaders("p.jpg")
                               + "Content-Length: 2\r\n\r\nPP",
         "HTTP/1.1 200"},
    };
    for (const Case& c : stored) {
        SCOPED_TRACE(c.what);
        const std::string reply = exchange(c.request, true);
        EXPECT_EQ(0u, reply.rfind(c.status, 0)) << reply.substr(0, 200);
    }
    QStringList expected = before;
    const QString modelId = QString::fromStdString(model);
    const QString houseId = QString::fromStdString(house);
    expected << QStringLiteral("Max") << QStringLiteral("Max/") + modelId << QStringLiteral("Pic")
             << QStringLiteral("Pic/list") << QStringLiteral("Pic/list/") + houseId;
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(expected, foldersBelow(files));
    EXPECT_EQ(QByteArray("MMMM"), readFile(files + QStringLiteral("/Max/") + modelId + QStringLiteral("/m.zip")));
    // A room picture of a work is named after the work's package.
    EXPECT_EQ(qint64(2), QFileInfo(files + QStringLiteral("/Pic/list/") + houseId + QStringLiteral("/alice_2_a_b.jpg")).size());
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

namespace {

// The head of an upload by `user` (signed in) of `fileName` to `target`,
// whose body is `length` bytes.
std::string uploadHead(const StandInService& service, const std::string& target, const QString& user,
                       const std::string& fileName, std::size_t length)
{
    return "POST " + target + " HTTP/1.1\r\nHost: x\r\ncheckuser: " + marker() + "\r\nusername: " + user.toStdString()
        + "\r\nfilename: " + fileName + "\r\n" + ZelSession::kHeader + ": " + service.sessionOf(user).toStdString()
        + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// The status line of a reply.
std::string statusOf(const std::string& reply)
{
    return reply.substr(0, reply.find("\r\n"));
}

} // namespace

// An upload names the work it is for by the id the work will have when it
// is made: lin starts sending a package for the next id, demo makes the
// next work through the add-my-work form (and puts his own package there),
// then lin's body ends. Lin's file never lands in demo's work, and no part
// of it stays on the service.
TEST_F(ServiceConnectionTest, AnUploadNeverLandsInAWorkAnotherUserMadeWhileItsBodyCame)
{
    start();
    QString error;
    ASSERT_TRUE(service.addUser(QStringLiteral("demo"), QStringLiteral("demo123"), 10, &error)) << error.toStdString();
    ASSERT_TRUE(service.addUser(QStringLiteral("lin"), QStringLiteral("lin123"), 10, &error)) << error.toStdString();
    const QString next =
        QString::number(service.query(QStringLiteral("SELECT coalesce(max(id), 0) + 1 FROM houses")).value(0).toLongLong());
    const std::string lins(200 * 1024, 'L');

    Connection lin(service.port());
    ASSERT_TRUE(lin.connected());
    ASSERT_TRUE(lin.send(uploadHead(service, "/home/UpHouseFile/" + next.toStdString(), QStringLiteral("lin"),
                                    "demo_0101.zip", lins.size())
                         + lins.substr(0, 100)));
    // The service has taken the head: it is writing the body, or it has
    // answered already.
    ASSERT_TRUE(waitUntil([&] { return !unfinishedUploads(service.dataFolder()).isEmpty() || lin.replyWaiting(); }))
        << "the service neither took the upload nor answered it";

    const QString id = service.addWork(QStringLiteral("demo"), QStringLiteral("demo_0101"), QString::fromUtf8("演示的家"));
    ASSERT_EQ(id, next);
    Connection demo(service.port());
    ASSERT_TRUE(demo.connected());
    const std::string demos = zipBytes({{QStringLiteral("demo_0101.osm"), "demo's package"}}).toStdString();
    ASSERT_TRUE(demo.send(uploadHead(service, "/home/UpHouseFile/" + id.toStdString(), QStringLiteral("demo"),
                                     "demo_0101.zip", demos.size())
                          + demos));
    const std::string demoReply = demo.readToEnd(10000);
    ASSERT_EQ(statusOf(demoReply), "HTTP/1.1 200 OK") << demoReply;

    // The rest of lin's body, unless the service refused it already.
    if (!lin.replyWaiting())
        lin.send(lins.substr(100));
    bool closed = false;
    const std::string reply = lin.readToEnd(10000, &closed);
    EXPECT_TRUE(closed);
    const std::string status = statusOf(reply);
    EXPECT_TRUE(status == "HTTP/1.1 403 Forbidden" || status == "HTTP/1.1 404 Not Found") << reply;
    const std::string body = bodyOf(reply);
    EXPECT_TRUE(body.rfind("Forbidden: ", 0) == 0 || body.rfind("Not Found: ", 0) == 0) << body;

    const QString folder = service.dataFolder() + QStringLiteral("/UploadFiles/Pic/file/") + id;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("demo_0101.zip")});
    EXPECT_EQ(readFile(folder + QStringLiteral("/demo_0101.zip")), QByteArray::fromStdString(demos));
    EXPECT_TRUE(waitUntil([&] { return unfinishedUploads(service.dataFolder()).isEmpty(); }))
        << unfinishedUploads(service.dataFolder()).join(QLatin1Char(' ')).toStdString();
}

// The same for a house picture sent without a work's id (an earlier
// version of the program): it goes into the shared folder only while no
// other user's work goes by that picture, also when such a work was made
// while the picture was on its way.
TEST_F(ServiceConnectionTest, APictureWithoutAnIdNeverTakesThePictureOfAWorkMadeWhileItCame)
{
    start();
    QString error;
    ASSERT_TRUE(service.addUser(QStringLiteral("demo"), QStringLiteral("demo123"), 10, &error)) << error.toStdString();
    ASSERT_TRUE(service.addUser(QStringLiteral("lin"), QStringLiteral("lin123"), 10, &error)) << error.toStdString();
    const std::string lins(64 * 1024, 'L');

    Connection lin(service.port());
    ASSERT_TRUE(lin.connected());
    ASSERT_TRUE(lin.send(uploadHead(service, "/home/UpHousePic", QStringLiteral("lin"), "demo_0202.jpg", lins.size())
                         + lins.substr(0, 100)));
    // No work goes by that picture yet: the body is being written.
    ASSERT_TRUE(waitUntil([&] { return !unfinishedUploads(service.dataFolder()).isEmpty() || lin.replyWaiting(); }));
    ASSERT_FALSE(lin.replyWaiting()) << lin.readToEnd(1000);

    ASSERT_FALSE(service.addWork(QStringLiteral("demo"), QStringLiteral("demo_0202"), QString::fromUtf8("二号")).isEmpty());
    ASSERT_TRUE(lin.send(lins.substr(100)));
    const std::string reply = lin.readToEnd(10000);
    EXPECT_EQ(statusOf(reply), "HTTP/1.1 403 Forbidden") << reply;
    EXPECT_EQ(bodyOf(reply).rfind("Forbidden: ", 0), 0u) << reply;
    EXPECT_FALSE(QFileInfo::exists(service.dataFolder() + QStringLiteral("/UploadFiles/Pic/house/demo_0202.jpg")));
    EXPECT_EQ(unfinishedUploads(service.dataFolder()), QStringList());

    // Lin's own picture of another name still goes there.
    Connection again(service.port());
    ASSERT_TRUE(again.send(uploadHead(service, "/home/UpHousePic", QStringLiteral("lin"), "lin_0303.jpg", 3) + "lin"));
    EXPECT_EQ(statusOf(again.readToEnd(10000)), "HTTP/1.1 200 OK");
    EXPECT_EQ(readFile(service.dataFolder() + QStringLiteral("/UploadFiles/Pic/house/lin_0303.jpg")), QByteArray("lin"));
}

// An upload whose client goes away midway leaves nothing behind.
TEST_F(ServiceConnectionTest, AnUploadWhoseConnectionClosesMidwayLeavesNoPartialFile)
{
    start();
    const std::string work =
        service.addWork(QStringLiteral("alice"), QStringLiteral("alice_0404"), QStringLiteral("cut")).toStdString();
    ASSERT_FALSE(work.empty());
    const std::string bytes(64 * 1024, 'p');
    {
        Connection c(service.port());
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.send(uploadHead(service, "/home/UpHouseFile/" + work, QStringLiteral("alice"), "alice_0404.zip",
                                      50 * 1024 * 1024)
                           + bytes));
        ASSERT_TRUE(waitUntil([&] { return !unfinishedUploads(service.dataFolder()).isEmpty(); }))
            << "the service never started writing the upload";
    }
    EXPECT_TRUE(waitUntil([&] { return unfinishedUploads(service.dataFolder()).isEmpty(); }))
        << unfinishedUploads(service.dataFolder()).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(service.dataFolder() + QStringLiteral("/UploadFiles/Pic/file/") + QString::fromStdString(work)));
}

// The service killed in the middle of a 50 MB upload leaves the part it
// had: it is never served, and it goes when the service starts again on
// the same data.
TEST_F(ServiceConnectionTest, AnUploadCutShortByAKillIsNeverServedAndGoesAtTheNextStart)
{
    start();
    const std::string work =
        service.addWork(QStringLiteral("alice"), QStringLiteral("alice_0505"), QStringLiteral("killed")).toStdString();
    ASSERT_FALSE(work.empty());
    const std::string part(2 * 1024 * 1024, 'k');
    Connection c(service.port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send(uploadHead(service, "/home/UpHouseFile/" + work, QStringLiteral("alice"), "alice_0505.zip",
                                  50 * 1024 * 1024)
                       + part));
    QStringList left;
    ASSERT_TRUE(waitUntil([&] {
        left = unfinishedUploads(service.dataFolder());
        return left.size() == 1 && QFileInfo(service.dataFolder() + QLatin1Char('/') + left[0]).size() > 0;
    })) << "the service never wrote part of the upload";

    // Nothing serves it, by any name.
    httplib::Client client("127.0.0.1", service.port());
    client.set_url_encode(false);
    const QString below = left[0].startsWith(QLatin1String("UploadFiles/")) ? left[0].mid(12) : left[0];
    for (const std::string& path : {"/UploadFiles/" + below.toStdString(), "/UploadFiles/../" + left[0].toStdString(),
                                    "/" + left[0].toStdString()}) {
        const auto res = client.Get(path.c_str());
        ASSERT_TRUE(res) << path;
        EXPECT_NE(res->status, 200) << path;
        EXPECT_EQ(res->body.find("kkkk"), std::string::npos) << path;
    }

    service.process().kill();
    ASSERT_TRUE(service.process().waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(service.dataFolder() + QLatin1Char('/') + left[0])) << "nothing was left to remove";
    QString error;
    ASSERT_TRUE(service.restart(&error)) << error.toStdString();
    EXPECT_EQ(unfinishedUploads(service.dataFolder()), QStringList());
    httplib::Client after("127.0.0.1", service.port());
    after.set_url_encode(false);
    const auto res = after.Get(("/UploadFiles/" + below.toStdString()).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_FALSE(QFileInfo::exists(service.dataFolder() + QStringLiteral("/UploadFiles/Pic/file/") + QString::fromStdString(work)));
}

// What an earlier version left of unfinished uploads, in its incoming
// folder or as ".incoming-*" files below UploadFiles, goes when the service
// starts; the files beside them stay. Such a name is never served, found
// or stored, even while a file of that name is there.
TEST_F(ServiceConnectionTest, LeftoversOfUnfinishedUploadsGoAtStartAndSuchNamesAreNeverServed)
{
    const QString data = service.dataFolder();
    const QStringList leftovers{QStringLiteral("incoming/upload-123"), QStringLiteral("UploadFiles/.incoming-4711"),
                                QStringLiteral("UploadFiles/Pic/file/3/.incoming-99")};
    for (const QString& file : leftovers)
        ASSERT_TRUE(writeFile(data + QLatin1Char('/') + file, "partial bytes"));
    ASSERT_TRUE(writeFile(data + QStringLiteral("/UploadFiles/Pic/file/3/keep.zip"), "whole package"));
    start();
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(data + QLatin1Char('/') + file)) << file.toStdString();
    EXPECT_EQ(readFile(data + QStringLiteral("/UploadFiles/Pic/file/3/keep.zip")), QByteArray("whole package"));

    // One put there while the service runs.
    ASSERT_TRUE(writeFile(data + QStringLiteral("/UploadFiles/.incoming-777"), "partial bytes"));
    ASSERT_TRUE(writeFile(data + QStringLiteral("/UploadFiles/Max/1/.incoming-778"), "partial bytes"));
    httplib::Client client("127.0.0.1", service.port());
    client.set_url_encode(false);
    for (const char* path : {"/UploadFiles/.incoming-777", "/UploadFiles/Max/1/.incoming-778", "//UploadFiles/.incoming-777"}) {
        const auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->body.find("partial"), std::string::npos) << path;
    }
    const auto whole = client.Get("/UploadFiles/Pic/file/3/keep.zip");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    for (const char* name : {".incoming-777", ".incoming-778"}) {
        const std::string reply = exchange(checkRequest(std::string("/home/checkfile?fileName=") + name));
        EXPECT_EQ("Not Exist", bodyOf(reply)) << name;
    }
    // An upload cannot take such a name.
    const std::string reply = exchange("POST /home/UpHousePic HTTP/1.1\r\n" + uploadHeaders(".incoming-1")
                                       + "Content-Length: 4\r\n\r\nEVIL");
    EXPECT_EQ(statusOf(reply), "HTTP/1.1 400 Bad Request") << reply;
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/UploadFiles/Pic/house/.incoming-1")));
}

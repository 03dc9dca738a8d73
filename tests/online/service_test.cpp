// The stand-in service over HTTP, run as its own process on a free port.
#include "LoginCredential.h"
#include "OnlineRequest.h"
#include "SessionNames.h"
#include "StandInService.h"
#include "ZipPackages.h"
#include "PatientWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>

#include <random>

namespace {

// Turns a password into the value that the sign-in query carries as "password". It goes in as
// UTF-8 bytes, so "密码 +&#" gives the same credential on any locale.
std::string credentialOf(const QString& password)
{
    return Zel::loginCredentialOfUtf8(password.toStdString());
}

// The same size and seed give the same bytes on each run, because the sequence of mt19937 is fixed
// by the C++ standard; a failure can thus be repeated. Each byte is the low eight bits of one
// draw. Such data hardly shrinks in a zip, so archives made from it stay long.
QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Creates the missing folders above the file and replaces a file that is already there. The ASSERT
// leaves this helper only, so after a failed open the calling test runs on with the failure
// recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The text "<missing>" keeps a file that can't be opened apart from an empty one: a test that
// expects no bytes would otherwise pass on a file that isn't there.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below the folder, relative.
QSet<QString> filesBelow(const QString& folder)
{
    QSet<QString> files;
    // Hidden files count as well, so a temporary file with a leading dot would be noticed when a
    // test compares the folder before and after.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(folder).relativeFilePath(it.next()));
    // A set compares without regard to the order of the directory listing. It shows files that
    // came or went, but not changed contents; tests that care about those read the bytes as well.
    return files;
}

} // namespace

// Gives each test a running service of its own with three users and two ways to talk to it. post()
// and get() build requests with the program's helpers, which encode the query and set the marker;
// the raw HTTP client sends paths and headers exactly as a test spells them. Tests also look
// behind the service, into its data folder and database, to see what a request really left there.
class ServiceTest : public ::testing::Test {
protected:
    // The users are added first and the service is started after them. A failed ASSERT in here
    // makes GoogleTest skip the body of the test, so the tests can count on a running service.
    void SetUp() override
    {
        QString error;
        // The three users have different codes (10, 40 and 20), so an answer like "true,20" also
        // shows which user was matched.
        ASSERT_TRUE(service.addUser(QStringLiteral("alice"), QStringLiteral("secret1"), 10, &error)) << error.toStdString();
        ASSERT_TRUE(service.addUser(QStringLiteral("shop"), QStringLiteral("shop-pw"), 40, &error)) << error.toStdString();
        // A name and a password with characters that have a meaning in a query (&, #, +, blank) or
        // lie outside ASCII: one step of encoding or decoding left out anywhere breaks the sign-in
        // of this user.
        ASSERT_TRUE(service.addUser(QStringLiteral("a&b #c+d 中"), QStringLiteral("密码 +&#"), 20, &error))
            << error.toStdString();
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        // Built after the start, because the port is free-chosen and not known before.
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
        // The client must not encode paths itself: tests write "%2e%2e" or "%26" by hand, and a
        // second encoding would turn the percent sign into "%25" and test something else.
        client->set_url_encode(false);
    }

    // Full path of a file given relative to the data folder, the folder that also holds the
    // database. Paths below "UploadFiles/" are the ones that downloads serve.
    QString data(const QString& relative) const { return service.dataFolder() + QLatin1Char('/') + relative; }

    // POST through the program's own request helpers.
    // An upload names its file and its user as the program does (raw UTF-8
    // headers), and the session of its sign-in; a null value leaves the
    // header out.
    SyncReply post(const QString& path, const Zel::QueryItems& query, bool marker = true,
                   const QByteArray& body = QByteArray(), const QByteArray& fileName = QByteArray(),
                   const QByteArray& user = QByteArray(), const QByteArray& session = QByteArray())
    {
        QNetworkRequest request = Zel::serviceRequest(Zel::serviceUrl(service.serverUrl(), path, query), marker);
        // Null and empty differ here: QByteArray() sends no header, while "" is empty but not null
        // and sends the header with no value. The tests of refused users need both forms.
        if (!fileName.isNull())
            request.setRawHeader("filename", fileName);
        if (!user.isNull())
            request.setRawHeader("username", user);
        if (!session.isNull())
            request.setRawHeader(ZelSession::kHeader, session);
        // A POST even where the body is empty, as in the sign-in and the file check, which carry
        // their data in the query.
        return syncRequest("POST", request, body);
    }
    // The headers the program sends with an upload of `fileName` by alice,
    // signed in.
    httplib::Headers uploadHeaders(const char* fileName) const
    {
        httplib::Headers headers{{"checkuser", Zel::clientMarker().toStdString()}, {"username", "alice"},
                                 {ZelSession::kHeader, service.sessionOf(QStringLiteral("alice")).toStdString()}};
        // An empty name leaves the header out altogether, so a row with "" in a table stands for
        // an upload that gives no file name.
        if (*fileName)
            headers.emplace("filename", fileName);
        return headers;
    }
    // Sent without the marker: downloads and the pages of the sign-in window have to answer
    // without it.
    SyncReply get(const QString& path)
    {
        return syncRequest("GET", Zel::serviceRequest(Zel::serviceUrl(service.serverUrl(), path), false));
    }

    // Declared before the client, so it is destroyed after it: members go in reverse order, and
    // the connection is closed while the service still exists.
    StandInService service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ServiceTest, CheckUserAnswersByCredential)
{
    struct Case {
        const char* user;
        QString password;
        const char* reply;
    };
    // Name and password must belong to the same user: the password of "shop" does not open
    // "alice". Names are matched in full and by letter case, so "Alice" fails, and so does "a&b",
    // the beginning of a real name.
    const Case cases[] = {
        {"alice", QStringLiteral("secret1"), "true,10"},
        {"shop", QStringLiteral("shop-pw"), "true,40"},
        {"a&b #c+d 中", QStringLiteral("密码 +&#"), "true,20"},
        {"alice", QStringLiteral("secret2"), "false"},
        {"alice", QStringLiteral("shop-pw"), "false"},
        {"Alice", QStringLiteral("secret1"), "false"},
        {"nobody", QStringLiteral("secret1"), "false"},
        {"a&b", QStringLiteral("密码 +&#"), "false"},
    };
    for (const Case& c : cases) {
        const SyncReply r = post(QStringLiteral("home/checkuser"),
                                 {{QStringLiteral("username"), QString::fromUtf8(c.user)},
                                  {QStringLiteral("password"), QString::fromStdString(credentialOf(c.password))}});
        // A wrong password is an ordinary answer, status 200 with "false", not an HTTP error. The
        // caller has to read the body to learn the result.
        EXPECT_EQ(r.error, QNetworkReply::NoError) << c.user << ' ' << r.errorString.toStdString();
        EXPECT_EQ(r.status, 200) << c.user;
        EXPECT_EQ(r.body, QByteArray(c.reply)) << c.user;
    }
}

// Tests the decoding on the service's side without the program's own encoder, so two matching
// mistakes in both can't hide each other. %26 is "&", %23 is "#", %2B is "+", and E4 B8 AD are the
// UTF-8 bytes of the last character. The plus has to be escaped, since a bare one may be read as a
// blank.
TEST_F(ServiceTest, CheckUserDecodesRawPercentEncodedQuery)
{
    // The name "a&b #c+d 中" written out by hand.
    const std::string path = "/home/checkuser?username=a%26b%20%23c%2Bd%20%E4%B8%AD&password="
        + credentialOf(QStringLiteral("密码 +&#"));
    const auto res = client->Post(path.c_str(), {{"checkuser", Zel::clientMarker().toStdString()}}, "",
                                  "application/octet-stream");
    // The result is empty when no response came at all; reading the body is allowed only after
    // this check.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "true,20");
}

TEST_F(ServiceTest, CheckRequestsNeedTheClientMarker)
{
    // Name and password are right, so a refusal below can come from the marker alone.
    const std::string path = "/home/checkuser?username=alice&password=" + credentialOf(QStringLiteral("secret1"));
    // The empty string sends no header at all; the other two send a value that is not the marker.
    for (const char* marker : {"", "wrong", "TirnavelX"}) {
        httplib::Headers headers;
        if (*marker)
            headers.emplace("checkuser", marker);
        const auto res = client->Post(path.c_str(), headers, "", "application/octet-stream");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << marker;
        // The refusal must not tell that the password was right.
        EXPECT_EQ(res->body.find("true"), std::string::npos) << marker;
    }
    // The last argument leaves the marker out. The file check is refused in the same way as the
    // sign-in.
    const SyncReply noMarker = post(QStringLiteral("home/checkfile"), {{QStringLiteral("fileName"), QStringLiteral("a.zip")}}, false);
    EXPECT_EQ(noMarker.status, 403);
}

TEST_F(ServiceTest, DatabaseHoldsNoPasswordOrCredentialAndIsOwnerOnly)
{
    ASSERT_EQ(service.query(QStringLiteral("SELECT name FROM users WHERE name = 'alice'")), QStringList{"alice"});
    // With SQLite's write-ahead log, recent changes can sit in the "-wal" file and not yet in the
    // database file, so both are searched.
    const QByteArray stored = readFile(data(QStringLiteral("service.db"))) + readFile(data(QStringLiteral("service.db-wal")));
    // Shows that the bytes read do hold the users. Without it the searches below would also
    // succeed on files that could not be read.
    ASSERT_TRUE(stored.contains("alice"));
    for (const QString& password : {QStringLiteral("secret1"), QStringLiteral("shop-pw"), QStringLiteral("密码 +&#")}) {
        const QByteArray credential = QByteArray::fromStdString(credentialOf(password));
        EXPECT_FALSE(stored.contains(password.toUtf8())) << password.toStdString();
        EXPECT_FALSE(stored.toUpper().contains(credential)) << password.toStdString();
    }
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(data(QStringLiteral("service.db"))).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: 0600 is reading and writing for
    // the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ServiceTest, AddingAUserAgainReplacesThePassword)
{
    QString error;
    // The user is added while the service is running, so the answers below also show that a new
    // password counts without a restart.
    ASSERT_TRUE(service.addUser(QStringLiteral("alice"), QStringLiteral("new-secret"), 30, &error)) << error.toStdString();
    auto check = [this](const QString& password) {
        return post(QStringLiteral("home/checkuser"),
                    {{QStringLiteral("username"), QStringLiteral("alice")},
                     {QStringLiteral("password"), QString::fromStdString(credentialOf(password))}})
            .body;
    };
    EXPECT_EQ(check(QStringLiteral("secret1")), QByteArray("false"));
    EXPECT_EQ(check(QStringLiteral("new-secret")), QByteArray("true,30"));
    // A list of exactly one entry: the old row was changed, and no second row for the same name
    // was added beside it.
    EXPECT_EQ(service.query(QStringLiteral("SELECT account_code FROM users WHERE name = 'alice'")), QStringList{"30"});
}

TEST_F(ServiceTest, AddUserRefusesBadInput)
{
    // Runs the add-user command directly, with the password on its standard input, because a row
    // has to be able to pass arguments that are malformed, such as "--user" with no value.
    struct Case { QStringList args; QByteArray stdinText; const char* what; };
    const QString folder = service.dataFolder();
    // Each row has one thing wrong and the rest in order. A lone line break is an empty password.
    const Case cases[] = {
        {{QStringLiteral("--user"), QStringLiteral("empty")}, "\n", "empty password"},
        {{QStringLiteral("--user"), QStringLiteral("")}, "pw\n", "empty name"},
        {{QStringLiteral("--user"), QStringLiteral("tab\tname")}, "pw\n", "control character"},
        {{QStringLiteral("--user"), QStringLiteral("k"), QStringLiteral("--kind"), QStringLiteral("-1")}, "pw\n", "bad kind"},
        {{QStringLiteral("--user")}, "pw\n", "missing value"},
    };
    const QString everything = QStringLiteral("SELECT * FROM users ORDER BY id");
    const QStringList before = service.query(everything);
    // The three users from SetUp. The count makes sure that the comparison at the end is not one
    // of two empty lists.
    ASSERT_EQ(before.size(), 3);
    for (const Case& c : cases) {
        QProcess add;
        add.start(standInProgram(), QStringList{QStringLiteral("add-user"), QStringLiteral("--data"), folder} + c.args);
        ASSERT_TRUE(add.waitForStarted());
        add.write(c.stdinText);
        // Ends the input, so a command that reads on past the first line gets an end of file
        // instead of waiting until the time limit.
        add.closeWriteChannel();
        ASSERT_TRUE(add.waitForFinished(30000));
        EXPECT_NE(add.exitCode(), 0) << c.what;
    }
    // Whole rows are compared, so a refused call may neither add a user nor alter one.
    EXPECT_EQ(service.query(everything), before);
}

TEST_F(ServiceTest, CheckFileNamesTheStoredPathOrNotExist)
{
    // Put straight into the folder while the service runs, with no upload before them: the check
    // has to find files that it was never told about.
    writeFile(data(QStringLiteral("UploadFiles/Products/file/2011/a.zip")), "zip");
    writeFile(data(QStringLiteral("UploadFiles/Products/pic/2011/a.jpg")), "jpg");
    struct Case { const char* name; const char* reply; };
    // The answer is the path relative to the data folder, ready to be fetched as it stands. The
    // request must be a bare file name: "2011/a.zip" is the end of a real path and still not
    // found. "service.db" does exist, but outside the folders that are searched.
    const Case cases[] = {
        {"a.zip", "UploadFiles/Products/file/2011/a.zip"},
        {"a.jpg", "UploadFiles/Products/pic/2011/a.jpg"},
        {"b.zip", "Not Exist"},
        {"users.txt", "Not Exist"},
        {"../users.txt", "Not Exist"},
        {"service.db", "Not Exist"},
        {"../service.db", "Not Exist"},
        {"2011/a.zip", "Not Exist"},
        {"..", "Not Exist"},
        {"", "Not Exist"},
    };
    for (const Case& c : cases) {
        const SyncReply r = post(QStringLiteral("home/checkfile"), {{QStringLiteral("fileName"), QString::fromUtf8(c.name)}});
        EXPECT_EQ(r.status, 200) << c.name;
        EXPECT_EQ(r.body, QByteArray(c.reply)) << c.name;
    }
}

// The file check finds the catalogue's files only, which is what the
// program asks it for (a product's package or picture its own address did
// not have): a file a user uploaded for a work, under any name, is never
// the answer, for any user.
TEST_F(ServiceTest, TheFileCheckFindsTheCataloguesFilesAndNeverAFileOfAWork)
{
    // The same file name, 20001.zip, is uploaded for a work further down. The check must go on
    // naming this path.
    writeFile(data(QStringLiteral("UploadFiles/Products/file/11/20001.zip")), "the catalogue's chair");
    const QString work = service.addWork(QStringLiteral("alice"), QStringLiteral("alice_0101"), QStringLiteral("alice's"));
    ASSERT_FALSE(work.isEmpty());
    // A real archive, since the house package must be one; the other kinds of upload take the same
    // bytes under a picture's name.
    const QByteArray package = zipBytes({{QStringLiteral("alice_0101.osm"), "<scene/>"}});
    struct Upload {
        QString path;
        Zel::QueryItems query;
        QByteArray fileName;
    };
    // A house package has the id of its work in the path, the other kinds have it in the query.
    const Upload uploads[] = {
        {QStringLiteral("/home/UpMax"), {{QStringLiteral("id"), work}}, "20001.zip"},
        {QStringLiteral("/home/UpMax"), {{QStringLiteral("id"), work}}, "only_alice.zip"},
        {QStringLiteral("/home/UpPicList"), {{QStringLiteral("id"), work}}, "DemoWallPaper.jpg"},
        {QStringLiteral("/home/UpHousePic"), {{QStringLiteral("id"), work}}, "alice_0101.jpg"},
        {QStringLiteral("/home/UpHouseFile/") + work, {}, "alice_0101.zip"},
    };
    for (const Upload& u : uploads) {
        const SyncReply r = post(u.path, u.query, true, package, u.fileName, "alice", service.sessionOf("alice"));
        // Stops the test if an upload fails: "Not Exist" below is worth something only when the
        // file is really stored.
        ASSERT_EQ(r.status, 200) << u.path.toStdString() << ' ' << r.body.toStdString();
    }
    const struct {
        const char* name;
        const char* reply;
    } cases[] = {
        {"20001.zip", "UploadFiles/Products/file/11/20001.zip"},
        {"only_alice.zip", "Not Exist"},
        {"DemoWallPaper.jpg", "Not Exist"},
        {"alice_0101.jpg", "Not Exist"},
        {"alice_0101.zip", "Not Exist"},
    };
    for (const auto& c : cases) {
        const SyncReply r = post(QStringLiteral("home/checkfile"), {{QStringLiteral("fileName"), QString::fromUtf8(c.name)}});
        EXPECT_EQ(r.status, 200) << c.name;
        EXPECT_EQ(r.body, QByteArray(c.reply)) << c.name;
    }
}

// An empty file is no upload, and a house package must be a zip archive:
// each is refused with why, and what the service held under that name
// stays as it was.
TEST_F(ServiceTest, AnEmptyUploadOrAHousePackageThatIsNoZipIsRefusedAndWhatWasStoredStays)
{
    const QString work = service.addWork(QStringLiteral("alice"), QStringLiteral("alice_0101"), QStringLiteral("mine"));
    ASSERT_FALSE(work.isEmpty());
    // Large and hardly compressible, so cutting 30 bytes off its end leaves most of the archive in
    // place.
    const QByteArray stored = zipBytes({{QStringLiteral("alice_0101.osm"), randomBytes(30000, 5)}});
    ASSERT_FALSE(stored.isEmpty());
    struct Case {
        const char* what;
        QString path;
        Zel::QueryItems query;
        QByteArray fileName;
        // Where the upload would be stored if it were accepted, relative to UploadFiles.
        QString file;
        QByteArray body;
        const char* why;
    };
    // The package cut short still begins like a zip, but the last 30 bytes are gone, and with them
    // the record at the end through which a zip's directory is found. A look at the first bytes
    // would not be enough to refuse it.
    const Case cases[] = {
        {"an empty house package", QStringLiteral("/home/UpHouseFile/") + work, {}, "alice_0101.zip",
         QStringLiteral("Pic/file/") + work + QStringLiteral("/alice_0101.zip"), QByteArray(), "Bad Request: the file is empty"},
        {"a house package that is no zip", QStringLiteral("/home/UpHouseFile/") + work, {}, "alice_0101.zip",
         QStringLiteral("Pic/file/") + work + QStringLiteral("/alice_0101.zip"), "<html>not a package</html>",
         "Bad Request: a house package must be a zip archive"},
        {"a house package cut short", QStringLiteral("/home/UpHouseFile/") + work, {}, "alice_0101.zip",
         QStringLiteral("Pic/file/") + work + QStringLiteral("/alice_0101.zip"), stored.left(stored.size() - 30),
         "Bad Request: a house package must be a zip archive"},
        {"an empty house picture", QStringLiteral("/home/UpHousePic"), {{QStringLiteral("id"), work}}, "alice_0101.jpg",
         QStringLiteral("Pic/house/") + work + QStringLiteral("/alice_0101.jpg"), QByteArray(), "Bad Request: the file is empty"},
        {"an empty room picture", QStringLiteral("/home/UpPicList"), {{QStringLiteral("id"), work}}, "room.jpg",
         QStringLiteral("Pic/list/") + work + QStringLiteral("/room.jpg"), QByteArray(), "Bad Request: the file is empty"},
        {"an empty model", QStringLiteral("/home/UpMax"), {{QStringLiteral("id"), work}}, "model.max",
         QStringLiteral("Max/") + work + QStringLiteral("/model.max"), QByteArray(), "Bad Request: the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so damage done by one row can't carry over into the next.
        writeFile(data(QStringLiteral("UploadFiles/") + c.file), stored);
        // Taken after the file above is in place, so that file belongs to the expected state.
        const QSet<QString> before = filesBelow(service.dataFolder());
        const SyncReply r = post(c.path, c.query, true, c.body, c.fileName, "alice", service.sessionOf("alice"));
        EXPECT_EQ(r.status, 400);
        EXPECT_TRUE(r.body.startsWith(c.why)) << r.body.toStdString();
        // Compared inside EXPECT_TRUE, which keeps some 30,000 bytes of binary data out of the
        // message when it fails.
        EXPECT_TRUE(readFile(data(QStringLiteral("UploadFiles/") + c.file)) == stored);
        // Covers the whole data folder, not just UploadFiles, so a half-received file left lying
        // elsewhere is a failure too.
        EXPECT_EQ(filesBelow(service.dataFolder()), before);
    }
    // A raw request with no body at all.
    const auto res = client->Post(("/home/UpHouseFile/" + work.toStdString()).c_str(), uploadHeaders("alice_0101.zip"),
                                  std::string(), "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_TRUE(readFile(data(QStringLiteral("UploadFiles/Pic/file/") + work + QStringLiteral("/alice_0101.zip"))) == stored);
}

TEST_F(ServiceTest, DownloadsServeBytesAndMissingFilesAreNotFound)
{
    // 716,803 bytes, an odd number: whatever even block size is used for sending, the last block
    // is a short one and must arrive as well.
    const QByteArray big = randomBytes(700 * 1024 + 3, 7);
    writeFile(data(QStringLiteral("UploadFiles/Products/file/2011/chair.zip")), big);
    writeFile(data(QStringLiteral("UploadFiles/Pic/file/42/房子_1.zip")), "house");
    writeFile(data(QStringLiteral("UploadFiles/Products/pic/2011/empty.jpg")), QByteArray());

    // An empty file is found, with status 200 and no bytes, and must not be mistaken for a missing
    // one. The path with Chinese characters has to survive the encoding in the address.
    struct Case { QString path; QByteArray body; };
    const Case found[] = {
        {QStringLiteral("UploadFiles/Products/file/2011/chair.zip"), big},
        {QStringLiteral("UploadFiles/Pic/file/42/房子_1.zip"), QByteArray("house")},
        {QStringLiteral("UploadFiles/Products/pic/2011/empty.jpg"), QByteArray()},
    };
    for (const Case& c : found) {
        const SyncReply r = get(c.path);
        EXPECT_EQ(r.error, QNetworkReply::NoError) << c.path.toStdString() << ' ' << r.errorString.toStdString();
        EXPECT_EQ(r.status, 200) << c.path.toStdString();
        EXPECT_TRUE(r.body == c.body) << c.path.toStdString() << ": " << r.body.size() << " bytes";
    }

    // The download window looks for "Not Found" in the error text.
    const SyncReply missing = get(QStringLiteral("UploadFiles/Products/file/2011/none.zip"));
    EXPECT_EQ(missing.status, 404);
    // Qt maps status 404 to this error and puts the server's reason phrase into the error text, so
    // the phrase matters as well as the number.
    EXPECT_EQ(missing.error, QNetworkReply::ContentNotFoundError);
    EXPECT_TRUE(missing.errorString.contains(QStringLiteral("Not Found"))) << missing.errorString.toStdString();
}

TEST_F(ServiceTest, DownloadsNeverLeaveTheFilesFolder)
{
    // Lies beside UploadFiles, not in it. The word SECRET is what the answers are searched for
    // below.
    writeFile(data(QStringLiteral("secret.txt")), "SECRET-OUTSIDE");
    writeFile(data(QStringLiteral("UploadFiles/ok.txt")), "inside");
    // Two ways out that need no ".." in the path: a link to a file outside, and below it a link to
    // the whole data folder, through which "up/secret.txt" would reach the same file.
    ASSERT_EQ(::symlink(QFile::encodeName(data(QStringLiteral("secret.txt"))).constData(),
                        QFile::encodeName(data(QStringLiteral("UploadFiles/link.txt"))).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(service.dataFolder()).constData(),
                        QFile::encodeName(data(QStringLiteral("UploadFiles/up"))).constData()),
              0);

    // A plain download must work first; if nothing were served at all, the 404s below would prove
    // nothing.
    const auto ok = client->Get("/UploadFiles/ok.txt");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->body, "inside");

    // The forms are climbing with "..", plain, percent-encoded or with a backslash; the two links;
    // an encoded absolute path; the folder itself; and files that lie beside it. They reach the
    // service as written here because the client's own encoding is off.
    const char* attacks[] = {
        "/UploadFiles/../secret.txt",
        "/UploadFiles/%2e%2e/secret.txt",
        "/UploadFiles/..%2fsecret.txt",
        "/UploadFiles/Products/../../secret.txt",
        "/UploadFiles/./../secret.txt",
        "/UploadFiles/..\\secret.txt",
        "/UploadFiles//ok.txt/../../secret.txt",
        "/UploadFiles/link.txt",
        "/UploadFiles/up/secret.txt",
        "/UploadFiles/up/users.txt",
        "/UploadFiles/%2fetc%2fpasswd",
        "/UploadFiles/",
        "/users.txt",
        "/service.db",
        "/UploadFiles/../service.db",
    };
    for (const char* path : attacks) {
        const auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        // The same status as for a file that does not exist, so the answer does not tell whether
        // something is there.
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->body.find("SECRET"), std::string::npos) << path;
        // The name would show up if the user data were served.
        EXPECT_EQ(res->body.find("alice"), std::string::npos) << path;
    }
}

TEST_F(ServiceTest, UploadsAreStoredWhereDownloadsFindThem)
{
    const QByteArray package = zipBytes({{QStringLiteral("房子.osm"), randomBytes(300 * 1024, 3)}});
    ASSERT_FALSE(package.isEmpty());
    // Files of a work go into the folders of its id.
    const QString house = service.addWork(QStringLiteral("alice"), QStringLiteral("房子"), QStringLiteral("house"));
    const QString rooms = service.addWork(QStringLiteral("alice"), QStringLiteral("alice_0505"), QStringLiteral("rooms"));
    const QString model = service.addWork(QStringLiteral("alice"), QStringLiteral("alice_0909"), QStringLiteral("model"));
    // An empty id would mean that the work was not added, and the paths built from it below would
    // lose their folder.
    ASSERT_FALSE(house.isEmpty() || rooms.isEmpty() || model.isEmpty());
    struct Case {
        QString path;
        Zel::QueryItems query;
        QByteArray fileName;
        QByteArray body;
        // Relative to the data folder, and used twice: to read the file from the disk and, as it
        // is, as the address of the download.
        QString stored;
    };
    // A house picture without an id goes directly into Pic/house, one with an id into a folder of
    // that id. A room picture does not keep the name it was sent with: "shot.jpg" for the work
    // alice_0505, with its room and colour, is stored as "alice_0505_客厅_白.jpg".
    const Case cases[] = {
        {QStringLiteral("/home/UpHouseFile/") + house, {}, "房子.zip", package, QStringLiteral("UploadFiles/Pic/file/") + house + QStringLiteral("/房子.zip")},
        {QStringLiteral("/home/UpHousePic"), {}, "alice_0611.jpg", "jpeg", QStringLiteral("UploadFiles/Pic/house/alice_0611.jpg")},
        {QStringLiteral("/home/UpHousePic"), {{QStringLiteral("id"), house}}, "房子.jpg", "house jpeg", QStringLiteral("UploadFiles/Pic/house/") + house + QStringLiteral("/房子.jpg")},
        {QStringLiteral("/home/UpPicList"), {{QStringLiteral("id"), rooms}, {QStringLiteral("fangjian"), QStringLiteral("客厅")}, {QStringLiteral("yanse"), QStringLiteral("白")}},
         "shot.jpg", "shot", QStringLiteral("UploadFiles/Pic/list/") + rooms + QStringLiteral("/alice_0505_客厅_白.jpg")},
        {QStringLiteral("/home/UpMax"), {{QStringLiteral("id"), model}}, "model.zip", "max", QStringLiteral("UploadFiles/Max/") + model + QStringLiteral("/model.zip")},
    };
    for (const Case& c : cases) {
        const SyncReply r = post(c.path, c.query, true, c.body, c.fileName, "alice", service.sessionOf("alice"));
        EXPECT_EQ(r.error, QNetworkReply::NoError) << c.stored.toStdString() << ' ' << r.errorString.toStdString();
        // Looks at the disk and then at the download, so a file stored in a wrong place can't pass
        // just because both requests agree on it.
        EXPECT_TRUE(readFile(data(c.stored)) == c.body) << c.stored.toStdString();
        const SyncReply back = get(c.stored);
        EXPECT_TRUE(back.body == c.body) << c.stored.toStdString();
    }

    // The program joins "http://host/" and "/home/..." into a double slash.
    const auto res = client->Post("//home/UpHousePic", uploadHeaders("double.jpg"), "dbl", "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(readFile(data(QStringLiteral("UploadFiles/Pic/house/double.jpg"))), QByteArray("dbl"));
}

TEST_F(ServiceTest, UploadsRefuseNamesThatLeaveTheFolder)
{
    // Everything in the data folder, so a file that landed in a neighbouring folder or was left
    // over from receiving is noticed too.
    const QSet<QString> before = filesBelow(service.dataFolder());
    struct Case { const char* path; const char* fileName; };
    // First bad file names, then bad ids, in the path or in the query. The encoded ones count
    // after decoding: "%2e%2e" is "..". UpMax needs an id, unlike UpHousePic, which is refused
    // here for its file names alone.
    const Case cases[] = {
        {"/home/UpHousePic", "../../evil.txt"},
        {"/home/UpHousePic", ".."},
        {"/home/UpHousePic", "a/b.jpg"},
        {"/home/UpHousePic", "a\\b.jpg"},
        {"/home/UpHousePic", ""},
        {"/home/UpHouseFile/..", "evil.zip"},
        {"/home/UpHouseFile/%2e%2e", "evil.zip"},
        {"/home/UpHouseFile/a%2f..%2f..%2f..", "evil.zip"},
        {"/home/UpHouseFile/", "evil.zip"},
        {"/home/UpMax?id=../..", "evil.zip"},
        {"/home/UpMax", "evil.zip"},
        {"/home/UpPicList?id=..", "evil.jpg"},
    };
    for (const Case& c : cases) {
        // Marker, user and session are all in order, so the 400 can only be about the name or the
        // id.
        const auto res = client->Post(c.path, uploadHeaders(c.fileName), "EVIL", "application/octet-stream");
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 400) << c.path << ' ' << c.fileName;
    }
    EXPECT_EQ(filesBelow(service.dataFolder()), before);
}

// Uploads are the program's, for a user of the service, as the check
// requests are: a local caller without the marker, or naming no known user,
// is refused and leaves no file (even with a valid session of alice's).
TEST_F(ServiceTest, UploadsNeedTheProgramMarkerAndAKnownUser)
{
    struct Case {
        const char* what;
        bool marker;
        QByteArray user;
    };
    // "No user" sends no header, "an empty user" sends one without a value. Letter case counts
    // here as it does at the sign-in.
    const Case refused[] = {
        {"no marker", false, "alice"},
        {"no marker, no user", false, QByteArray()},
        {"no user", true, QByteArray()},
        {"an empty user", true, ""},
        {"a user that does not exist", true, "mallory"},
        {"another letter case", true, "Alice"},
    };
    struct Upload {
        QString path;
        Zel::QueryItems query;
    };
    // The work belongs to the user who uploads successfully at the end of the test, not to alice.
    const QString work = service.addWork(QStringLiteral("a&b #c+d 中"), QStringLiteral("ab_0101"), QStringLiteral("ab"));
    ASSERT_FALSE(work.isEmpty());
    const Upload uploads[] = {
        {QStringLiteral("/home/UpHousePic"), {}},
        {QStringLiteral("/home/UpPicList"), {{QStringLiteral("id"), work}}},
        {QStringLiteral("/home/UpMax"), {{QStringLiteral("id"), work}}},
        {QStringLiteral("/home/UpHouseFile/") + work, {}},
    };
    const QSet<QString> before = filesBelow(service.dataFolder());
    for (const Upload& u : uploads) {
        // Each kind of upload meets each refused case: 4 times 6 requests, none of which may leave
        // a file.
        for (const Case& c : refused) {
            const SyncReply r = post(u.path, u.query, c.marker, "EVIL", "evil.zip", c.user, service.sessionOf("alice"));
            EXPECT_EQ(r.status, 403) << u.path.toStdString() << ": " << c.what;
            EXPECT_TRUE(r.body.startsWith("Forbidden")) << u.path.toStdString() << ": " << c.what;
        }
    }
    EXPECT_EQ(filesBelow(service.dataFolder()), before);

    // The same uploads from the program for a known user land.
    const QByteArray good = zipBytes({{QStringLiteral("good.osm"), "GOOD"}});
    for (const Upload& u : uploads) {
        const SyncReply r = post(u.path, u.query, true, good, "good.zip", QByteArray("a&b #c+d 中"),
                                 service.sessionOf(QStringLiteral("a&b #c+d 中")));
        EXPECT_EQ(r.status, 200) << u.path.toStdString() << ' ' << r.body.toStdString();
    }
    // One new file for each of the four uploads. The same name does not collide, since each kind
    // has its own folder, and a leftover from receiving would make the number larger.
    EXPECT_EQ(filesBelow(service.dataFolder()).size(), before.size() + 4);
}

// A file stored under a work's id needs that work: an id that names no
// work (the next one, one written another way, one that is no number) is
// refused for every kind of upload and stores nothing.
TEST_F(ServiceTest, UploadsUnderAnIdThatNamesNoWorkAreRefused)
{
    const QString work = service.addWork(QStringLiteral("alice"), QStringLiteral("alice_0101"), QStringLiteral("mine"));
    ASSERT_FALSE(work.isEmpty());
    // The work just added is the only one, so the number after its id names nothing yet.
    const QString next = QString::number(work.toLongLong() + 1);
    const QSet<QString> before = filesBelow(service.dataFolder());
    // A leading zero gives the same number but another text: for id 1 it would be "01". It is
    // refused, so a work has one spelling of its id and one folder. The last id is larger than a
    // 32-bit number can hold.
    const QString ids[] = {next, QStringLiteral("0") + work, QStringLiteral("abc"), QStringLiteral("99999999999")};
    for (const QString& id : ids) {
        const std::pair<QString, Zel::QueryItems> uploads[] = {
            {QStringLiteral("/home/UpHouseFile/") + id, {}},
            {QStringLiteral("/home/UpHousePic"), {{QStringLiteral("id"), id}}},
            {QStringLiteral("/home/UpPicList"), {{QStringLiteral("id"), id}, {QStringLiteral("fangjian"), QStringLiteral("客厅")}}},
            {QStringLiteral("/home/UpMax"), {{QStringLiteral("id"), id}}},
        };
        for (const auto& [path, query] : uploads) {
            // The body is no zip archive, yet the house package gets 404 and not 400: the id is
            // looked up before the contents are judged.
            const SyncReply r = post(path, query, true, "EARLY", "alice_0101.zip", "alice", service.sessionOf("alice"));
            EXPECT_EQ(r.status, 404) << path.toStdString() << " id " << id.toStdString();
            EXPECT_TRUE(r.body.startsWith("Not Found: ")) << r.body.toStdString();
        }
    }
    EXPECT_EQ(filesBelow(service.dataFolder()), before);
    // A room picture also has a row in the database, and a refused one must not leave that behind
    // either.
    EXPECT_EQ(service.query(QStringLiteral("SELECT count(*) FROM room_pictures")), QStringList{QStringLiteral("0")});

    // The work's own id takes them.
    const QByteArray mine = zipBytes({{QStringLiteral("alice_0101.osm"), "MINE"}});
    const SyncReply r = post(QStringLiteral("/home/UpHouseFile/") + work, {}, true, mine, "alice_0101.zip", "alice",
                             service.sessionOf("alice"));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(readFile(data(QStringLiteral("UploadFiles/Pic/file/") + work + QStringLiteral("/alice_0101.zip"))), mine);
}

// A sign-in answers as it always did ("true,<code>" or "false") and, only
// when it succeeds, starts a session: a fresh token in the session header.
// A user signed in twice (two copies of the program) keeps both sessions.
TEST_F(ServiceTest, OnlyASuccessfulSignInGivesASessionTokenAndTheAnswerKeepsItsForm)
{
    struct Case {
        const char* user;
        QString password;
        bool marker;
        int status;
        const char* body;
        bool session;
    };
    // The third row repeats the first: the same user signs in a second time and must get a
    // different token. The last row has the right password but no marker, and gets neither an
    // answer nor a session.
    const Case cases[] = {
        {"alice", QStringLiteral("secret1"), true, 200, "true,10", true},
        {"a&b #c+d 中", QStringLiteral("密码 +&#"), true, 200, "true,20", true},
        {"alice", QStringLiteral("secret1"), true, 200, "true,10", true},
        {"alice", QStringLiteral("secret2"), true, 200, "false", false},
        {"nobody", QStringLiteral("secret1"), true, 200, "false", false},
        {"alice", QStringLiteral("secret1"), false, 403, "false", false},
    };
    // 64 lower-case hex digits, which is 32 bytes.
    const QRegularExpression tokenForm(QStringLiteral("^[0-9a-f]{64}$"));
    QSet<QString> tokens;
    QStringList aliceTokens;
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (c.marker)
            headers.emplace("checkuser", Zel::clientMarker().toStdString());
        // The raw client is used because the test needs the headers of the response. The name is
        // percent-encoded here, since that client sends the path as it is.
        const std::string path = "/home/checkuser?username=" + QUrl::toPercentEncoding(QString::fromUtf8(c.user)).toStdString()
            + "&password=" + credentialOf(c.password);
        const auto res = client->Post(path.c_str(), headers, "", "application/octet-stream");
        ASSERT_TRUE(res) << c.user;
        EXPECT_EQ(res->status, c.status) << c.user;
        EXPECT_EQ(res->body, c.body) << c.user;
        // Checked in both directions: a failed sign-in must not carry the header at all, not even
        // an empty one.
        EXPECT_EQ(res->has_header(ZelSession::kHeader), c.session) << c.user << ' ' << c.body;
        if (!c.session)
            continue;
        const QString token = QString::fromStdString(res->get_header_value(ZelSession::kHeader));
        EXPECT_TRUE(tokenForm.match(token).hasMatch()) << token.toStdString();
        EXPECT_TRUE(!tokens.contains(token)) << "a token was given twice";
        tokens.insert(token);
        if (std::string(c.user) == "alice")
            aliceTokens << token;
    }
    // Two of alice's four rows succeed. Both tokens are used after the second sign-in, so the
    // first one must have outlived it.
    ASSERT_EQ(aliceTokens.size(), 2);
    // Both of alice's sessions upload for her.
    for (int i = 0; i < aliceTokens.size(); ++i) {
        // A name for each session, both0.jpg and both1.jpg, so the file from one upload can't
        // stand in for the other.
        const QByteArray name = "both" + QByteArray::number(i) + ".jpg";
        const SyncReply r = post(QStringLiteral("/home/UpHousePic"), {}, true, "mine", name, "alice", aliceTokens[i].toLatin1());
        EXPECT_EQ(r.status, 200) << i << ' ' << r.body.toStdString();
        EXPECT_EQ(readFile(data(QStringLiteral("UploadFiles/Pic/house/") + QString::fromLatin1(name))), QByteArray("mine"));
    }
}

// An upload acts for the user its session belongs to: one that names
// another user, with the program's marker but without that user's session
// (none, the caller's own, a made-up one), is refused and changes nothing
// of the other user's work.
TEST_F(ServiceTest, AnUploadThatNamesAnotherUserIsRefusedWithoutThatUsersSession)
{
    QString error;
    ASSERT_TRUE(service.addUser(QStringLiteral("bob"), QStringLiteral("bob-pw"), 10, &error)) << error.toStdString();
    // The work and its files belong to bob; alice comes in below only through her session.
    const QString id = service.addWork(QStringLiteral("bob"), QStringLiteral("bob_0101"), QStringLiteral("鲍勃的家"));
    ASSERT_FALSE(id.isEmpty());
    struct Upload {
        std::string path;
        const char* fileName;
    };
    const std::string sid = id.toStdString();
    // The second upload gives no id, so no work is named by number; the user's session is needed
    // for it all the same.
    const Upload uploads[] = {
        {"/home/UpHousePic?id=" + sid, "bob_0101.jpg"},
        {"/home/UpHousePic", "bob_0101.jpg"},
        {"/home/UpHouseFile/" + sid, "bob_0101.zip"},
        {"/home/UpPicList?id=" + sid + "&fangjian=%E5%AE%A2%E5%8E%85&yanse=%E7%99%BD", "bob_0101.jpg"},
        {"/home/UpMax?id=" + sid, "model.zip"},
    };
    // Names bob and sends the right marker each time. Just the session and the body change between
    // calls, so they alone decide the outcome. An empty session leaves the header out.
    auto upload = [&](const Upload& u, const std::string& session, const std::string& body) {
        httplib::Headers headers{{"checkuser", Zel::clientMarker().toStdString()}, {"username", "bob"},
                                 {"filename", u.fileName}};
        if (!session.empty())
            headers.emplace(ZelSession::kHeader, session);
        return client->Post(u.path.c_str(), headers, body, "application/octet-stream");
    };
    // Bob's own work, uploaded with his own session.
    const std::string bobs = service.sessionOf(QStringLiteral("bob")).toStdString();
    ASSERT_FALSE(bobs.empty());
    for (const Upload& u : uploads) {
        // The archive contains the path it was sent to, so the five files differ and a mix-up
        // between them would show in the comparison.
        const auto res = upload(u, bobs, zipBytes({{QStringLiteral("bob.osm"), QByteArray::fromStdString("bob's " + u.path)}}).toStdString());
        ASSERT_TRUE(res) << u.path;
        ASSERT_EQ(res->status, 200) << u.path << ' ' << res->body;
    }
    // Maps each file to its contents, since overwriting a file of bob's would not change the list
    // of names.
    auto snapshot = [&] {
        QMap<QString, QByteArray> files;
        for (const QString& file : filesBelow(data(QStringLiteral("UploadFiles"))))
            files.insert(file, readFile(data(QStringLiteral("UploadFiles/") + file)));
        return files;
    };
    // The database's side of the same state: the package and picture of each house with its owner,
    // and the rows of the room pictures.
    auto rows = [&] {
        return service.query(QStringLiteral("SELECT h.id, u.name, h.name, h.package, h.picture FROM houses h JOIN users u ON u.id = h.user_id"))
            + service.query(QStringLiteral("SELECT house_id, room, colour, file, uploaded FROM room_pictures"));
    };
    const QMap<QString, QByteArray> filesBefore = snapshot();
    const QStringList rowsBefore = rows();
    // One file for each of bob's uploads: none replaced another, and the comparison at the end has
    // something to compare.
    ASSERT_EQ(filesBefore.size(), 5);

    struct Session {
        const char* what;
        std::string token;
    };
    // The 64 zeros have the length and the characters of a real token, so a check of the form
    // alone would let them through; the token has to be one that was given out.
    const Session sessions[] = {
        {"no session", std::string()},
        {"alice's own session", service.sessionOf(QStringLiteral("alice")).toStdString()},
        {"a made-up session", std::string(64, '0')},
        {"bob's name as the session", "bob"},
    };
    for (const Upload& u : uploads) {
        for (const Session& s : sessions) {
            const auto res = upload(u, s.token, "EVIL");
            ASSERT_TRUE(res) << u.path << ": " << s.what;
            EXPECT_EQ(res->status, 403) << u.path << ": " << s.what;
            // rfind with position 0 looks at the start of the text only, so this is a test for a
            // prefix.
            EXPECT_EQ(res->body.rfind("Forbidden: ", 0), 0u) << u.path << ": " << s.what << ": " << res->body;
            // The refusal is marked in a header as well, so a caller can recognise it without
            // reading the text.
            EXPECT_EQ(res->get_header_value(ZelSession::kRefusedHeader), "1") << u.path << ": " << s.what;
        }
    }
    EXPECT_EQ(snapshot(), filesBefore);
    EXPECT_EQ(rows(), rowsBefore);
}

// The service keeps only a digest of a session token: the token itself is
// neither in its database nor in its log, even once it was used.
TEST_F(ServiceTest, TheSessionTokenIsNeitherStoredNorLogged)
{
    const QByteArray token = service.signIn(QStringLiteral("alice"), QStringLiteral("secret1"));
    ASSERT_EQ(token.size(), 64) << token.toStdString();
    // The token is used once before the search, so a copy made while handling an upload would be
    // found too, not just one made at the sign-in.
    const SyncReply r = post(QStringLiteral("/home/UpHousePic"), {}, true, "used", "used.jpg", "alice", token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The log comes from another process and may lag behind the reply. Searching it before the
    // request's line has arrived would find no token simply because nothing is there yet.
    ASSERT_TRUE(waitUntil([this] { return service.log().contains("UpHousePic"); }, zeltest::kPatientWaitMs))
        << service.log().toStdString();

    const QByteArray stored = readFile(data(QStringLiteral("service.db"))) + readFile(data(QStringLiteral("service.db-wal")));
    ASSERT_TRUE(stored.contains("alice"));
    EXPECT_FALSE(stored.contains(token));
    // Both sides are upper-cased, so hex digits in either case are found.
    EXPECT_FALSE(stored.toUpper().contains(token.toUpper()));
    // The 32 bytes that the 64 digits stand for, in case the token was stored in binary form.
    EXPECT_FALSE(stored.contains(QByteArray::fromHex(token))) << "the token's bytes";
    // What it keeps is the digest.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(service.query(QStringLiteral("SELECT token_digest FROM sessions")).contains(digest));
    EXPECT_FALSE(service.log().contains(token));
    EXPECT_FALSE(service.log().contains("username"));
}

TEST_F(ServiceTest, ServicePagesOfTheSignInWindow)
{
    // Fetched without marker, user or session: someone who can't sign in yet must be able to open
    // them.
    for (const char* path : {"member/reg", "member/forget"}) {
        const SyncReply r = get(QString::fromLatin1(path));
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_TRUE(r.body.contains("<html")) << path;
    }
}

TEST_F(ServiceTest, LogShowsNoQuery)
{
    const std::string credential = credentialOf(QStringLiteral("secret1"));
    post(QStringLiteral("home/checkuser"), {{QStringLiteral("username"), QStringLiteral("alice")},
                                            {QStringLiteral("password"), QString::fromStdString(credential)}});
    // Waits for the line of this request; the two checks after it say something only once it has
    // been written.
    ASSERT_TRUE(waitUntil([this] { return service.log().contains("checkuser"); }, zeltest::kPatientWaitMs)) << service.log().toStdString();
    EXPECT_FALSE(service.log().contains(QByteArray::fromStdString(credential)));
    // Catches the query in the log even if the credential in it was cut or changed.
    EXPECT_FALSE(service.log().contains("username"));
}

// Uploads still coming in to one service are never taken for leftovers of
// another: a second service on the same data folder does not start, and
// leaves the first one's unfinished upload where it is.
TEST(ServiceProcess, ASecondServiceOnTheSameDataFolderRefusesToStart)
{
    StandInService first;
    QString error;
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    // Plays the part of an upload that the first service is still receiving, in the folder where
    // such files are kept.
    QFile unfinished(first.dataFolder() + QStringLiteral("/incoming/upload-1"));
    ASSERT_TRUE(unfinished.open(QIODevice::WriteOnly));
    unfinished.write("still coming");
    unfinished.close();

    QProcess second;
    second.start(standInProgram(), {QStringLiteral("serve"), QStringLiteral("--data"), first.dataFolder(),
                                    QStringLiteral("--catalogue"), QString()});
    // The second service has to give up by itself. If it began to serve, it would run on and this
    // wait would end in a failure.
    ASSERT_TRUE(second.waitForFinished(10000));
    // Exit code 1 is a start that failed; a command line that can't be used gives 2, as the last
    // test shows.
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("served by another zel-service"));
    EXPECT_TRUE(unfinished.exists());
    EXPECT_TRUE(first.isRunning());

    // Once the first has stopped, the folder is free again.
    first.stop();
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    // The same file that had to survive above is now a leftover, and is cleared away when the
    // service starts with the folder to itself.
    EXPECT_FALSE(unfinished.exists());
}

TEST(ServiceProcess, ReportsItsPortInAFileAndStopsOnTerm)
{
    QTemporaryDir folder;
    const QString portFile = folder.filePath(QStringLiteral("port"));
    QProcess process;
    // The data folder does not exist yet and no port is given: the service has to create the one
    // and pick the other.
    process.start(standInProgram(), {QStringLiteral("serve"), QStringLiteral("--data"), folder.filePath(QStringLiteral("data")),
                                     QStringLiteral("--port-file"), portFile, QStringLiteral("--quiet")});
    ASSERT_TRUE(process.waitForStarted());
    // Also ends when the process has stopped, so a failed start is reported at once and not after
    // the full waiting time.
    ASSERT_TRUE(waitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }));
    const QByteArray line = process.readLine();
    ASSERT_TRUE(line.startsWith("zel-service listening on 127.0.0.1:")) << line.toStdString();
    const int port = line.mid(line.lastIndexOf(':') + 1).trimmed().toInt();
    EXPECT_GT(port, 0);
    // Read right after the line appeared, so the port file must be complete before the service
    // announces itself; whoever waits for the line can rely on the file.
    EXPECT_EQ(readFile(portFile).trimmed().toInt(), port);
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("data/UploadFiles"))).isDir());

    // On Unix this sends SIGTERM.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    // A normal exit with code 0 means that the service handled the signal and ended by itself; a
    // process killed by the signal would be reported as a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(ServiceProcess, RefusesBadCommandLines)
{
    // No command, no data folder, a port above the highest possible 65535, a host that is not the
    // local machine, and an unknown command.
    const QStringList bad[] = {
        {},
        {QStringLiteral("serve")},
        {QStringLiteral("serve"), QStringLiteral("--data"), QStringLiteral("/tmp/x"), QStringLiteral("--port"), QStringLiteral("70000")},
        {QStringLiteral("serve"), QStringLiteral("--data"), QStringLiteral("/tmp/x"), QStringLiteral("--host"), QStringLiteral("0.0.0.0")},
        {QStringLiteral("launch")},
    };
    for (const QStringList& args : bad) {
        QProcess process;
        process.start(standInProgram(), args);
        // A command line that was accepted would start serving and run past this limit.
        ASSERT_TRUE(process.waitForFinished(5000)) << args.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), 2) << args.join(' ').toStdString();
    }
}

/*
 * Runs the service as a child process with its data in a temporary folder, and lets tests reach it
 * over HTTP, through its command-line tool and by reading its SQLite file. A start learns the port
 * from the child's standard output; URLs, sign-ins and added works are built on that port, so they
 * need a successful start first. Users are added by a separate process on the same folder, and
 * their passwords are kept so that a session can be fetched on first use. Scripted servers and
 * synchronous requests work inside the test's own event loop.
 */
#include "StandInService.h"

#include "LoginCredential.h"
#include "OnlineRequest.h"
#include "SessionNames.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <httplib.h>
#include <sqlite3.h>

QString standInProgram()
{
    return QStringLiteral(ZEL_TEST_BIN_DIR "/zel-service");
}

StandInService::StandInService() = default;

// Stopping in the destructor body ends the process while the temporary data folder still exists;
// the members, m_data among them, are destroyed only afterwards.
StandInService::~StandInService()
{
    stop();
}

bool StandInService::restart(QString* error)
{
    if (isRunning())
        return true;
    // Copied first because start overwrites m_port with the port the new process reports, and the
    // comparison below needs the old one.
    const quint16 port = m_port;
    QStringList arguments = m_extraArguments;
    arguments << QStringLiteral("--port") << QString::number(port);
    if (!start(error, arguments))
        return false;
    if (m_port == port)
        return true;
    *error = QStringLiteral("the service came back on port %1, not %2").arg(m_port).arg(port);
    return false;
}

bool StandInService::start(QString* error, const QStringList& extraArguments)
{
    // Only a list without a port is remembered. restart passes the remembered list plus --port, so
    // saving that as well would add another --port pair at each restart.
    if (!extraArguments.contains(QStringLiteral("--port")))
        m_extraArguments = extraArguments;
    QStringList arguments{QStringLiteral("serve"), QStringLiteral("--data"), m_data.path()};
    // Port 0 lets the system pick a free port, so tests running side by side do not collide; the
    // real number is read from the output below.
    if (!extraArguments.contains(QStringLiteral("--port")))
        arguments << QStringLiteral("--port") << QStringLiteral("0");
    // A test's data folder starts without the demo catalogue unless it asks.
    if (!extraArguments.contains(QStringLiteral("--catalogue")))
        arguments << QStringLiteral("--catalogue") << QString();
    m_process.start(standInProgram(), arguments + extraArguments);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("cannot start ") + standInProgram() + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    QByteArray out;
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromLatin1(out));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return m_port != 0;
        }
        // Checked after the read, so the last output of a process that ended early still reaches
        // the error message, and the rest of the ten seconds is not waited out.
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    *error = QStringLiteral("the service did not report its port: ") + QString::fromLocal8Bit(out + log());
    return false;
}

void StandInService::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A process that has not ended five seconds after the polite request is killed. The second
    // wait lets QProcess notice the end, since isRunning and restart go by its state.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList StandInService::query(const QString& sql) const
{
    QStringList rows;
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(m_data.path() + QStringLiteral("/service.db"));
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed on this path too.
        sqlite3_close(db);
        return rows;
    }
    // The service is another process using the same file; a locked database is retried for up to
    // five seconds instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            // A NULL column comes back as a null pointer, which fromUtf8 turns into an empty
            // string, so later columns keep their position in the joined row.
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
            rows.append(columns.join(QLatin1Char('\t')));
        }
    }
    // Also reached when preparing failed: the statement is then null, and finalizing null does
    // nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

bool StandInService::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

bool StandInService::addUser(const QString& name, const QString& password, unsigned kind,
                             QString* error) const
{
    QProcess add;
    add.start(standInProgram(), {QStringLiteral("add-user"), QStringLiteral("--data"), m_data.path(),
                                 QStringLiteral("--user"), name, QStringLiteral("--kind"),
                                 QString::number(kind)});
    // On this path `error` is left untouched, so a caller can see a failure without any text.
    if (!add.waitForStarted(10000))
        return false;
    add.write(password.toUtf8() + '\n');
    // Closing the channel gives the tool an end of input after the password line, so it cannot
    // wait for more.
    add.closeWriteChannel();
    const bool finished = add.waitForFinished(30000);
    if (error)
        *error = QString::fromLocal8Bit(add.readAllStandardError());
    // An exit code means something only after a normal exit; a tool still running after 30 seconds
    // counts as failed.
    const bool added = finished && add.exitStatus() == QProcess::NormalExit && add.exitCode() == 0;
    if (added) {
        m_passwords.insert(name, password);
        // A user added again may have a new password, so the kept session is dropped and sessionOf
        // signs in afresh.
        m_sessions.remove(name);
    }
    return added;
}

QByteArray StandInService::signIn(const QString& user, const QString& password) const
{
    const QUrl url = Zel::serviceUrl(serverUrl(), QStringLiteral("home/checkuser"),
                                     {{QStringLiteral("username"), user},
                                      {QStringLiteral("password"),
                                       QString::fromStdString(Zel::loginCredentialOfUtf8(password.toStdString()))}});
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(Zel::serviceRequest(url, true), QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(zeltest::kPatientWaitMs, &loop, &QEventLoop::quit);
    // A quit sent before exec would be lost, hence the check. The timer above bounds the wait if
    // the service never answers.
    if (!reply->isFinished())
        loop.exec();
    // The body decides too: an answer without a network error that does not begin with "true" is a
    // refused sign-in.
    const bool signedIn = reply->isFinished() && reply->error() == QNetworkReply::NoError
        && reply->readAll().startsWith("true");
    const QByteArray token = signedIn ? reply->rawHeader(ZelSession::kHeader) : QByteArray();
    // After a timeout the request is still under way and is ended here; on a finished reply this
    // has no effect.
    reply->abort();
    delete reply;
    return token;
}

QByteArray StandInService::sessionOf(const QString& user) const
{
    if (m_sessions.contains(user))
        return m_sessions.value(user);
    if (!m_passwords.contains(user))
        return QByteArray();
    const QByteArray token = signIn(user, m_passwords.value(user));
    // Only a real token is kept, so a failed sign-in is tried again at the next call.
    if (!token.isEmpty())
        m_sessions.insert(user, token);
    return token;
}

QString StandInService::addWork(const QString& user, const QString& stem, const QString& name) const
{
    httplib::Client client("127.0.0.1", m_port);
    const httplib::Params form{{"UserName", user.toStdString()}, {"housepic", stem.toStdString() + ".jpg"},
                               {"housename", ""}, {"name", name.toStdString()}, {"kind", "两室一厅"},
                               {"style", "中式"}, {"colour", "白色"}, {"description", "说明"}};
    const httplib::Headers session{{ZelSession::kHeader, sessionOf(user).toStdString()}};
    const auto res = client.Post("/softapp/works_x/AddMywork", session, form);
    // The client does not follow redirects by default, so the form's 303 and its Location header
    // can be read here.
    if (!res || res->status != 303)
        return QString();
    // The page names the work it added by its id.
    const std::string location = res->get_header_value("Location");
    const std::size_t at = location.find("&HousesID=");
    // The marker is 10 characters long. In "/x?a=1&HousesID=42&b=2" it is found at 6, the value
    // starts at 16 and the next '&' is at 18, so the length is 18 - 6 - 10 = 2, giving "42". With
    // no further '&' the length is huge and substr stops at the end of the text.
    if (at != std::string::npos)
        return QString::fromStdString(location.substr(at + 10, location.find('&', at + 10) - at - 10));
    // Without an id in the address, the highest id recorded for this package is taken as the new
    // work; no row gives an empty string.
    return query(QStringLiteral("SELECT id FROM houses WHERE package = '%1.zip' ORDER BY id DESC").arg(stem)).value(0);
}

QString StandInService::serverUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QByteArray StandInService::log()
{
    // Reading empties the process's buffer, so each piece is appended and later calls still return
    // the earlier text.
    m_log += m_process.readAllStandardError();
    return m_log;
}

ScriptedServer::ScriptedServer(QByteArray response, int delayMs, bool keepOpen)
    : m_response(std::move(response))
    , m_delayMs(delayMs)
    , m_keepOpen(keepOpen)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            // Counts a connection that closes before its answer falls due. With a delay of 500 ms
            // and a client leaving after 200, m_dropped rises by one and m_answered stays. An
            // empty response never sets "written", so such a connection counts whenever it closes.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (!socket->property("written").toBool())
                    ++m_dropped;
            });
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                m_requests += request.count("HTTP/1.1\r\n");
                const QByteArray response = answerFor ? answerFor(request.left(request.indexOf("\r\n"))) : m_response;
                // A connection gets one answer at most, even if more data arrives on it; requests
                // arriving later are still counted above, and answerFor is still called for them.
                if (response.isEmpty() || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                // With the socket as context, the timer is dropped if the socket is destroyed
                // first. The response is captured by value because it must outlast this handler.
                QTimer::singleShot(m_delayMs, socket, [socket, this, response] {
                    socket->setProperty("written", true);
                    if (socket->state() != QAbstractSocket::ConnectedState)
                        return;
                    ++m_answered;
                    socket->write(response);
                    if (!m_keepOpen)
                        socket->disconnectFromHost();
                });
            });
        }
    });
    listen(QHostAddress::LocalHost, 0);
}

QString ScriptedServer::serverUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort());
}

quint16 closedPort()
{
    // A port bound but never listened on refuses every connection, and no
    // other program (tests run side by side) can take it while the test
    // program holds it; a port merely closed again could be.
    static const quint16 port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // sin_port is still zero, so bind picks a free port and getsockname writes that number
        // back into `address`. Any failure makes closedPort return 0, for this and later calls, as
        // the result is static.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return quint16(0);
        return quint16(ntohs(address.sin_port));
    }();
    return port;
}

// Sets no time limit of its own: the nested loop runs until the reply finishes. Events go on being
// handled meanwhile, so a ScriptedServer in the same thread can answer. `status` stays 0 when no
// HTTP answer came.
SyncReply syncRequest(const QByteArray& verb, const QNetworkRequest& request, const QByteArray& body)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    SyncReply result;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.errorString = reply->errorString();
    result.body = reply->readAll();
    delete reply;
    return result;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    // Asked once more, so a condition met during the last wait still counts. `done` must therefore
    // bear being called repeatedly.
    return done();
}

ProgramFolderService::ProgramFolderService(QString programFolder) : m_folder(std::move(programFolder)) {}

// Runs before m_service is destroyed, so the file is put back while the service may still be
// running. Without a successful rewrite in start there is nothing to restore.
ProgramFolderService::~ProgramFolderService()
{
    if (!m_pointed)
        return;
    QFile ini(m_folder + QStringLiteral("/serInfo.ini"));
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write(m_savedIni);
}

bool ProgramFolderService::start(QString* error, const QStringList& extraArguments)
{
    // The service goes first because the file needs the port it reports.
    if (!m_service.start(error, extraArguments))
        return false;
    QFile ini(m_folder + QStringLiteral("/serInfo.ini"));
    // Saved only before the first rewrite; on a second start the file holds this object's own
    // text, which would replace the content to be restored.
    if (!m_pointed && ini.open(QIODevice::ReadOnly)) {
        m_savedIni = ini.readAll();
        ini.close();
    }
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("serInfo.ini cannot be written");
        return false;
    }
    // Set as soon as the file has been truncated, since from here on the destructor has to restore
    // it.
    m_pointed = true;
    ini.write("[ServerIP]\nserver=127.0.0.1:" + QByteArray::number(m_service.port()) + "\n");
    return true;
}

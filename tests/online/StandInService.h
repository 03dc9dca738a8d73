// Test helpers: the stand-in service run as its own process on a free
// loopback port with a temporary data folder, small scripted HTTP servers,
// and a synchronous request through Qt's network stack.
#pragma once

#include "PatientWait.h"

#include <QByteArray>
#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

QString standInProgram();

class StandInService {
public:
    StandInService();
    ~StandInService();

    // Starts "zel-service serve" with port 0 (and `extraArguments`) and
    // waits for its port. No demo catalogue is loaded unless the arguments
    // name one ("--catalogue DIR").
    bool start(QString* error, const QStringList& extraArguments = {});
    void stop();
    // Starts the stopped service again on the port and data folder it had
    // (the program keeps its address).
    bool restart(QString* error);
    bool isRunning() const;
    // Runs "zel-service add-user" with the password on its standard input.
    bool addUser(const QString& name, const QString& password, unsigned kind = 10,
                 QString* error = nullptr) const;
    // Signs `user` in as the program does ("/home/checkuser" with the
    // program's marker and the credential of `password`): the session
    // token of the answer's session header, empty when the sign-in failed
    // or gave none. Each call starts a new session.
    QByteArray signIn(const QString& user, const QString& password) const;
    // A session of a user added by addUser, signed in with the password it
    // was added with once and kept for later calls; empty when the user
    // was not added here or the sign-in failed.
    QByteArray sessionOf(const QString& user) const;
    // A work of `user` (package `stem`.zip, picture `stem`.jpg, called
    // `name`) recorded through the service's own add-my-work form with the
    // user's session, always a new work; its id, empty when the form
    // refused it.
    QString addWork(const QString& user, const QString& stem, const QString& name) const;

    quint16 port() const { return m_port; }
    QString serverUrl() const;
    QString dataFolder() const { return m_data.path(); }
    // Rows of a read-only query on the service's database, each row's
    // columns joined by tabs; empty when it cannot be read.
    QStringList query(const QString& sql) const;
    // Everything the service wrote to its standard error so far.
    QByteArray log();
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
    QStringList m_extraArguments;
    // The users addUser added, with their passwords, and their sessions.
    mutable QHash<QString, QString> m_passwords;
    mutable QHash<QString, QByteArray> m_sessions;
};

// The stand-in service that "serInfo.ini" in a program folder names while
// this object lives; the file's earlier content is put back when it goes.
class ProgramFolderService {
public:
    explicit ProgramFolderService(QString programFolder);
    ~ProgramFolderService();
    // Starts the service (see StandInService::start) and points the program
    // folder's serInfo.ini at it; false with `error` set when either fails.
    bool start(QString* error, const QStringList& extraArguments = {});
    StandInService& service() { return m_service; }

private:
    QString m_folder;
    QByteArray m_savedIni;
    bool m_pointed = false;
    StandInService m_service;
};

// A loopback TCP server that counts requests and answers them as told: with
// `response` after `delayMs`, or never when `response` is empty. With
// `keepOpen` the connection stays open after the answer (an answer cut short
// then never ends).
class ScriptedServer : public QTcpServer {
public:
    explicit ScriptedServer(QByteArray response = QByteArray(), int delayMs = 0, bool keepOpen = false);
    QString serverUrl() const;
    int requestCount() const { return m_requests; }
    // Connections the client closed before the answer went out.
    int droppedBeforeAnswer() const { return m_dropped; }
    // Answers written to a connection that was still open.
    int answered() const { return m_answered; }
    // When set, each request is answered with what this gives for its
    // request line ("GET /path HTTP/1.1") in place of `response`.
    std::function<QByteArray(const QByteArray& requestLine)> answerFor;

private:
    QByteArray m_response;
    int m_delayMs;
    bool m_keepOpen;
    int m_requests = 0;
    int m_dropped = 0;
    int m_answered = 0;
};

// A loopback port on which nothing listens.
quint16 closedPort();

struct SyncReply {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QString errorString;
    QByteArray body;
};
// Runs one request to its end (verb "GET" or "POST").
SyncReply syncRequest(const QByteArray& verb, const QNetworkRequest& request,
                      const QByteArray& body = QByteArray());

// Processes events until `done` or `timeoutMs` passes; returns done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = zeltest::kPatientWaitMs);

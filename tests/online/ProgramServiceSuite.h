// A test suite of the signed-in window against the real stand-in service:
// one service for the whole suite, with the suite's users added and then
// started on the program folder, whose serInfo.ini names it while the
// suite runs. Every test of the suite fails at its start, saying why, when
// the service could not be made ready.
#pragma once

#include "ShellServices.h"
#include "StandInService.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct ServiceUser {
    QString name;
    QString password;
    unsigned kind;
};

class ProgramServiceSuite : public ::testing::Test {
protected:
    // Called from the suite's SetUpTestSuite (the application exists):
    // `users` added in turn, then the service started with
    // `extraArguments` (see StandInService::start).
    static void startProgramService(const std::vector<ServiceUser>& users, const QStringList& extraArguments = {})
    {
        s_program = std::make_unique<ProgramFolderService>(QCoreApplication::applicationDirPath());
        s_error.clear();
        for (const ServiceUser& user : users) {
            // The tool's standard error, which a success may leave too.
            QString said;
            if (!s_program->service().addUser(user.name, user.password, user.kind, &said)) {
                s_error = said.isEmpty() ? QStringLiteral("the stand-in service did not add the user %1").arg(user.name)
                                         : said;
                return;
            }
        }
        s_arguments = extraArguments;
        s_program->start(&s_error, extraArguments);
    }

    // Stops the suite's service: its address then refuses every connection,
    // as a server that cannot be reached does.
    static void stopProgramService() { s_program->service().stop(); }
    // Starts the stopped service again on the same port (the window keeps
    // the address it read) with its data and arguments; true when it runs
    // there.
    static bool restartProgramService(QString* error)
    {
        StandInService& service = s_program->service();
        if (service.isRunning())
            return true;
        const quint16 port = service.port();
        return service.start(error, s_arguments + QStringList{QStringLiteral("--port"), QString::number(port)})
            && service.port() == port;
    }
    static void TearDownTestSuite() { s_program.reset(); }

    // The arguments that load the demo catalogue built beside the program.
    static QStringList demoCatalogue()
    {
        return {QStringLiteral("--catalogue"), QCoreApplication::applicationDirPath() + "/service-catalogue"};
    }

    // A suite's own SetUp calls this first and stops on a fatal failure.
    void SetUp() override { ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString(); }

    static StandInService& service() { return s_program->service(); }

    // The program's window (`account`) signed in as `user`, one of the
    // suite's users: the user and the session the service gave, as the
    // login dialog records them. False when the user could not sign in.
    static bool useSessionOf(Zel::ShellServices& account, const QString& user)
    {
        const QByteArray session = service().sessionOf(user);
        account.setUserName(user);
        account.setSessionToken(session);
        return !session.isEmpty();
    }

private:
    inline static std::unique_ptr<ProgramFolderService> s_program;
    inline static QString s_error;
    inline static QStringList s_arguments;
};

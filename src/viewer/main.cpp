// The stand-alone viewer: shows the design exported into its own program
// file and lets the user walk through it.
#include "MessageBoxes.h"
#include "ViewerPackage.h"
#include "ViewerSession.h"

#include "ZelPlatform.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <clocale>
#include <cstdio>
#include <unistd.h>

namespace {

// A termination signal ends the event loop like closing the window does, so
// the private folder with the unpacked design is removed on the way out.
int g_signalPipe[2] = {-1, -1};
bool g_endRequested = false;

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void quitOnTerminationSignals(QObject* owner)
{
    if (::pipe(g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        g_endRequested = true;
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    Velmoor::ViewerOptions options;
    QString why;
    if (!Velmoor::parseViewerOptions(QCoreApplication::arguments(), options, &why)) {
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        return 2;
    }
    const QString program = QString::fromStdString(ZelPlatform::programPath());

    if (!options.unpackTo.isEmpty()) {
        QDir().mkpath(options.unpackTo);
        Velmoor::Unpacked unpacked;
        std::string error;
        if (!Velmoor::unpackProgram(program.toStdString(), QFile::encodeName(options.unpackTo).toStdString(), unpacked,
                                    &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (const std::string& file : unpacked.files)
            std::printf("%s\n", file.c_str());
        return 0;
    }

    quitOnTerminationSignals(&app);
    Velmoor::ViewerSession session;
    if (!session.start(program, options, &why)) {
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        if (options.frameFile.isEmpty())
            showCriticalError(why);
        return 1;
    }
    int result = 0;
    QObject::connect(&session, &Velmoor::ViewerSession::frameWritten, &app, [&result](bool ok) {
        result = ok ? 0 : 1;
        QCoreApplication::quit();
    });
    // A signal that came while the design was being unpacked.
    if (g_endRequested)
        return 0;
    const int exitCode = app.exec();
    return exitCode != 0 ? exitCode : result;
}

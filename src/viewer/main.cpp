// The stand-alone viewer: shows the design exported into its own program
// file and lets the user walk through it.
#include "ViewerPackage.h"
#include "ViewerSession.h"

#include "ZelPlatform.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <clocale>
#include <cstdio>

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

    Velmoor::ViewerSession session;
    if (!session.start(program, options, &why)) {
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        if (options.frameFile.isEmpty())
            QMessageBox::critical(nullptr, QString::fromUtf8("错误"), why);
        return 1;
    }
    int result = 0;
    QObject::connect(&session, &Velmoor::ViewerSession::frameWritten, &app, [&result](bool ok) {
        result = ok ? 0 : 1;
        QCoreApplication::quit();
    });
    const int exitCode = app.exec();
    return exitCode != 0 ? exitCode : result;
}

#include "OgreMainWindow.h"
#include "OgreWidget.h"
#include "ZelLogin.h"

#include <QApplication>
#include <QDir>
#include <QSplashScreen>
#include <QTextCodec>

#include <clocale>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tirnavel"));
    QCoreApplication::setApplicationName(QStringLiteral("ZelEditor"));
    // Every file is addressed relative to the program folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QCoreApplication::addLibraryPath(QStringLiteral("./plugins"));

    auto* window = new Zel::OgreMainWindow;
    g_mainWindow = window;
    // The user's locale for messages and text; numbers stay in the C locale
    // so that files are written and read the same everywhere.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    if (window->login->exec() != QDialog::Accepted) {
        QApplication::closeAllWindows();
        delete window;
        return 0;
    }

    if (!window->init()) {
        window->showMessage(window->ogreWidget ? window->ogreWidget->startError()
                                               : QString::fromUtf8("The 3D view could not start."),
                            0);
        window->closeWindow(false);
        delete window;
        return 1;
    }
    window->resize(1024, 768);
    window->show();
    window->setWindowState(Qt::WindowMaximized);
    const int result = app.exec();
    delete window;
    return result;
}

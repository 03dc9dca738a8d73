#include "ChineseLanguage.h"
#include "OgreMainWindow.h"
#include "OgreWidget.h"
#include "WindowCommandHost.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "ShellResources.h"
#include "ZelLogView.h"
#include "ZelLogin.h"

#include <QApplication>
#include <QDir>
#include <QSplashScreen>
#include <QTextCodec>

#include <clocale>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tirnavel"));
    QCoreApplication::setApplicationName(QStringLiteral("ZelEditor"));
    // Qt's dialogs and the web pages speak Chinese, as the program does.
    const QString notChinese = Zel::speakChinese(app);
    if (!notChinese.isEmpty())
        Zel::logLine(notChinese, Zel::LogWarning);
    // Every file is addressed relative to the program folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QCoreApplication::addLibraryPath(QStringLiteral("./plugins"));

    // The splash picture is ready before the window exists; it shows once
    // the user has signed in.
    Zel::initShellResources();
    auto splash = std::make_unique<QSplashScreen>(QPixmap(QStringLiteral(":/halvorinth.jpg")));

    const auto window = std::make_unique<Zel::OgreMainWindow>();
    // Every scene needs the effects library: without it the program cannot
    // go on, and says so; the loader's own reason goes to the error output.
    if (!window->engine()->getEffectsManager()) {
        const QString why = QString::fromStdString(window->engine()->getLibraryError());
        std::fprintf(stderr, "Tirnavel: %s\n", why.toLocal8Bit().constData());
        showErrorMessage(QString::fromUtf8("无法加载渲染效果库 ZelEffect，程序将退出。请重新安装程序。"));
        return 1;
    }
    // The user's locale for messages and text; numbers stay in the C locale
    // so that files are written and read the same everywhere.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    if (window->login()->exec() != QDialog::Accepted) {
        QApplication::closeAllWindows();
        return 0;
    }

    splash->show();
    QCoreApplication::processEvents();
    if (!window->init()) {
        window->commandHost().showMessage(
            window->view() ? window->view()->startError() : QString::fromUtf8("三维视图无法启动。"), 0);
        window->closeWindow(false);
        return 1;
    }
    window->showStartWindow();
    splash->finish(window.get());
    splash.reset();
    return app.exec();
}

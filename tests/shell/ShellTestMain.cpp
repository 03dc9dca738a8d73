// main of the test programs that share one signed-in main window: the
// window, with its 3D view and the web pages its dialogs opened, is deleted
// while the application still runs, and the application goes before the
// program exits. Left to the exit handlers, the web engine's compositor
// thread still drew while the OpenGL driver was being unloaded, and the
// program crashed after its tests had passed.
#include "ShellWindowFixture.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Listing the tests (at build time, without a display) needs no window.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The window's web pages share OpenGL contexts, as in the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    zeltest::ShellWindow::release();
    return result;
}

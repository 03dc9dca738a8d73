// main of the test programs that share one signed-in main window: the
// window, with its 3D view and the web pages its dialogs opened, is deleted
// while the application still runs, and the application goes before the
// program exits. Left to the exit handlers, the web engine's compositor
// thread still drew while the OpenGL driver was being unloaded, and the
// program crashed after its tests had passed.
#include "ChineseLanguage.h"
#include "ShellWindowFixture.h"
#include "WebTestEnvironment.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (zeltest::asksOnlyForTheList(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    zeltest::prepareWebTestEnvironment();
    QApplication app(argc, argv);
    // As the program does: Qt's dialogs and the web pages speak Chinese.
    const QString notChinese = Zel::speakChinese(app);
    if (!notChinese.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(notChinese));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    zeltest::ShellWindow::release();
    return result;
}

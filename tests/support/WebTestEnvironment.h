// What the test programs that show web pages set up before their
// application exists: QtWebEngine needs a real X display (ctest runs under
// Xvfb), OpenGL contexts shared before the application is made, and, run as
// root, Chromium's sandbox off.
#pragma once

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace zeltest {

// Listing the tests (at build time, without a display) needs no window.
inline bool asksOnlyForTheList(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}

inline void prepareWebTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace zeltest

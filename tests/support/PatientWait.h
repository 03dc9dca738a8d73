// How long a test waits for the window system and for work the event loop
// runs: as long as a loaded machine needs. The suite runs several test
// programs at a time beside other work on the same cores (CI: `taskset -c
// 0,1 ctest -j4`), where a window can take seconds to be shown or
// activated under Xvfb; Qt's own defaults (five seconds, one for a signal
// spy) fail there although nothing is wrong. A wait ends as soon as its
// condition holds, so a passing test is not slowed.
#pragma once

#include <QTest>
#ifdef QT_WIDGETS_LIB
#include <QWidget>
#endif

namespace zeltest {

// The longest a test waits for something that is going to happen.
constexpr int kPatientWaitMs = 60000;

#ifdef QT_WIDGETS_LIB
// The widget's window is shown (exposed) on the display.
inline bool waitExposed(QWidget* widget)
{
    return QTest::qWaitForWindowExposed(widget, kPatientWaitMs);
}

// The widget's window is the active one (it gets the keyboard).
inline bool waitActive(QWidget* widget)
{
    return QTest::qWaitForWindowActive(widget, kPatientWaitMs);
}
#endif

} // namespace zeltest

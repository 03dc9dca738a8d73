// Which keys the browser host takes away from the browser.
#include "BrowserShortcuts.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below: a key press and the answer isBrowserShortcut has to give for it.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool swallowed;
    // Printed when the row fails, since the key and modifier numbers alone would not tell which
    // row it was.
    const char* what;
};

TEST(BrowserShortcuts, HistoryReloadFindPrintAndZoomAreSwallowedTypingAndEditingAreNot)
{
    // Several keys stand here twice, because the modifier decides: Left is swallowed with Alt but
    // not alone, and 0 with Control but not alone. F5 is swallowed both ways, and A neither way. A
    // rule that looked at the key alone, or took every Control combination, would fail some row.
    const KeyCase cases[] = {
        {Qt::Key_Left, Qt::AltModifier, true, "Alt+Left goes back"},
        {Qt::Key_Right, Qt::AltModifier, true, "Alt+Right goes forward"},
        {Qt::Key_Home, Qt::AltModifier, true, "Alt+Home opens the home page"},
        {Qt::Key_F5, Qt::NoModifier, true, "F5 reloads"},
        {Qt::Key_F5, Qt::ControlModifier, true, "Control+F5 reloads"},
        {Qt::Key_R, Qt::ControlModifier, true, "Control+R reloads"},
        {Qt::Key_F, Qt::ControlModifier, true, "Control+F finds"},
        {Qt::Key_P, Qt::ControlModifier, true, "Control+P prints"},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, true, "Control+Shift+N opens a window"},
        {Qt::Key_Plus, Qt::ControlModifier, true, "Control+Plus zooms"},
        {Qt::Key_0, Qt::ControlModifier, true, "Control+0 resets the zoom"},
        {Qt::Key_F7, Qt::NoModifier, true, "F7 turns caret browsing on"},
        {Qt::Key_Back, Qt::NoModifier, true, "the keyboard's back key"},
        {Qt::Key_Left, Qt::NoModifier, false, "arrows move the caret"},
        {Qt::Key_Backspace, Qt::NoModifier, false, "Backspace edits a field"},
        {Qt::Key_A, Qt::NoModifier, false, "letters are typed"},
        {Qt::Key_0, Qt::NoModifier, false, "digits are typed"},
        {Qt::Key_C, Qt::ControlModifier, false, "Control+C copies"},
        {Qt::Key_V, Qt::ControlModifier, false, "Control+V pastes"},
        {Qt::Key_A, Qt::ControlModifier, false, "Control+A selects"},
        {Qt::Key_Return, Qt::NoModifier, false, "Return submits a form"},
        {Qt::Key_Tab, Qt::NoModifier, false, "Tab moves between fields"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const KeyCase& c : cases)
        EXPECT_EQ(Zel::isBrowserShortcut(c.key, c.modifiers), c.swallowed) << c.what;
}

// The left, right and middle buttons have to get through to the page, so the test checks the
// refusals as well as the two matches.
TEST(BrowserShortcuts, OnlyTheBackAndForwardMouseButtonsAreSwallowed)
{
    EXPECT_TRUE(Zel::isBrowserMouseButton(Qt::BackButton));
    EXPECT_TRUE(Zel::isBrowserMouseButton(Qt::ForwardButton));
    EXPECT_FALSE(Zel::isBrowserMouseButton(Qt::LeftButton));
    EXPECT_FALSE(Zel::isBrowserMouseButton(Qt::RightButton));
    EXPECT_FALSE(Zel::isBrowserMouseButton(Qt::MiddleButton));
}

} // namespace

// Panel and button places computed from the screen size, against places
// worked out by hand for 1280 by 1024 and 1920 by 1080.
#include "LayoutExpectations.h"
#include "ShellLayout.h"

#include <gtest/gtest.h>

namespace {

class LayoutFormulaTest : public ::testing::TestWithParam<const zeltest::ExpectedLayout*> {};

TEST_P(LayoutFormulaTest, PanelsButtonsAndWindowsSitWhereTheScreenSizeSays)
{
    const zeltest::ExpectedLayout& e = *GetParam();
    const int W = e.screen.width(), H = e.screen.height();
    for (int i = 0; i < static_cast<int>(Zel::ShellPanel::Count); ++i)
        EXPECT_EQ(Zel::panelPlace(static_cast<Zel::ShellPanel>(i), W, H).geometry, e.panels[i]) << "panel " << i;
    const QVector<Zel::ToolButtonPlace> buttons = Zel::toolButtonPlaces(W, H);
    ASSERT_EQ(buttons.size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(buttons[i].id, i < 15 ? i + 1 : 17);
        EXPECT_EQ(buttons[i].geometry, e.buttons[i]) << "button " << buttons[i].id;
        EXPECT_EQ(buttons[i].pictureNumber, i < 15 ? i + 2 : 0);
        EXPECT_EQ(buttons[i].edge, i < 10 || i == 15 ? 0 : i < 13 ? 2 : 1);
    }
    EXPECT_EQ(Zel::statsPanelGeometry(W, H), e.stats);
    EXPECT_EQ(Zel::downloadWindowGeometry(W, H), e.download);
    EXPECT_EQ(Zel::uploadWindowGeometry(W, H), e.upload);
    EXPECT_EQ(Zel::statusMessageGeometry(W, H), e.statusMessage);
}

// A download or upload under way never covers a button (the
// customer-service button at the bottom right was hidden under them).
TEST_P(LayoutFormulaTest, TheTransferWindowsCoverNoButton)
{
    const zeltest::ExpectedLayout& e = *GetParam();
    const int W = e.screen.width(), H = e.screen.height();
    for (const QRect& window : {Zel::downloadWindowGeometry(W, H), Zel::uploadWindowGeometry(W, H)}) {
        EXPECT_TRUE(QRect(QPoint(0, 0), e.screen).contains(window));
        for (const Zel::ToolButtonPlace& button : Zel::toolButtonPlaces(W, H))
            EXPECT_FALSE(window.intersects(button.geometry)) << "button " << button.id;
    }
}

// The status bar's messages are written where nothing stands over them: not
// under the frame-stats panel, not under a button, on the screen.
TEST_P(LayoutFormulaTest, StatusMessagesAreWrittenClearOfThePanelAndTheButtons)
{
    const zeltest::ExpectedLayout& e = *GetParam();
    const int W = e.screen.width(), H = e.screen.height();
    const QRect strip = Zel::statusMessageGeometry(W, H);
    EXPECT_TRUE(QRect(QPoint(0, 0), e.screen).contains(strip));
    EXPECT_EQ(strip.bottom(), H - 1) << "the strip is not at the bottom of the screen, where the status bar is";
    EXPECT_FALSE(strip.intersects(Zel::statsPanelGeometry(W, H)));
    for (const Zel::ToolButtonPlace& button : Zel::toolButtonPlaces(W, H))
        EXPECT_FALSE(strip.intersects(button.geometry)) << "button " << button.id;
    // Room for a line of a twelve-pixel font, and for a file path.
    EXPECT_GE(strip.height(), 16);
    EXPECT_GE(strip.width(), W * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutFormulaTest,
                         ::testing::Values(&zeltest::expectedLayout1280(), &zeltest::expectedLayout1920()));

TEST(LayoutFormulaTitles, PanelsWithATitleGetIt)
{
    const char* titles[] = {nullptr,    nullptr,    "灯光管理", "产品属性", nullptr,  "产品列表", "配色方案",
                            "户型列表", "网络产品列表", "保存户型", nullptr,  nullptr,  nullptr,  "日志信息"};
    for (int i = 0; i < 14; ++i) {
        const char* title = Zel::panelPlace(static_cast<Zel::ShellPanel>(i), 1280, 1024).title;
        EXPECT_EQ(QString::fromUtf8(title), QString::fromUtf8(titles[i])) << i;
    }
}

} // namespace

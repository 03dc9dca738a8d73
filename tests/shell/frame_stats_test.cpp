// The frame statistics at the bottom of the signed-in window: the triangle
// count beside the frame rate, each label wide enough for its text and both
// inside their panel (the texts themselves: edit_commands_test).
#include "ShellWindowFixture.h"

#include <QLabel>

TEST(FrameStats, FiguresAreSeparateAndWhole)
{
    zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
    ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    Zel::OgreMainWindow* w = shell.window();
    QLabel* fps = w->frameStats()->fpsLabel();
    QLabel* triangles = w->frameStats()->trianglesLabel();
    ASSERT_TRUE(fps && triangles);
    const struct {
        float rate;
        int count;
        const char* fpsText;
    } rows[] = {
        {20.5177f, 48123, "FPS : 20.5"},
        {143.96f, 0, "FPS : 144.0"},
        {7.0f, 912345, "FPS : 7.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fpsText);
        w->frameStats()->showStats(row.rate, row.count);
        ASSERT_EQ(fps->text(), QLatin1String(row.fpsText));
        // Nothing of either text is cut, and the two do not run together.
        EXPECT_GE(fps->width(), fps->sizeHint().width());
        EXPECT_GE(triangles->width(), triangles->sizeHint().width());
        EXPECT_GE(triangles->x(), fps->geometry().right() + 8);
        EXPECT_LE(triangles->geometry().right(), fps->parentWidget()->width());
    }
}

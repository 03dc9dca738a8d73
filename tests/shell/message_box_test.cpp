// The question box: its buttons by kind and the answer each button gives;
// the information and error boxes: titles and buttons.
#include "AnswerBox.h"
#include "MessageBoxes.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

using zeltest::answerBox;
using zeltest::Seen;

struct QuestionCase {
    int kind;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    int result;
};

TEST(MessageBoxTest, QuestionBoxButtonsAndAnswersByKind)
{
    zeltest::guiApp();
    const QuestionCase cases[] = {
        {0, QMessageBox::Ok, QMessageBox::Ok, 0},
        {3, QMessageBox::Ok, QMessageBox::Ok, 0},
        {-7, QMessageBox::Ok, QMessageBox::Ok, 0},
        {1, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, 0},
        {1, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, 1},
        {2, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, 0},
        {2, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, 1},
        {2, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, 2},
        // Closed without a button.
        {2, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton, 2},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " press " << c.press);
        int result = -1;
        const Seen seen = answerBox([&] { result = showQuestion(QStringLiteral("确定要退出当前场景么?"), c.kind); },
                                    c.press);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("Quorvane(Beta1.0)"));
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(result, c.result);
    }
}

TEST(MessageBoxTest, InformationAndErrorBoxes)
{
    zeltest::guiApp();
    Seen info = answerBox([] { showInfoMessage(QString()); }, QMessageBox::Ok);
    ASSERT_TRUE(info.found);
    EXPECT_EQ(info.title, QStringLiteral("信息"));
    EXPECT_EQ(info.buttons, QMessageBox::Ok);
    EXPECT_TRUE(info.onTop);
    Seen error = answerBox([] { showErrorMessage(QStringLiteral("上传错误！")); }, QMessageBox::Ok);
    ASSERT_TRUE(error.found);
    EXPECT_EQ(error.title, QStringLiteral("错误"));
    EXPECT_EQ(error.buttons, QMessageBox::Ok);
    EXPECT_FALSE(error.onTop);
}

} // namespace

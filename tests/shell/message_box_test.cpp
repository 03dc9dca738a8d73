// The question box: its buttons by kind and the answer each button gives;
// the information and error boxes: titles and buttons; the boxes in Qt's
// own look: title, icon, buttons, parent and answer; the save question's
// three buttons, its default and Escape.
#include "AnswerBox.h"
#include "MessageBoxes.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

using zeltest::answerBox;
using zeltest::Seen;

// Raises the program's message boxes and checks what each one shows and what the call that raised
// it returns. In most tests answerBox takes a callable that raises a box and the button to press,
// and hands back a Seen record; the test first asserts that a box was found, then compares its
// fields and the returned answer. The save question goes through askSave instead, which copies the
// box's state inside zeltest::onBox and then runs an action such as those built by press and key.
// Each test calls zeltest::guiApp() before it creates a widget or raises a box.
struct QuestionCase {
    // 1 asks Yes or No and 2 adds Cancel; the other values tried give a lone OK.
    int kind;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    // Yes and OK give 0, No gives 1, Cancel gives 2.
    int result;
};

TEST(MessageBoxTest, QuestionBoxButtonsAndAnswersByKind)
{
    zeltest::guiApp();
    // 0 and -7 lie below the two question kinds and 3 above them, so the fall back to a lone OK is
    // checked on both sides.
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
        // No row expects -1, so a call that never stored its answer fails the comparison.
        int result = -1;
        const Seen seen = answerBox([&] { result = showQuestion(QStringLiteral("确定要退出当前场景么?"), c.kind); },
                                    c.press);
        // A failed ASSERT leaves the whole test, so the remaining rows are not run either.
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("Quorvane(Beta1.0)"));
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(result, c.result);
    }
}

TEST(MessageBoxTest, InformationAndErrorBoxes)
{
    zeltest::guiApp();
    // The text is empty here, yet the title and the OK button must still appear.
    Seen info = answerBox([] { showInfoMessage(QString()); }, QMessageBox::Ok);
    ASSERT_TRUE(info.found);
    EXPECT_EQ(info.title, QStringLiteral("信息"));
    EXPECT_EQ(info.buttons, QMessageBox::Ok);
    EXPECT_TRUE(info.onTop);
    Seen error = answerBox([] { showErrorMessage(QStringLiteral("上传错误！")); }, QMessageBox::Ok);
    ASSERT_TRUE(error.found);
    EXPECT_EQ(error.title, QStringLiteral("错误"));
    EXPECT_EQ(error.buttons, QMessageBox::Ok);
    // The two boxes differ here: the information box stays on top, the error box does not.
    EXPECT_FALSE(error.onTop);
}

TEST(MessageBoxTest, BoxesInQtsOwnLookKeepTheirTitleIconAndButtons)
{
    zeltest::guiApp();
    // Never shown; it only gives the box a parent whose address can be compared.
    QWidget owner;
    const Seen info = answerBox([&] { showTitledInfo(QStringLiteral("提示"), QStringLiteral("请选择查询条件"), &owner); },
                                QMessageBox::Ok);
    ASSERT_TRUE(info.found);
    EXPECT_EQ(info.title, QStringLiteral("提示"));
    EXPECT_EQ(info.text, QStringLiteral("请选择查询条件"));
    EXPECT_EQ(info.buttons, QMessageBox::Ok);
    EXPECT_EQ(info.icon, QMessageBox::Information);
    EXPECT_EQ(info.parent, &owner);
    EXPECT_FALSE(info.onTop);

    // Called without a parent argument, the box must report no parent.
    const Seen alone = answerBox([] { showTitledInfo(QStringLiteral("下载"), QStringLiteral("下载失败")); },
                                 QMessageBox::Ok);
    ASSERT_TRUE(alone.found);
    EXPECT_EQ(alone.title, QStringLiteral("下载"));
    EXPECT_EQ(alone.parent, nullptr);

    const Seen error = answerBox([] { showCriticalError(QStringLiteral("打不开")); }, QMessageBox::Ok);
    ASSERT_TRUE(error.found);
    EXPECT_EQ(error.title, QStringLiteral("错误"));
    EXPECT_EQ(error.text, QStringLiteral("打不开"));
    EXPECT_EQ(error.buttons, QMessageBox::Ok);
    EXPECT_EQ(error.icon, QMessageBox::Critical);
}

TEST(MessageBoxTest, YesNoQuestionAnswersTrueOnlyForYes)
{
    zeltest::guiApp();
    const std::pair<QMessageBox::StandardButton, bool> cases[] = {
        {QMessageBox::Yes, true}, {QMessageBox::No, false}, {QMessageBox::NoButton, false}};
    for (const auto& [press, want] : cases) {
        SCOPED_TRACE(::testing::Message() << "press " << press);
        // Starts as the opposite of the wanted answer, so an unset result fails: for Yes it begins
        // false and must become true.
        bool result = !want;
        const Seen seen = answerBox([&] { result = askYesNo(QStringLiteral("下载"), QStringLiteral("要转到 x 下载吗？")); },
                                    press);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("下载"));
        EXPECT_EQ(seen.text, QStringLiteral("要转到 x 下载吗？"));
        EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.parent, nullptr);
        EXPECT_EQ(result, want);
    }
}

// What the save question showed, and its answer.
struct SaveQuestionSeen {
    bool found = false;
    QString title;
    QString text;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    // Outside the answers 0 to 2, so it shows that the question never returned.
    int answer = -1;
};

// Asks the save question over parent and, once it is up, does `act` to it.
SaveQuestionSeen askSave(QWidget* parent, const std::function<void(QMessageBox*)>& act)
{
    SaveQuestionSeen seen;
    // The answer is stored only when the question returns, after the second callable has filled
    // the other fields and acted on the box.
    zeltest::onBox([&] { seen.answer = askSaveDiscardCancel(parent, QStringLiteral("当前场景未保存！需要保存吗？")); },
                   [&](QMessageBox* box) {
                       seen.found = true;
                       seen.title = box->windowTitle();
                       seen.text = box->text();
                       for (QAbstractButton* b : box->buttons())
                           seen.buttons << b->text();
                       // Sorted so that the comparison checks which buttons exist, not their
                       // order.
                       seen.buttons.sort();
                       // Without a default button the text stays empty, and the test fails on the
                       // comparison instead of following a null pointer.
                       seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
                       seen.icon = box->icon();
                       seen.parent = box->parentWidget();
                       // Must come last: the action closes the box, so its state has to be read
                       // before.
                       act(box);
                   });
    return seen;
}

std::function<void(QMessageBox*)> press(const QString& text)
{
    // Captures the text by value, because the callable runs after the argument passed to press is
    // gone.
    return [text](QMessageBox* box) {
        // Compares whole texts, since 保存 is also part of 不保存; if nothing matches, nothing is
        // clicked.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text)
                b->click();
    };
}

std::function<void(QMessageBox*)> key(Qt::Key k)
{
    // The key goes to the box and not to one button, so the box itself must find its default or
    // its Escape answer.
    return [k](QMessageBox* box) { QTest::keyClick(box, k); };
}

TEST(MessageBoxTest, SaveQuestionOffersSaveDiscardAndCancel)
{
    zeltest::guiApp();
    QWidget owner;
    struct Case {
        const char* what;
        std::function<void(QMessageBox*)> act;
        int answer;
    };
    // Return must give 0 like 保存, while Escape and reject() must both give 2 like 取消, so leaving
    // the box never counts as discarding.
    const Case cases[] = {
        {"保存", press(QStringLiteral("保存")), 0},
        {"不保存", press(QStringLiteral("不保存")), 1},
        {"取消", press(QStringLiteral("取消")), 2},
        {"Return takes the default", key(Qt::Key_Return), 0},
        {"Escape cancels", key(Qt::Key_Escape), 2},
        {"closed", [](QMessageBox* box) { box->reject(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SaveQuestionSeen seen = askSave(&owner, c.act);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("Quorvane(Beta1.0)"));
        EXPECT_EQ(seen.text, QStringLiteral("当前场景未保存！需要保存吗？"));
        QStringList expected{QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")};
        // Sorted the same way as askSave sorts the texts it saw, otherwise equal sets could
        // compare as different.
        expected.sort();
        EXPECT_EQ(seen.buttons, expected);
        EXPECT_EQ(seen.defaultButton, QStringLiteral("保存"));
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.parent, &owner);
        EXPECT_EQ(seen.answer, c.answer);
    }
}

} // namespace

// Floating tool buttons: sliding towards the middle of the screen on hover,
// pictures by pointer state, the command of each id, and what every release
// does besides.
#include "QImageButtonP.h"
#include "ShellResources.h"
#include "ViewTestSupport.h"
#include "PatientWait.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTest>

#include <memory>

namespace {

// Stands in for the window behind a button and only records: command ids in the order they arrive,
// the other calls as counts. The fixture holds one by value and gtest builds a new fixture for
// each test, so the counts start at zero every time.
struct FakeHost : Zel::ToolButtonHost {
    void runToolButtonCommand(Zel::ToolButton::Id id) override { commands << id; }
    // Only Undo gets its text from here, and undoTip stays empty in these tests, so a tooltip seen
    // on a button is the button's own fixed text.
    QString currentToolTip(Zel::ToolButton::Id id) const override
    {
        return id == Zel::ToolButton::Undo ? undoTip : QString();
    }
    void restoreViewEditingState() override { ++restores; }
    void activateView() override { ++activations; }
    void endMaterialCopy() override { ++copyEnds; }
    QList<int> commands;
    QString undoTip;
    int restores = 0;
    int activations = 0;
    int copyEnds = 0;
};

// The parent widget is a member, built before SetUp runs, and Qt needs the application to exist
// before any widget. SetUp would be too late for that, so it has to come from a base class, which
// is built before the members.
class ImageButtonTest : public zeltest::WithGuiApp, public ::testing::Test {
protected:
    void SetUp() override
    {
        zeltest::guiApp();
        Zel::initShellResources();
        parent.resize(800, 600);
    }

    // Pictures are numbered one above the id: id 3 loads 4-1, 4-2 and 4-3, shown as pictures 0, 1
    // and 2. The button is a child of parent but owned by the returned pointer; it must be gone
    // before the fixture is, or parent would delete it as well.
    std::unique_ptr<Zel::QImageButtonP> make(int id, int edge, QPoint at = QPoint(200, 300))
    {
        const QString n = QString::number(id + 1);
        auto button = std::make_unique<Zel::QImageButtonP>(QStringLiteral(":/button/%1-1.png").arg(n),
                                                           QStringLiteral(":/button/%1-2.png").arg(n),
                                                           QStringLiteral(":/button/%1-3.png").arg(n), &parent);
        button->setHost(&host);
        button->setUp(QRect(at, QSize(48, 48)), edge, Zel::ToolButton::Id(id));
        button->show();
        return button;
    }

    // Delivers the event directly and returns once it is handled, so pictures and host counts can
    // be checked on the next line without running the event loop.
    static void send(QWidget* w, QEvent::Type type, Qt::MouseButton b = Qt::LeftButton)
    {
        if (type == QEvent::Enter || type == QEvent::Leave) {
            QEvent e(type);
            QCoreApplication::sendEvent(w, &e);
            return;
        }
        // As in real Qt events, a press lists its button among those held down, while a release no
        // longer does.
        QMouseEvent e(type, QPointF(24, 24), w->mapToGlobal(QPoint(24, 24)), b,
                      type == QEvent::MouseButtonPress ? b : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    QWidget parent;
    FakeHost host;
};

struct SlideCase {
    int id;
    int edge;
    // Screen y grows downwards, so a button at the bottom edge slides by (0, -5): from (200, 300)
    // to (200, 295).
    QPoint hovered; // relative to home
};

TEST_F(ImageButtonTest, HoverSlidesFivePixelsTowardsTheMiddleAndBack)
{
    const SlideCase cases[] = {
        {1, Zel::QImageButtonP::Bottom, QPoint(0, -5)},
        {11, Zel::QImageButtonP::Right, QPoint(-5, 0)},
        {14, Zel::QImageButtonP::Left, QPoint(5, 0)},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.id);
        auto button = make(c.id, c.edge);
        const QPoint home(200, 300);
        EXPECT_EQ(button->geometry().topLeft(), home);
        EXPECT_EQ(button->size(), QSize(48, 48));
        EXPECT_DOUBLE_EQ(button->windowOpacity(), 0.8);
        send(button.get(), QEvent::Enter);
        EXPECT_EQ(button->shownPicture(), 1);
        // The picture changes while the event is handled, but the slide is an animation and moves
        // only while the event loop runs, hence the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->geometry().topLeft() == home + c.hovered; }, zeltest::kPatientWaitMs));
        EXPECT_EQ(button->geometry().topLeft(), home + c.hovered);
        send(button.get(), QEvent::Leave);
        EXPECT_EQ(button->shownPicture(), 0);
        // Back to exactly the starting place: an offset left over here would add up with every
        // hover.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->geometry().topLeft() == home; }, zeltest::kPatientWaitMs));
        EXPECT_EQ(button->geometry().topLeft(), home);
    }
}

TEST_F(ImageButtonTest, EveryIdHasItsTooltip)
{
    const char* tips[] = {"保存场景", "另存场景", "保存配色", "撤销动作", "恢复动作", "选择",
                          "移动",     "旋转",     "吸取材质", "全屏切换", "镜头切换", "户型列表",
                          "物品清单", "产品库",   "配色方案", "",         "联系客服"};
    // Ids count from 1 and the table from 0, so id 4 reads tips[3]. Id 16 has an empty entry: it
    // has no tooltip, just like ids past the table.
    for (int id = 1; id <= 17; ++id)
        EXPECT_EQ(Zel::QImageButtonP::toolTipFor(id), QString::fromUtf8(tips[id - 1])) << id;
    EXPECT_TRUE(Zel::QImageButtonP::toolTipFor(18).isEmpty());
    auto button = make(4, Zel::QImageButtonP::Bottom);
    EXPECT_EQ(button->toolTip(), QStringLiteral("撤销动作"));
}

TEST_F(ImageButtonTest, ALeftClickRunsTheCommandOfTheIdAndEndsTheCopyMode)
{
    auto button = make(3, Zel::QImageButtonP::Bottom);
    send(button.get(), QEvent::MouseButtonPress);
    EXPECT_EQ(button->shownPicture(), 2);
    // Checked before the release is sent, so the editing state must be restored by the press
    // itself.
    EXPECT_EQ(host.restores, 1);
    send(button.get(), QEvent::MouseButtonRelease);
    // After the release the button shows its hover picture, 1, not the resting picture 0, although
    // no Enter was sent.
    EXPECT_EQ(button->shownPicture(), 1);
    EXPECT_EQ(host.commands, QList<int>{3});
    EXPECT_EQ(host.activations, 1);
    EXPECT_EQ(host.copyEnds, 1);
}

TEST_F(ImageButtonTest, ARightClickRunsNoCommandButStillActivatesTheView)
{
    auto button = make(5, Zel::QImageButtonP::Bottom);
    send(button.get(), QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(button->shownPicture(), 0);
    send(button.get(), QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_TRUE(host.commands.isEmpty());
    EXPECT_EQ(host.activations, 1);
    EXPECT_EQ(host.copyEnds, 1);
}

TEST_F(ImageButtonTest, TheMaterialPickKeepsItsCopyMode)
{
    // Id 9 runs its command like the others, but its release must not call endMaterialCopy, which
    // the release of id 3 does once.
    auto button = make(9, Zel::QImageButtonP::Bottom);
    send(button.get(), QEvent::MouseButtonPress);
    send(button.get(), QEvent::MouseButtonRelease);
    EXPECT_EQ(host.commands, QList<int>{9});
    EXPECT_EQ(host.copyEnds, 0);
    EXPECT_EQ(host.activations, 1);
}

TEST_F(ImageButtonTest, TheStatsPanelAndTheServiceButtonNeitherSlideNorChangePicture)
{
    // All three states use the same file, so only the picture index can show whether the state
    // changed.
    auto stats = std::make_unique<Zel::QImageButtonP>(QStringLiteral(":/button/fps.png"),
                                                      QStringLiteral(":/button/fps.png"),
                                                      QStringLiteral(":/button/fps.png"), &parent);
    stats->setHost(&host);
    stats->setUp(QRect(5, 575, 200, 20), Zel::QImageButtonP::Bottom, Zel::ToolButton::StatsPanel);
    stats->show();
    EXPECT_EQ(stats->size(), QSize(200, 20));
    auto service = std::make_unique<Zel::QImageButtonP>(QStringLiteral(":/kefu.png"), QStringLiteral(":/kefu.png"),
                                                        QStringLiteral(":/kefu.png"), &parent);
    service->setHost(&host);
    service->setUp(QRect(620, 530, 48, 48), Zel::QImageButtonP::Bottom, Zel::ToolButton::CustomerService);
    service->show();
    for (Zel::QImageButtonP* b : {stats.get(), service.get()}) {
        const QPoint home = b->geometry().topLeft();
        send(b, QEvent::Enter);
        send(b, QEvent::MouseButtonPress);
        EXPECT_EQ(b->shownPicture(), 0);
        // No slide was started.
        auto* slide = b->findChild<QPropertyAnimation*>();
        // The animation is looked up by type among the button's children, so it must stay parented
        // to the button even where it is never started.
        ASSERT_NE(slide, nullptr);
        // A started animation would already count as running here, so no wait is needed to show
        // that none began.
        EXPECT_EQ(slide->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(b->geometry().topLeft(), home);
        send(b, QEvent::MouseButtonRelease);
    }
    // The panel runs nothing; the service button runs its command.
    EXPECT_EQ(host.commands, QList<int>{17});
    // Both buttons share one host, so the counts are sums: one press and one release each make two
    // restores and two activations, while the single command comes from the service button.
    EXPECT_EQ(host.activations, 2);
    EXPECT_EQ(host.restores, 2);
}

} // namespace

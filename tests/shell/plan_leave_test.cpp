// Leaving the plan editor in the signed-in window, as a user does it: 动手设计
// chosen again goes back to the 3D view; a scene closed (Ctrl+F4), opened
// (Ctrl+O) or imported (文件 → 导入场景) over the plan shows that scene's 3D
// view, and the plan drawn for the house before is gone. A house-plan
// picture that cannot be read is named to the user and changes nothing.
#include "AnswerBox.h"
#include "PictureCompare.h"
#include "PlanSceneDriver.h"
#include "ShellWindowFixture.h"
#include "ViewGallery.h"

#include "DiagramScene.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "PlanToolbox.h"
#include "RecentFiles.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ZelZipArchive.h"
#include "PatientWait.h"

#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsView>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBox>

namespace {

// The editor's own settings (the open dialog's folders), kept out of the
// user's home for these tests.
QTemporaryDir& settingsFolder()
{
    static QTemporaryDir folder;
    return folder;
}

class PlanLeaveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(settingsFolder().isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder().path());
    }

    void SetUp() override
    {
        w = zeltest::signedInWindow();
        ASSERT_NE(w, nullptr);
        plan = w->planScene();
        ASSERT_NE(plan, nullptr);
        demo = QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House/DemoHouse/DemoHouse.osm");
        ASSERT_TRUE(QFileInfo(demo).isFile()) << "the demo library is missing";
        w->sceneFiles()->openFileDialog = [this](QWidget*, const QString&, const QString&, const QString& filter,
                                                 QString* selected) {
            if (selected)
                *selected = filter;
            return std::exchange(chosen, QString());
        };
    }

    void TearDown() override
    {
        if (!w)
            return;
        w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;
        if (w->session() && w->session()->isLoading())
            zeltest::waitForSceneLoaded(*w->session(), w->view());
    }

    QAction* action(const char* member) const { return w->action(QString::fromLatin1(member)); }
    bool planOnScreen() const { return w->ui().planView->isVisible(); }

    int planItems() const
    {
        int count = 0;
        for (QGraphicsItem* item : plan->items())
            count += item->type() == Zel::DiagramItems::Type;
        return count;
    }

    // 动手设计 from the menu, onto the plan.
    void enterPlan()
    {
        ASSERT_FALSE(planOnScreen());
        action("manualDesignAction")->trigger();
        ASSERT_TRUE(planOnScreen());
        ASSERT_TRUE(w->ui().planToolbox->isVisible());
        EXPECT_TRUE(action("manualDesignAction")->isChecked()) << "动手设计 does not show that the plan is up";
        EXPECT_TRUE(action("generateHouseAction")->isEnabled());
    }

    // The 3D view fills the window again: no plan, no toolbox, the floating
    // tool buttons back, 动手设计 unchecked, the view at its full height.
    void expectThe3DView(const char* after)
    {
        SCOPED_TRACE(after);
        EXPECT_FALSE(planOnScreen());
        EXPECT_FALSE(w->ui().planToolbox->isVisible());
        EXPECT_FALSE(action("manualDesignAction")->isChecked());
        EXPECT_FALSE(action("generateHouseAction")->isEnabled()) << "generating is offered without the plan";
        for (auto* button : w->ui().toolButtons)
            EXPECT_TRUE(button->isVisible()) << "a floating tool button stays hidden";
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->view()->height() >= w->ui().centralArea->height() - 2; }, zeltest::kPatientWaitMs))
            << "the 3D view is " << w->view()->height() << " of " << w->ui().centralArea->height() << " high";
        EXPECT_FALSE(w->view()->visibleRegion().isEmpty()) << "the 3D view is not on screen";
    }

    Zel::OgreMainWindow* w = nullptr;
    Zel::DiagramScene* plan = nullptr;
    QString demo;
    QString chosen; // the open dialog's next answer
};

} // namespace

// 动手设计 chosen again over the plan goes back to the 3D view without
// building anything; the drawing waits for the next time.
TEST_F(PlanLeaveTest, ManualDesignAgainGoesBackToThe3DViewKeepingTheDrawing)
{
    ASSERT_TRUE(w->session()->close());
    Ogre::SceneManager* sm = w->engine()->getOgreSceneManager();
    ASSERT_NO_FATAL_FAILURE(enterPlan());
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
    ASSERT_NE(room, nullptr);
    const std::string walls = room->getName().toStdString() + "_0";

    action("manualDesignAction")->trigger();
    expectThe3DView("动手设计 again");
    EXPECT_FALSE(sm->hasEntity(walls)) << "a house was built";
    EXPECT_TRUE(plan->items().contains(room));
    EXPECT_EQ(plan->records().size(), 1u);

    ASSERT_NO_FATAL_FAILURE(enterPlan());
    EXPECT_TRUE(plan->items().contains(room)) << "the drawing was lost on the way";

    zeltest::answerBox([&] { plan->deleteAllItems(); }, QMessageBox::Yes);
    action("manualDesignAction")->trigger();
    EXPECT_FALSE(planOnScreen());
}

namespace {

enum class Switch { Close, Open, Import };

struct SwitchCase {
    const char* name;
    Switch how;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanLeaveSwitch : public PlanLeaveTest, public ::testing::WithParamInterface<SwitchCase> {};

} // namespace

// A house generated from the plan, the plan shown again with its drawing
// and a background chosen, then another scene in its place: the window
// shows that scene's 3D view, the plan is empty on its start background,
// and 动手设计 then 生成/编辑户型 build nothing of the old drawing into it.
TEST_P(PlanLeaveSwitch, AnotherSceneOverThePlanShowsIts3DViewAndDropsTheOldDrawing)
{
    const SwitchCase c = GetParam();
    Ogre::SceneManager* sm = w->engine()->getOgreSceneManager();
    ASSERT_TRUE(w->session()->close());
    const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House");
    // The house folder an import makes ("demo_" and the time) goes however
    // the test ends.
    const QStringList importsBefore = QDir(library).entryList({QStringLiteral("demo_*")}, QDir::Dirs);
    const auto removeImports = qScopeGuard([&] {
        for (const QString& folder : QDir(library).entryList({QStringLiteral("demo_*")}, QDir::Dirs))
            if (!importsBefore.contains(folder))
                QDir(library + QLatin1Char('/') + folder).removeRecursively();
    });

    ASSERT_NO_FATAL_FAILURE(enterPlan());
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
    ASSERT_NE(room, nullptr);
    const std::string walls = room->getName().toStdString() + "_0";
    auto* toolBox = w->findChild<QToolBox*>();
    ASSERT_NE(toolBox, nullptr);
    const QList<QAbstractButton*> backgrounds = toolBox->widget(1)->findChildren<QAbstractButton*>();
    ASSERT_EQ(backgrounds.size(), 4);
    backgrounds[0]->click();
    const QImage start = Zel::planPicture(Zel::PlanToolbox::startBackground()).toImage();
    ASSERT_NE(plan->backgroundBrush().textureImage().convertToFormat(start.format()), start);

    zeltest::answerBoxesWith([&] { action("generateHouseAction")->trigger(); }, QMessageBox::No);
    ASSERT_TRUE(sm->hasEntity(walls));
    ASSERT_NO_FATAL_FAILURE(enterPlan());
    ASSERT_TRUE(plan->items().contains(room));
    w->ui().planView->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->ui().planView->hasFocus(); }, zeltest::kPatientWaitMs)) << "the plan has no keyboard";

    // The generated house is not saved: 不保存 to the question.
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    std::function<void()> command;
    switch (c.how) {
    case Switch::Close:
        command = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier); };
        break;
    case Switch::Open:
        chosen = demo;
        command = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier); };
        break;
    case Switch::Import: {
        // A foreign folder: the demo house's files unpacked beside its
        // scene, which names the package an import makes.
        const std::string package = QFileInfo(demo).absolutePath().toStdString() + "/DemoHouse.zip";
        std::vector<std::string> members;
        ASSERT_TRUE(ZelCore::ZelZipArchive::listMembers(package, members));
        for (const std::string& member : members) {
            std::string bytes;
            ASSERT_TRUE(ZelCore::ZelZipArchive::readMember(package, member, bytes));
            QFile file(source.filePath(QString::fromStdString(member)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << member;
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        }
        QFile original(demo);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QFile scene(source.filePath(QStringLiteral("villa.osm")));
        ASSERT_TRUE(scene.open(QIODevice::WriteOnly));
        scene.write(original.readAll().replace("name=\"DemoHouse.zip\"", "name=\"house.zip\""));
        scene.close();
        chosen = scene.fileName();
        command = [&] { action("importSceneAction")->trigger(); };
        break;
    }
    }
    const bool loads = c.how != Switch::Close;
    bool loaded = false;
    const QStringList boxes = zeltest::answerBoxesWith(
        [&] {
            command();
            loaded = loads && zeltest::waitForSceneLoaded(*w->session(), w->view());
        },
        QMessageBox::No);
    for (const QString& box : boxes) {
        EXPECT_EQ(box, QString::fromUtf8("当前场景未保存！需要保存吗？"));
    }
    EXPECT_TRUE(chosen.isEmpty()) << "the file dialog was not asked";
    ASSERT_EQ(loaded, loads) << "the scene did not load";
    EXPECT_FALSE(sm->hasEntity(walls)) << "the generated house is still there";
    EXPECT_EQ(sm->hasEntity("house_house"), loads);
    expectThe3DView(c.name);
    EXPECT_EQ(planItems(), 0) << "the drawing of the house before is still on the plan";
    EXPECT_TRUE(plan->records().empty());
    EXPECT_EQ(plan->backgroundBrush().textureImage().convertToFormat(start.format()), start);
    if (loads) {
        // What the view draws is the house, not one colour.
        Ogre::RenderWindow* target = w->engine()->getOgreRenderWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return static_cast<int>(target->getHeight()) >= w->view()->height() * w->view()->devicePixelRatioF() - 1;
        }, zeltest::kPatientWaitMs)) << "the 3D view draws " << target->getHeight() << " of " << w->view()->height() << " rows";
        const QImage shown = zeltest::shownInGallery(w, QStringLiteral("plan_left_for_") + QLatin1String(c.name));
        EXPECT_GT(zeltest::greySpread(shown), 20.0) << "the 3D view shows one colour";
    }

    // The plan offered afresh builds nothing of the old drawing.
    const std::string fileBefore = w->engine()->getFilePath();
    ASSERT_NO_FATAL_FAILURE(enterPlan());
    EXPECT_EQ(planItems(), 0);
    zeltest::answerBoxesWith([&] { action("generateHouseAction")->trigger(); }, QMessageBox::Cancel);
    EXPECT_FALSE(sm->hasEntity(walls));
    EXPECT_EQ(sm->hasEntity("house_house"), loads);
    EXPECT_EQ(w->engine()->getFilePath(), fileBefore);

    if (w->recentFiles())
        w->recentFiles()->remove(demo);
    w->sceneSaves()->setSceneOpen(true);
    zeltest::answerBoxesWith([&] { w->sceneFiles()->closeScene(); }, QMessageBox::No);
}

INSTANTIATE_TEST_SUITE_P(Switches, PlanLeaveSwitch,
                         ::testing::Values(SwitchCase{"Close", Switch::Close}, SwitchCase{"Open", Switch::Open},
                                           SwitchCase{"Import", Switch::Import}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// 导入户型图 with a file that is no picture: the user is told which file,
// and the plan keeps its background, its drawing and its place (on screen
// or not). A real picture afterwards still becomes the background.
TEST_F(PlanLeaveTest, AnUnreadablePlanPictureIsNamedAndChangesNothing)
{
    ASSERT_TRUE(w->session()->close());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray noise(8192, '\0');
    QRandomGenerator generator(41);
    for (char& byte : noise)
        byte = static_cast<char>(generator.bounded(256));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(20, 180, 40));
    const QString good = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(picture.save(good));
    const struct {
        const char* what;
        const char* file;
        QByteArray bytes;
        bool fromPlan; // chosen with the plan on screen
    } cases[] = {
        {"random bytes over the plan", "random.png", noise, true},
        {"an empty file over the plan", "empty.jpg", QByteArray(), true},
        {"random bytes from the 3D view", "户型 random.png", noise, false},
    };

    ASSERT_NO_FATAL_FAILURE(enterPlan());
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
    ASSERT_NE(room, nullptr);
    auto* toolBox = w->findChild<QToolBox*>();
    ASSERT_NE(toolBox, nullptr);
    toolBox->widget(1)->findChildren<QAbstractButton*>().value(2)->click();

    // Chooses `file` in the real open dialog of 导入户型图: the texts of the
    // message boxes that follow.
    const auto importPicture = [&](const QString& file) {
        QStringList told;
        int dialogs = 0;
        zeltest::answerModals([&] { action("importPlanImageAction")->trigger(); }, [&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                ++dialogs;
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                told << box->text();
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            } else {
                modal->close();
            }
        });
        EXPECT_EQ(dialogs, 1) << "the picture was not asked for";
        return told;
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (planOnScreen() != c.fromPlan)
            action("manualDesignAction")->trigger();
        ASSERT_EQ(planOnScreen(), c.fromPlan);
        const QString file = dir.filePath(QString::fromUtf8(c.file));
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
        bytes.write(c.bytes);
        bytes.close();
        const QImage before = plan->backgroundBrush().textureImage();
        ASSERT_FALSE(before.isNull());
        const bool generating = action("generateHouseAction")->isEnabled();

        const QStringList told = importPicture(file);
        ASSERT_EQ(told.size(), 1) << "nothing was said";
        EXPECT_EQ(told.front().section(QLatin1Char('\n'), 0, 0), QString::fromUtf8("无法读取户型图：") + file);
        EXPECT_EQ(plan->backgroundBrush().textureImage(), before) << "the background changed";
        EXPECT_EQ(planOnScreen(), c.fromPlan);
        EXPECT_EQ(action("generateHouseAction")->isEnabled(), generating);
        EXPECT_TRUE(plan->items().contains(room));
        EXPECT_EQ(plan->records().size(), 1u);
    }

    // A picture that reads becomes the background, said nothing.
    EXPECT_EQ(importPicture(good), QStringList());
    EXPECT_TRUE(planOnScreen());
    const QImage now = plan->backgroundBrush().textureImage();
    ASSERT_EQ(now.size(), QSize(64, 48));
    EXPECT_EQ(QColor(now.pixel(10, 10)), QColor(20, 180, 40));
    EXPECT_TRUE(plan->items().contains(room));

    zeltest::answerBox([&] { plan->deleteAllItems(); }, QMessageBox::Yes);
    action("manualDesignAction")->trigger();
}

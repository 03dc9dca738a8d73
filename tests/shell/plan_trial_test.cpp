// The house design tried as a user tries it, in the signed-in window: the
// plan opened from the menu command, a room drawn, its scale set with the
// ruler through the real length dialog, a door and a window placed, the
// house generated into the 3D scene and entered, the room deleted through
// the real question box and the house generated again.
#include "AnswerBox.h"
#include "EnglishWords.h"
#include "PlanSceneDriver.h"
#include "ShellWindowFixture.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "PlanDesignCommands.h"
#include "SceneFileCommands.h"

#include "CameraPose.h"
#include "EditorSession.h"
#include "DiagramScene.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "PictureCompare.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"
#include "PlanToolbox.h"
#include "PatientWait.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPointer>
#include <QTimer>
#include <QToolBox>

namespace {

// Types `value` into the next number dialog and confirms it.
class NumberTyper {
public:
    explicit NumberTyper(double value)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, value] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_poll.stop();
            m_label = dialog->labelText();
            dialog->setDoubleValue(value);
            dialog->accept();
        });
        m_poll.start(10);
    }
    const QString& label() const { return m_label; }

private:
    QTimer m_poll;
    QString m_label;
};

// The texts a size dialog shows, gathered while each of its dialogs is
// confirmed as it stands.
class DialogTexts {
public:
    DialogTexts()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == m_last)
                return;
            m_last = dialog;
            texts << dialog->windowTitle() << dialog->labelText();
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->isVisible())
                    texts << button->text();
            dialog->accept();
        });
        m_poll.start(10);
    }
    QStringList texts;

private:
    QTimer m_poll;
    QPointer<QInputDialog> m_last;
};

// The English words of texts, the millimetre unit the size labels give
// left aside.
QStringList englishIn(const QStringList& texts)
{
    QStringList words;
    for (const QString& text : texts)
        for (const QString& word : zeltest::englishWordsIn(QString(text).remove(QStringLiteral("(mm)"))))
            words << word + QStringLiteral(" (in \"") + text + QStringLiteral("\")");
    return words;
}

void pressDelete(QGraphicsScene& scene)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&scene, &release);
}

} // namespace

TEST(PlanTrial, DrawMeasureOpenGenerateEnterDeleteRegenerate)
{
    zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
    ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    Zel::OgreMainWindow* w = shell.window();
    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    Ogre::SceneManager* sm = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
    Ogre::Camera* camera = ZelCore::OgreEditorSystem::getSingleton().getOgreCamera();

    w->planCommands()->manualCreate();
    EXPECT_TRUE(w->ui().planView->isVisible());

    // A 300 x 200 pixel room; the ruler over its top side typed as 6000 mm
    // in the real dialog: 2 cm per pixel, a 6 m x 4 m room.
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{100, 100}, {400, 100}, {400, 300}, {100, 300}});
    ASSERT_NE(room, nullptr);
    const std::string g = room->getName().toStdString() + "_0";
    {
        NumberTyper typer(6000);
        plan->setItemType(Zel::DiagramRuler);
        plan->setMode(Zel::DiagramScene::MeasureRuler);
        plantest::click(*plan, {100, 100});
        plantest::click(*plan, {400, 100});
        ASSERT_TRUE(plantest::waitFor([&] { return plan->mode() == Zel::DiagramScene::Pan; }, zeltest::kPatientWaitMs));
        EXPECT_EQ(typer.label(), QString::fromUtf8("请输入长度(mm):"));
    }
    EXPECT_FLOAT_EQ(plan->scale(), 0.02f);
    plantest::insertOpening(*plan, Zel::DiagramDoor, {200, 290}, {220, 299});
    plantest::insertOpening(*plan, Zel::DiagramWindow, {380, 150}, {399, 170});

    w->planCommands()->generateH();
    EXPECT_FALSE(w->ui().planView->isVisible());
    ASSERT_TRUE(sm->hasEntity(g));
    // The camera stands inside the room, between its walls, at mid height.
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    EXPECT_GT(eye.x, 100 * 0.02f);
    EXPECT_LT(eye.x, 400 * 0.02f);
    EXPECT_GT(eye.z, 100 * 0.02f);
    EXPECT_LT(eye.z, 300 * 0.02f);
    EXPECT_NEAR(eye.y, 1.4f, 0.01f);

    // Back on the plan, the room selected and Delete pressed: No keeps it,
    // Yes takes it and its house away.
    w->planCommands()->manualCreate();
    const struct {
        QMessageBox::StandardButton answer;
        bool kept;
    } answers[] = {{QMessageBox::No, true}, {QMessageBox::Yes, false}};
    for (const auto& a : answers) {
        plan->clearSelection();
        room->setSelected(true);
        const bool wasThere = plan->items().contains(room);
        ASSERT_TRUE(wasThere);
        const zeltest::Seen seen = zeltest::answerBox([&] { pressDelete(*plan); }, a.answer);
        ASSERT_TRUE(seen.found) << a.answer;
        EXPECT_EQ(sm->hasEntity(g), a.kept) << a.answer;
        // The door and window records go with the room they were placed in.
        EXPECT_EQ(plan->records().size(), a.kept ? 3u : 0u) << a.answer;
        if (a.kept) {
            EXPECT_TRUE(plan->items().contains(room));
        }
    }
    w->planCommands()->generateH();
    EXPECT_FALSE(sm->hasEntity(g));

    // The plan is left empty for the other tests (a room still there asks).
    zeltest::answerBox([&] { plan->deleteAllItems(); }, QMessageBox::Yes);
    EXPECT_TRUE(plan->records().empty());
}

// The plan editor shows no English: the titles, buttons and labels of both
// pages of its toolbox, and the size dialogs of each kind of plan item. The
// background buttons, named in Chinese, still lay their own grids.
TEST(PlanTrial, ThePlanEditorSpeaksChinese)
{
    zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
    ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    Zel::OgreMainWindow* w = shell.window();
    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    w->planCommands()->manualCreate();
    auto* toolBox = w->findChild<QToolBox*>();
    ASSERT_NE(toolBox, nullptr);
    ASSERT_EQ(toolBox->count(), 2);

    QStringList shown;
    for (int page = 0; page < toolBox->count(); ++page) {
        toolBox->setCurrentIndex(page);
        shown << toolBox->itemText(page);
        for (QLabel* label : toolBox->widget(page)->findChildren<QLabel*>())
            shown << label->text();
        for (QAbstractButton* button : toolBox->widget(page)->findChildren<QAbstractButton*>())
            shown << button->text();
    }
    EXPECT_EQ(englishIn(shown), QStringList());

    // The background page's buttons in their grid order, each with its picture.
    const char* pictures[] = {":/2Ddraw/background1.png", ":/2Ddraw/background2.png", ":/2Ddraw/background3.png",
                              ":/2Ddraw/background4.png"};
    toolBox->setCurrentIndex(1);
    const QList<QAbstractButton*> backgrounds = toolBox->widget(1)->findChildren<QAbstractButton*>();
    ASSERT_EQ(backgrounds.size(), 4);
    for (int i = 3; i >= 0; --i) {
        SCOPED_TRACE(pictures[i]);
        backgrounds[i]->click();
        const QImage want = Zel::planPicture(QString::fromLatin1(pictures[i])).toImage();
        EXPECT_EQ(plan->backgroundBrush().textureImage().convertToFormat(want.format()), want);
    }

    // Each kind of item the plan draws, and the sizes it asks for.
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{100, 100}, {400, 100}, {400, 300}, {100, 300}});
    ASSERT_NE(room, nullptr);
    const struct {
        const char* kind;
        Zel::DiagramItems* item;
        int dialogs;
    } items[] = {
        {"room", room, 1},
        {"door", plantest::insertOpening(*plan, Zel::DiagramDoor, {200, 290}, {220, 299}), 2},
        {"window", plantest::insertOpening(*plan, Zel::DiagramWindow, {380, 150}, {399, 170}), 3},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.kind);
        ASSERT_NE(item.item, nullptr);
        DialogTexts dialogs;
        item.item->editSizes();
        // Title, label and the two buttons of each dialog.
        EXPECT_EQ(dialogs.texts.size(), item.dialogs * 4) << dialogs.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(englishIn(dialogs.texts), QStringList());
    }

    zeltest::answerBox([&] { plan->deleteAllItems(); }, QMessageBox::Yes);
    EXPECT_TRUE(plan->records().empty());
}

namespace {

// What the user answers to the quit question that Ctrl+Q asks over the plan
// editor, and whether the program then ends.
struct QuitCase {
    const char* name;      // the case's name in the test list
    const char* what;
    bool changed;          // the open house was changed (the save question comes)
    const char* question;  // the question Ctrl+Q asks
    const char* answer;    // the button pressed, by its text
    QMessageBox::StandardButton standard;  // or the standard button pressed
    bool quits;
    bool saves;            // the house is saved (in place) before the program ends
};

const QuitCase kQuitCases[] = {
    {"ChangedSaved", "changed, saved", true, "当前场景未保存！需要保存吗？", "保存", QMessageBox::NoButton, true, true},
    {"ChangedNotSaved", "changed, not saved", true, "当前场景未保存！需要保存吗？", "不保存", QMessageBox::NoButton, true,
     false},
    {"ChangedCancelled", "changed, cancelled", true, "当前场景未保存！需要保存吗？", "取消", QMessageBox::NoButton, false,
     false},
    {"UnchangedConfirmed", "unchanged, confirmed", false, "确定要退出当前场景么?", nullptr, QMessageBox::Yes, true, false},
    {"UnchangedDeclined", "unchanged, declined", false, "确定要退出当前场景么?", nullptr, QMessageBox::No, false, false},
};

void PrintTo(const QuitCase& c, std::ostream* os)
{
    *os << c.what;
}

class PlanEditorQuit : public ::testing::TestWithParam<QuitCase> {};

} // namespace

// Ctrl+Q with the plan editor on screen and the keyboard in it works as
// 文件 → 退出程序 does: the quit question about the open house, and the
// program ends or stays as the answer says, the plan and the house kept
// when it stays.
TEST_P(PlanEditorQuit, CtrlQOverThePlanAsksTheQuitQuestion)
{
    const QuitCase c = GetParam();
    zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
    ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    Zel::OgreMainWindow* w = shell.window();
    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    // A copy of the demo house, a house of the library saved before: 保存
    // writes it in place.
    const QString houses = QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House/");
    const QString folder = houses + QStringLiteral("PlanQuit");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto removeCopy = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
        ASSERT_TRUE(QFile::copy(houses + "DemoHouse/" + file, folder + "/" + file)) << file;
    const QString demo = folder + QStringLiteral("/DemoHouse.osm");
    w->sceneFiles()->onSceneOpened(demo, QStringLiteral("PlanQuit"));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    w->sceneSaves()->setSceneOpen(true);
    if (c.changed)
        w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_EQ(w->sceneFiles()->sceneNeedsSaving(), c.changed);

    w->planCommands()->manualCreate();
    ASSERT_TRUE(w->ui().planView->isVisible());
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
    ASSERT_NE(room, nullptr);
    w->ui().planView->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->ui().planView->hasFocus(); }, zeltest::kPatientWaitMs)) << "the plan has no keyboard";

    QStringList asked;
    zeltest::answerModals(
        [&] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
            // The quit runs once the key's handler has returned (after the
            // save and its picture's upload, when the house is saved).
            QTest::qWaitFor([&] { return !asked.isEmpty() && (!c.quits || w->engine() == nullptr); }, 30000);
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            asked << box->text();
            QAbstractButton* chosen = c.answer ? nullptr : box->button(c.standard);
            for (QAbstractButton* button : box->buttons())
                if (c.answer && button->text() == QString::fromUtf8(c.answer))
                    chosen = button;
            chosen ? chosen->click() : box->reject();
        });
    ASSERT_FALSE(asked.isEmpty()) << c.what << ": Ctrl+Q asked nothing";
    EXPECT_EQ(asked.first(), QString::fromUtf8(c.question)) << c.what;
    // Saved, the success is told before the program ends.
    const QStringList more = c.saves ? QStringList{QString::fromUtf8("成功保存当前场景!")} : QStringList();
    EXPECT_EQ(asked.mid(1), more) << c.what;
    // The house on disk: written by 保存 (without the chair, with its house
    // picture of the scene at the picture's size), else as it was.
    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess reader(model);
    ASSERT_TRUE(reader.readSceneFile(demo.toStdString())) << reader.lastError();
    EXPECT_EQ(reader.records().findEntity("20005_2") == nullptr, c.saves) << c.what;
    const QImage picture(folder + QStringLiteral("/DemoHouse.jpg"));
    if (c.saves) {
        EXPECT_EQ(picture.size(), QSize(1024, 768)) << "the house picture is not the scene at its own size";
        EXPECT_GT(zeltest::greySpread(picture), 20.0) << "the house picture is one colour";
    } else {
        EXPECT_TRUE(picture.isNull()) << c.what << ": a house picture was written";
    }
    if (c.quits) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->engine() == nullptr && !w->isVisible(); }, 30000))
            << c.what << ": the program did not end";
        return;
    }
    // Staying: the house, its change and the plan as they were.
    ASSERT_NE(w->engine(), nullptr) << c.what;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->session()->document().file(), demo);
    EXPECT_EQ(w->sceneFiles()->sceneNeedsSaving(), c.changed);
    EXPECT_TRUE(w->ui().planView->isVisible());
    EXPECT_TRUE(plan->items().contains(room));
    zeltest::answerBox([&] { plan->deleteAllItems(); }, QMessageBox::Yes);
    w->planCommands()->generateH();
    w->session()->close();
}

INSTANTIATE_TEST_SUITE_P(Answers, PlanEditorQuit, ::testing::ValuesIn(kQuitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

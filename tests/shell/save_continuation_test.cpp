// What the user asked for goes on once the save question's 保存 has saved
// the house, in the signed-in window against the stand-in service. A copy of
// the demo house is opened (no house of the library saved here yet: a save
// names it first), changed, and then Ctrl+Q, the window's close, 生成/编辑户型,
// Ctrl+F4 or Ctrl+O asks the save question; 保存 brings the add-my-work page
// (or, with the service down, the local name dialog). Once the house is
// saved under the name, the program quits, the plan is built, the scene is
// closed or the chosen file opens; when the page is closed, the local dialog
// cancelled or the save fails, nothing more happens. Each case runs in a
// program of its own (a quit tears the window down).
#include "CMyWebBrowser.h"
#include "DiagramScene.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "PageScript.h"
#include "PlanDesignCommands.h"
#include "PlanSceneDriver.h"
#include "ProgramServiceSuite.h"
#include "SaveHouseInfoView.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ShellWindowFixture.h"
#include "TransferTestSupport.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"
#include "SmallDisk.h"

#include <OgreSceneManager.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace {

enum class Entry { QuitKey, WindowClose, Generate, CloseSceneKey, OpenFile };
enum class Outcome { Saved, SavedLocally, PageClosed, LocalCancelled, SaveFailed };

struct Case {
    const char* name;
    Entry entry;
    Outcome outcome;
};

// Named in the test's list by its name.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const Case kCases[] = {
    {"CtrlQ_Saved", Entry::QuitKey, Outcome::Saved},
    {"CtrlQ_SavedLocally", Entry::QuitKey, Outcome::SavedLocally},
    {"CtrlQ_PageClosed", Entry::QuitKey, Outcome::PageClosed},
    {"WindowClose_Saved", Entry::WindowClose, Outcome::Saved},
    {"WindowClose_SaveFailed", Entry::WindowClose, Outcome::SaveFailed},
    {"Generate_Saved", Entry::Generate, Outcome::Saved},
    {"Generate_LocalCancelled", Entry::Generate, Outcome::LocalCancelled},
    {"CtrlF4_Saved", Entry::CloseSceneKey, Outcome::Saved},
    {"CtrlF4_SaveFailed", Entry::CloseSceneKey, Outcome::SaveFailed},
    {"CtrlO_Saved", Entry::OpenFile, Outcome::Saved},
};

const QString kSaveQuestion = QString::fromUtf8("当前场景未保存！需要保存吗？");
const QString kSaved = QString::fromUtf8("成功保存当前场景!");

class SaveContinuationTest : public ProgramServiceSuite, public ::testing::WithParamInterface<Case> {
protected:
    static void SetUpTestSuite() { startProgramService({{"demo", "demo123", 20}}); }

    void SetUp() override
    {
        ProgramServiceSuite::SetUp();
        if (HasFatalFailure())
            return;
        zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
        ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
        w = shell.window();
        ASSERT_TRUE(useSessionOf(w->account(), QStringLiteral("demo"))) << "demo could not sign in";
        engine = w->engine();
        dialog = w->saveHouseDialog();
        ASSERT_NE(dialog, nullptr);
        program = QCoreApplication::applicationDirPath();
    }

    void TearDown() override
    {
        if (!service().isRunning()) {
            QString error;
            EXPECT_TRUE(service().restart(&error)) << error.toStdString();
        }
        if (w && w->engine()) {
            dialog->hide();
            if (w->session()->isLoading())
                zeltest::waitForSceneLoaded(*w->session(), w->view());
            w->session()->close();
        }
        for (const QString& folder : made)
            QDir(folder).removeRecursively();
    }

    QString house(const QString& name) const { return program + "/Module/House/" + name; }

    // A copy of the demo house in `folder` (made here unless it is there).
    void copyDemoHouse(const QString& folder)
    {
        if (!QFileInfo(folder).isDir())
            made << folder;
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
            ASSERT_TRUE(QFile::copy(house("DemoHouse") + "/" + file, folder + "/" + file)) << file;
    }

    // The boxes and dialogs that come while `run` runs are answered: the
    // save question with 保存 (or Yes), the local dialog as the case says,
    // every other box with its OK; their texts are kept.
    void runAnswering(const std::function<void()>& run, bool acceptLocal)
    {
        zeltest::answerModals(run, [&](QWidget* modal) {
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                locals << input->labelText();
                acceptLocal ? input->accept() : input->reject();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            boxes << box->text();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QString::fromUtf8("保存"))
                    chosen = button;
            if (!chosen)
                chosen = box->button(QMessageBox::Yes);
            if (!chosen)
                chosen = box->button(QMessageBox::Ok);
            chosen ? chosen->click() : box->reject();
        });
    }

    QVariant runScript(const QString& script) { return runPageScript(dialog->browser(), script, 10000); }

    bool formShown()
    {
        return QTest::qWaitFor([&] {
            return dialog->isVisible() && runScript("document.getElementById('name') !== null").toBool();
        }, 30000);
    }

    // The work's name typed into the page and the page's form sent.
    void sendName(const QString& name)
    {
        runScript(QStringLiteral("document.getElementById('name').value = '%1'; "
                                 "document.getElementById('save').click(); true")
                      .arg(name));
    }

    bool told(const QString& prefix) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const QString& b) { return b.startsWith(prefix); });
    }

    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    Zel::SaveHouseInfoView* dialog = nullptr;
    QString program;
    QStringList made;
    QStringList boxes;
    QStringList locals;
};

TEST_P(SaveContinuationTest, TheAskedActionGoesOnOnlyOnceTheSaveSucceeded)
{
    const Case c = GetParam();
    const bool saves = c.outcome == Outcome::Saved || c.outcome == Outcome::SavedLocally;
    const QString folder = house("Continued");
    QDir(folder).removeRecursively();
    made << folder;
    std::unique_ptr<zeltest::SmallDisk> disk;
    if (c.outcome == Outcome::SaveFailed) {
        // A small memory file system the save cannot write once it is
        // read-only.
        disk = std::make_unique<zeltest::SmallDisk>(QFile::encodeName(folder).toStdString(), 4096);
        ASSERT_TRUE(disk->mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
    }
    copyDemoHouse(folder);
    const QString scene = folder + "/DemoHouse.osm";
    const QString other = house("ContinuedOther") + "/DemoHouse.osm";
    copyDemoHouse(house("ContinuedOther"));

    // Opened as a file is: saving it names it first.
    int fileDialogs = 0;
    w->sceneFiles()->openFileDialog = [&](QWidget*, const QString&, const QString&, const QString&, QString*) {
        ++fileDialogs;
        return fileDialogs == 1 ? scene : other;
    };
    w->action(QStringLiteral("openSceneAction"))->trigger();
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    ASSERT_EQ(w->session()->document().file(), scene);
    ASSERT_FALSE(w->sceneSaves()->state().sceneOpen);
    const QByteArray before = fileBytesBelow(folder).at("DemoHouse.osm");
    w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_TRUE(w->session()->document().isModified());
    if (c.outcome == Outcome::SaveFailed)
        ASSERT_TRUE(disk->makeReadOnly());
    if (c.outcome == Outcome::SavedLocally || c.outcome == Outcome::LocalCancelled)
        service().stop();

    Zel::DiagramScene* plan = w->planScene();
    std::string walls;
    if (c.entry == Entry::Generate) {
        w->planCommands()->manualCreate();
        Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
        ASSERT_NE(room, nullptr);
        walls = room->getName().toStdString() + "_0";
    }
    const std::function<void()> entries[] = {
        [&] { QTest::keyClick(w->view(), Qt::Key_Q, Qt::ControlModifier); },
        [&] { w->close(); },
        [&] { w->action(QStringLiteral("generateHouseAction"))->trigger(); },
        [&] { QTest::keyClick(w->view(), Qt::Key_F4, Qt::ControlModifier); },
        [&] { QTest::keyClick(w->view(), Qt::Key_O, Qt::ControlModifier); },
    };
    const std::function<void()> enter = entries[static_cast<int>(c.entry)];
    QSignalSpy ended(w->sceneSaves(), &Zel::SceneSaveCommands::houseSaveEnded);
    const bool local = c.outcome == Outcome::SavedLocally || c.outcome == Outcome::LocalCancelled;

    runAnswering(
        [&] {
            enter();
            if (!local) {
                ASSERT_TRUE(formShown()) << "the add-my-work page did not come after 保存; boxes: "
                                         << boxes.join(" | ").toStdString();
                if (c.outcome == Outcome::PageClosed)
                    dialog->closeButton()->click();
                else
                    sendName(QString::fromUtf8("接着做的家"));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 60000))
                << "the save never ended; boxes: " << boxes.join(" | ").toStdString();
            // The asked action, queued at the save's end, has run once this
            // turn of the event loop has.
            bool turned = false;
            QTimer::singleShot(0, [&] { turned = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, zeltest::kPatientWaitMs));
            if (saves && (c.entry == Entry::QuitKey || c.entry == Entry::WindowClose))
                ASSERT_TRUE(QTest::qWaitFor([&] { return w->engine() == nullptr && !w->isVisible(); }, 30000))
                    << "the program did not quit after the save";
            if (saves && c.entry == Entry::OpenFile)
                ASSERT_TRUE(QTest::qWaitFor([&] { return !w->session()->isLoading(); }, 30000));
        },
        c.outcome == Outcome::SavedLocally);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(boxes.value(0), kSaveQuestion) << boxes.join(" | ").toStdString();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toBool(), saves);
    EXPECT_EQ(locals.size(), local ? 1 : 0);
    const QStringList works =
        service().isRunning() ? service().query("SELECT name FROM houses WHERE picture = 'Continued.jpg'") : QStringList();

    if (saves) {
        EXPECT_TRUE(told(kSaved)) << boxes.join(" | ").toStdString();
        ZelCore::SceneModel model;
        ZelCore::ZelFileAccess reader(model);
        ASSERT_TRUE(reader.readSceneFile(scene.toStdString())) << reader.lastError();
        EXPECT_EQ(reader.records().findEntity("20005_2"), nullptr) << "the house was not saved";
        EXPECT_EQ(works, c.outcome == Outcome::Saved ? QStringList{QString::fromUtf8("接着做的家")} : QStringList());
        switch (c.entry) {
        case Entry::QuitKey:
        case Entry::WindowClose:
            EXPECT_EQ(w->engine(), nullptr);
            EXPECT_FALSE(w->isVisible());
            return;
        case Entry::Generate:
            EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity(walls)) << "no house was generated";
            EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity("20002_2")) << "the saved house is still open";
            break;
        case Entry::CloseSceneKey:
            EXPECT_EQ(w->session()->document().file(), QString()) << "the scene stayed open";
            EXPECT_EQ(engine->getSceneLoader()->records().filePath, "");
            break;
        case Entry::OpenFile:
            EXPECT_EQ(fileDialogs, 2) << "the open dialog did not come once after the save";
            EXPECT_EQ(w->session()->document().file(), other) << "the chosen file was not opened";
            break;
        }
    } else {
        // Nothing more: the program, the scene and its change stay.
        EXPECT_FALSE(told(kSaved)) << boxes.join(" | ").toStdString();
        EXPECT_EQ(told(QString::fromUtf8("场景未保存")), c.outcome == Outcome::SaveFailed)
            << boxes.join(" | ").toStdString();
        ASSERT_NE(w->engine(), nullptr) << "the program quit without the save";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->session()->document().file(), scene);
        EXPECT_TRUE(w->session()->document().isModified());
        EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2"));
        EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("20002_2"));
        if (!walls.empty())
            EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity(walls)) << "the plan was built without the save";
        EXPECT_EQ(fileDialogs, 1);
        EXPECT_EQ(fileBytesBelow(folder).at("DemoHouse.osm"), before);
        EXPECT_TRUE(works.isEmpty());
        w->session()->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, SaveContinuationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

// "Changed since the last save" and the quit question in the signed-in main
// window, on a copy of the demo house opened as the house library opens
// one (a saved house: a save writes it in place). The scene counts as
// changed only after an edit the undo list records or a panel's change, and
// as unchanged again after a save or an undo back to the saved state. The
// quit question offers 保存 / 不保存 / 取消 for a changed scene; 保存 quits
// only once the save succeeded. Each case runs in a program of its own (a
// quit tears the window down).
#include "ShellWindowFixture.h"

#include "AnswerBox.h"
#include "EditorSession.h"
#include "ObjectViewWidget.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "ProductTreeWidget.h"
#include "RecentFloorWallSkin.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <OgreSceneManager.h>

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A box as it was seen: its text and its buttons' texts.
struct Box {
    QString text;
    QStringList buttons;
};

class SceneDocumentWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
        ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
        w = shell.window();
        engine = w->engine();
        program = QCoreApplication::applicationDirPath();
        folder = program + QStringLiteral("/Module/House/DocumentTrial");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
            ASSERT_TRUE(QFile::copy(program + "/Module/House/DemoHouse/" + file, folder + "/" + file)) << file;
        scene = folder + QStringLiteral("/DemoHouse.osm");
        // Opened as the house library opens a house of the user's.
        w->sceneSaves()->setSceneOpen(true);
        w->sceneFiles()->onSceneOpened(scene, QStringLiteral("DocumentTrial"));
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
        ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    }

    void TearDown() override { QDir(folder).removeRecursively(); }

    // Runs `command`; every modal box that comes meanwhile is kept and
    // answered with the button of the text `press` (else its OK, else
    // closed).
    std::vector<Box> runAnswering(const std::function<void()>& command, const QString& press)
    {
        std::vector<Box> seen;
        zeltest::answerModals(command, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            Box b{box->text(), {}};
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                b.buttons << button->text();
                if (button->text() == press)
                    chosen = button;
            }
            seen.push_back(b);
            if (!chosen)
                chosen = box->button(QMessageBox::Ok);
            if (chosen)
                chosen->click();
            else
                box->reject();
        });
        return seen;
    }

    static QStringList texts(const std::vector<Box>& boxes)
    {
        QStringList list;
        for (const Box& b : boxes)
            list << b.text;
        return list;
    }

    bool changed() const { return w->session()->document().isModified(); }

    void deleteChair()
    {
        ZelCore::OperateObject* controller = w->session()->controller();
        ASSERT_NE(controller, nullptr);
        controller->removeSelectObj({"20005_2"});
        ASSERT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    }

    // Ctrl+S through its menu action, the information box answered.
    std::vector<Box> save()
    {
        return runAnswering([&] { w->action(QStringLiteral("saveSceneAction"))->trigger(); }, QString());
    }

    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    QString program;
    QString folder;
    QString scene;
};

const QString kSaveQuestion = QString::fromUtf8("当前场景未保存！需要保存吗？");
const QString kQuitQuestion = QString::fromUtf8("确定要退出当前场景么?");
const QString kSaved = QString::fromUtf8("成功保存当前场景!");

TEST_F(SceneDocumentWindowTest, TheSceneIsChangedOnlyAfterAnEditUntilSavedOrUndoneBack)
{
    // Opened and asked to open another at once: nothing changed, so no
    // save question (the open dialog is cancelled).
    EXPECT_FALSE(changed());
    w->sceneFiles()->openFileDialog = [](QWidget*, const QString&, const QString&, const QString&, QString*) {
        return QString();
    };
    EXPECT_TRUE(texts(runAnswering([&] { w->action(QStringLiteral("openSceneAction"))->trigger(); },
                                   QString::fromUtf8("取消")))
                    .isEmpty());
    w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;

    auto* skins = qobject_cast<Zel::RecentFloorWallSkin*>(w->panel(Zel::ShellPanel::RecentSkins));
    auto* lights = qobject_cast<Zel::ObjectViewWidget*>(w->panel(Zel::ShellPanel::LightList));
    ASSERT_NE(skins, nullptr);
    ASSERT_NE(lights, nullptr);
    struct Step {
        const char* what;
        std::function<void()> run;
        bool changed;
    };
    const Step steps[] = {
        {"a chair deleted", [&] { deleteChair(); }, true},
        {"undone back to the opened state", [&] { w->action(QStringLiteral("undoAction"))->trigger(); }, false},
        {"redone", [&] { w->action(QStringLiteral("redoAction"))->trigger(); }, true},
        {"saved", [&] { EXPECT_EQ(texts(save()), QStringList{kSaved}); }, false},
        {"undone after the save", [&] { w->action(QStringLiteral("undoAction"))->trigger(); }, true},
        {"redone back to the saved state", [&] { w->action(QStringLiteral("redoAction"))->trigger(); }, false},
        {"a skin scheme laid from its panel",
         [&] {
             ASSERT_GT(skins->list()->count(), 0);
             skins->list()->setCurrentRow(0);
             skins->DoubleClick(skins->list()->item(0));
         },
         true},
        {"saved again", [&] { EXPECT_EQ(texts(save()), QStringList{kSaved}); }, false},
        {"the listed lights switched in the light panel",
         [&] {
             // Its second row switches every listed light.
             QTreeWidgetItem* top = lights->tree()->topRow();
             ASSERT_TRUE(top && top->childCount() > 1);
             emit lights->tree()->rowDoubleClicked(top->child(1));
         },
         true},
        {"saved once more", [&] { EXPECT_EQ(texts(save()), QStringList{kSaved}); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(changed(), step.changed);
    }
    // The saved file has the chair deleted.
    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess reader(model);
    ASSERT_TRUE(reader.readSceneFile(scene.toStdString())) << reader.lastError();
    EXPECT_EQ(reader.records().findEntity("20005_2"), nullptr);

    // A change asks again before the scene is closed; Cancel keeps it.
    deleteChair();
    w->action(QStringLiteral("undoAction"))->trigger();
    w->action(QStringLiteral("undoAction"))->trigger();
    ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    EXPECT_TRUE(changed()) << "the chair is back: the saved file has it deleted";
    EXPECT_EQ(texts(runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); },
                                 QString::fromUtf8("Cancel"))),
              QStringList{kSaveQuestion});
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
}

TEST_F(SceneDocumentWindowTest, AHouseOpenedByHandAndLeftAsItIsAsksNoSaveQuestion)
{
    // Opened with Ctrl+O (no house saved here: a save would first name it).
    w->sceneFiles()->openFileDialog = [&](QWidget*, const QString&, const QString&, const QString&, QString*) {
        return scene;
    };
    EXPECT_TRUE(texts(runAnswering([&] { w->action(QStringLiteral("openSceneAction"))->trigger(); },
                                   QString::fromUtf8("Cancel")))
                    .isEmpty());
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    ASSERT_FALSE(w->sceneSaves()->state().sceneOpen);
    // Ctrl+O again at once, the dialog cancelled: no save question.
    w->sceneFiles()->openFileDialog = [](QWidget*, const QString&, const QString&, const QString&, QString*) {
        return QString();
    };
    EXPECT_TRUE(texts(runAnswering([&] { w->action(QStringLiteral("openSceneAction"))->trigger(); },
                                   QString::fromUtf8("Cancel")))
                    .isEmpty());
    // Nor before closing it.
    EXPECT_TRUE(texts(runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); },
                                   QString::fromUtf8("Cancel")))
                    .isEmpty());
    EXPECT_EQ(engine->getSceneLoader()->records().filePath, "");
    w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;
}

TEST_F(SceneDocumentWindowTest, QuittingAnUnchangedSceneAsksTheQuitQuestionOnly)
{
    const std::vector<Box> boxes =
        runAnswering([&] { w->action(QStringLiteral("quitAction"))->trigger(); }, QString::fromUtf8("&No"));
    ASSERT_EQ(texts(boxes), QStringList{kQuitQuestion});
    EXPECT_NE(w->engine(), nullptr) << "No keeps the program";
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SceneDocumentWindowTest, QuittingAChangedSceneOffersSaveDontSaveAndCancel)
{
    const QByteArray before = readAll(scene);
    deleteChair();
    // Cancel, from the menu and from the window's close button: the program
    // stays with the scene as it is.
    for (const auto& quit : std::vector<std::function<void()>>{
             [&] { w->action(QStringLiteral("quitAction"))->trigger(); }, [&] { w->close(); }}) {
        const std::vector<Box> boxes = runAnswering(quit, QString::fromUtf8("取消"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kSaveQuestion);
        // In the order the platform lays them out.
        QStringList buttons = boxes[0].buttons;
        buttons.sort();
        QStringList expected{QString::fromUtf8("保存"), QString::fromUtf8("不保存"), QString::fromUtf8("取消")};
        expected.sort();
        EXPECT_EQ(buttons, expected);
        EXPECT_NE(w->engine(), nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(changed());
        EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    }
    // Don't save: the program quits and the file stays as it was.
    const std::vector<Box> boxes =
        runAnswering([&] { w->action(QStringLiteral("quitAction"))->trigger(); }, QString::fromUtf8("不保存"));
    EXPECT_EQ(texts(boxes), QStringList{kSaveQuestion});
    EXPECT_EQ(w->engine(), nullptr) << "the program did not quit";
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(readAll(scene), before);
}

TEST_F(SceneDocumentWindowTest, SaveOnQuitWritesTheSceneAndThenQuits)
{
    deleteChair();
    const std::vector<Box> boxes = runAnswering([&] { w->close(); }, QString::fromUtf8("保存"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, kSaveQuestion);
    EXPECT_TRUE(texts(boxes).contains(kSaved)) << texts(boxes).join(" | ").toStdString();
    // It quits once the house picture the save sends is on its way no more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible() && w->engine() == nullptr; }, 30000))
        << "the program did not quit after the save";
    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess reader(model);
    ASSERT_TRUE(reader.readSceneFile(scene.toStdString())) << reader.lastError();
    EXPECT_EQ(reader.records().findEntity("20005_2"), nullptr);
    EXPECT_NE(reader.records().findEntity("house_house"), nullptr);
}

TEST_F(SceneDocumentWindowTest, ASaveOnQuitThatFailsKeepsTheProgramOpenAndTheFileAsItWas)
{
    const QByteArray before = readAll(scene);
    // The house picture cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/DemoHouse.jpg")));
    deleteChair();
    const std::vector<Box> boxes =
        runAnswering([&] { w->action(QStringLiteral("quitAction"))->trigger(); }, QString::fromUtf8("保存"));
    ASSERT_EQ(boxes.size(), 2u) << texts(boxes).join(" | ").toStdString();
    EXPECT_EQ(boxes[0].text, kSaveQuestion);
    EXPECT_TRUE(boxes[1].text.startsWith(QString::fromUtf8("场景未保存"))) << boxes[1].text.toStdString();
    EXPECT_NE(w->engine(), nullptr) << "a failed save must not quit";
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(changed());
    EXPECT_EQ(readAll(scene), before);
}

} // namespace

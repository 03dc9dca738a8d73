// The merge command of the signed-in main window, on a copy of the demo
// house in a house folder of its own: refused without an open scene file,
// the scene saved before the file is asked for, nothing more when the
// dialog is cancelled, refused while a scene loads, and the merge of a
// revised house run by the next frame with its progress dialog.
#include "ShellWindowFixture.h"

#include "CombineScene.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SceneMergeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell = &zeltest::ShellWindow::get();
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        w = shell->window();
        engine = w->engine();
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(merges.isValid());
        // A copy of the demo house in a house folder of its own, so that
        // the library's own demo house never changes.
        const fs::path bin = QCoreApplication::applicationDirPath().toStdString();
        house = bin / "Module/House/MergeWindowTrial";
        fs::remove_all(house);
        fs::copy(bin / "Module/House/DemoHouse", house, fs::copy_options::recursive);
        scenePath = QString::fromStdString((house / "DemoHouse.osm").string());
        // Written by the demo library's tool, in a process of its own.
        ASSERT_EQ(0, QProcess::execute(QStringLiteral(ZEL_DEMO_TOOL),
                                       {QStringLiteral("--revised-house"), QStringLiteral("scene"),
                                        merges.path() + QStringLiteral("/scene")}));
        w->sceneFiles()->openFileDialog = [this](QWidget*, const QString&, const QString&, const QString&, QString*) {
            ++asked;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }

    void TearDown() override
    {
        if (w) {
            w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;
            if (w->session()->isLoading())
                zeltest::waitForSceneLoaded(*w->session(), w->view());
            // The scene leaves the copied house before the copy goes.
            w->session()->close();
        }
        fs::remove_all(house);
    }

    // Opens the copy as the open command does, answering its dialog.
    void openCopy()
    {
        w->sceneFiles()->setSceneOpen(true);   // no save question about an earlier scene
        answers << scenePath;
        w->sceneFiles()->openScene();
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
        ASSERT_EQ(engine->getCurrentScene(), "MergeWindowTrial");
    }

    // Runs the merge command; returns the texts of the boxes it showed.
    QStringList runCommand()
    {
        QStringList texts;
        zeltest::answerModals([&] { w->action(QStringLiteral("combineSceneAction"))->trigger(); },
                              [&](QWidget* modal) {
                                  if (auto* box = qobject_cast<QMessageBox*>(modal))
                                      texts << box->text();
                                  modal->close();
                              });
        return texts;
    }

    Ogre::SceneManager* scene() const { return engine->getOgreSceneManager(); }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    QTemporaryDir merges;
    fs::path house;
    QString scenePath;
    QStringList answers;
    int asked = 0;
};

} // namespace

TEST_F(SceneMergeWindowTest, WithoutASceneFileNothingIsAsked)
{
    ASSERT_TRUE(w->session()->close());
    ASSERT_TRUE(engine->getSceneLoader()->sceneInfo.filePath.empty());
    EXPECT_EQ(runCommand(), QStringList{QString::fromUtf8("未打开任何场景！")});
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(w->sceneFiles()->mergePending());
}

TEST_F(SceneMergeWindowTest, CancelledAfterTheSceneWasSaved)
{
    openCopy();
    // A move the file does not hold yet, recorded as an edit records it.
    Ogre::SceneNode* table = scene()->getSceneNode("20001_2");
    table->setPosition(1.25f, 0.0f, 0.75f);
    engine->getSceneLoader()->sceneInfo.updateEntityTransform(table);
    const QByteArray before = readFile(scenePath);
    EXPECT_TRUE(runCommand().isEmpty());
    EXPECT_EQ(asked, 2) << "the open dialog and the merge's";
    EXPECT_FALSE(w->sceneFiles()->mergePending());
    const QByteArray after = readFile(scenePath);
    EXPECT_NE(before, after);
    EXPECT_TRUE(after.contains("<position x=\"1.250000\" y=\"0.000000\" z=\"0.750000\""));
}

TEST_F(SceneMergeWindowTest, RefusedWhileASceneLoads)
{
    openCopy();
    w->sceneFiles()->setSceneOpen(true);
    answers << scenePath;
    w->sceneFiles()->openScene();
    ASSERT_TRUE(w->session()->isLoading());
    answers << merges.path() + QStringLiteral("/scene/DemoHouse.scene");
    EXPECT_TRUE(runCommand().isEmpty());
    EXPECT_EQ(asked, 2) << "the merge asked for no file";
    EXPECT_FALSE(w->sceneFiles()->mergePending());
}

TEST_F(SceneMergeWindowTest, TheNextFrameRunsTheMerge)
{
    openCopy();
    answers << merges.path() + QStringLiteral("/scene/DemoHouse.scene");
    w->sceneFiles()->setSkinOnlyChange(false);
    EXPECT_TRUE(runCommand().isEmpty());
    ASSERT_TRUE(w->sceneFiles()->mergePending());
    ASSERT_NE(w->sceneFiles()->mergeDialog(), nullptr);
    EXPECT_TRUE(w->sceneFiles()->mergeDialog()->isHidden()) << "the dialog shows only while the merge runs";
    EXPECT_EQ(w->sceneFiles()->mergeDialog()->windowTitle(), QString::fromUtf8("正在合并，请稍候... ... ..."));
    EXPECT_FALSE(scene()->hasEntity("house_annex")) << "nothing is merged before the frame";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->sceneFiles()->mergePending(); }, 20000));
    ASSERT_TRUE(scene()->hasEntity("house_annex"));
    EXPECT_EQ("DemoHouse_wall", scene()->getEntity("house_house")->getSubEntity(0)->getMaterialName());
    EXPECT_TRUE(scene()->hasEntity("20001_2"));
    EXPECT_TRUE(w->sceneFiles()->state().skinOnlyChange);
    EXPECT_TRUE(w->sceneFiles()->mergeDialog()->isHidden());
    EXPECT_EQ(w->sceneFiles()->mergeDialog()->progressBar()->value(), 100);
    EXPECT_TRUE(fs::exists(house / "DemoHouse_bak.zip"));
}

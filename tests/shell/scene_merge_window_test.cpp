// The merge command of the signed-in main window, on a copy of the demo
// house in a house folder of its own (its name differs from its file's, as
// a house saved under a new name or fetched from the library): refused
// without an open scene file, nothing saved when the dialog is cancelled,
// refused while a scene loads, the merge of a revised house run by the next
// frame with its progress dialog, the own form's package found beside the
// merge file, and merges that are refused with their reason and leave
// every file as it was.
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
#include <QDirIterator>
#include <QMessageBox>
#include <QStatusBar>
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

// Every file below a folder with its bytes.
QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(path, readFile(path));
    }
    return contents;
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
        for (const char* form : {"scene", "osm"})
            ASSERT_EQ(0, QProcess::execute(QStringLiteral(ZEL_DEMO_TOOL),
                                           {QStringLiteral("--revised-house"), QString::fromLatin1(form),
                                            merges.path() + QLatin1Char('/') + QString::fromLatin1(form)}));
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

    // A move the scene file does not hold yet, recorded as an edit records it.
    void moveTable()
    {
        Ogre::SceneNode* table = scene()->getSceneNode("20001_2");
        table->setPosition(1.25f, 0.0f, 0.75f);
        engine->getSceneLoader()->records().updateEntityTransform(table);
    }

    // Runs the merge command on `file` and its merge on the next frame;
    // returns the texts of the boxes both showed.
    QStringList mergeThroughFrame(const QString& file)
    {
        answers << file;
        QStringList texts = runCommand();
        EXPECT_TRUE(w->sceneFiles()->mergePending());
        zeltest::answerModals(
            [&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !w->sceneFiles()->mergePending(); }, 20000)); },
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    texts << box->text();
                modal->close();
            });
        return texts;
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
    ASSERT_TRUE(engine->getSceneLoader()->records().filePath.empty());
    EXPECT_EQ(runCommand(), QStringList{QString::fromUtf8("未打开任何场景！")});
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(w->sceneFiles()->mergePending());
}

TEST_F(SceneMergeWindowTest, CancelledWithoutSavingAnything)
{
    openCopy();
    moveTable();
    const auto before = folderContents(QString::fromStdString(house.string()));
    EXPECT_TRUE(runCommand().isEmpty());
    EXPECT_EQ(asked, 2) << "the open dialog and the merge's";
    EXPECT_FALSE(w->sceneFiles()->mergePending());
    EXPECT_EQ(before, folderContents(QString::fromStdString(house.string())));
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

TEST_F(SceneMergeWindowTest, TheOwnFormTakesThePackageBesideTheMergeFile)
{
    openCopy();
    moveTable();
    const QString revised = merges.path() + QStringLiteral("/osm/");
    const QByteArray oldPackage = readFile(QString::fromStdString((house / "DemoHouse.zip").string()));
    const QByteArray newPackage = readFile(revised + QStringLiteral("DemoHouse.zip"));
    ASSERT_NE(oldPackage, newPackage);
    const fs::path library = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "Module/House/DemoHouse";
    const auto libraryBefore = folderContents(QString::fromStdString(library.string()));

    EXPECT_EQ(mergeThroughFrame(revised + QStringLiteral("DemoHouseRevised.osm")), QStringList())
        << "a merge that goes through shows no box";
    ASSERT_TRUE(scene()->hasEntity("house_annex"));
    EXPECT_EQ("DemoHouse_wall", scene()->getEntity("house_house")->getSubEntity(0)->getMaterialName());
    EXPECT_TRUE(scene()->hasEntity("20001_2"));
    // It is reported where the user sees it.
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral("DemoHouseRevised.osm")))
        << w->statusBar()->currentMessage().toStdString();

    // The package beside the merge file became the house package (the old
    // one kept); the scene was saved before the merge, with the move.
    EXPECT_EQ(newPackage, readFile(QString::fromStdString((house / "DemoHouse.zip").string())));
    EXPECT_EQ(oldPackage, readFile(QString::fromStdString((house / "DemoHouse_bak.zip").string())));
    EXPECT_EQ(newPackage, readFile(revised + QStringLiteral("DemoHouse.zip"))) << "the designer's package stays";
    EXPECT_EQ(libraryBefore, folderContents(QString::fromStdString(library.string())))
        << "the library's demo house is another house";

    // Saved and opened again, the house is the merged one.
    ASSERT_TRUE(engine->getSceneLoader()->writeXmlFile(scenePath.toStdString().c_str()));
    // Written as a save writes it: no save question before the reopening.
    w->session()->document().markSaved();
    answers << scenePath;
    w->sceneFiles()->openScene();
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    EXPECT_TRUE(scene()->hasEntity("house_annex"));
    EXPECT_EQ(Ogre::Vector3(1.25f, 0.0f, 0.75f), scene()->getSceneNode("20001_2")->getPosition());
}

TEST_F(SceneMergeWindowTest, ARefusedMergeNamesItsReasonAndChangesNoFile)
{
    // The revised scene without its package: the house package has no
    // annex; and a merge file that is no XML at all.
    const QString alone = merges.path() + QStringLiteral("/alone/");
    ASSERT_TRUE(QDir().mkpath(alone));
    ASSERT_TRUE(QFile::copy(merges.path() + QStringLiteral("/osm/") + QStringLiteral("DemoHouseRevised.osm"),
                            alone + QStringLiteral("Revised.osm")));
    {
        QFile broken(alone + QStringLiteral("Broken.osm"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("<oe_scene verison=\"1.0\"><entities><entity");
    }
    struct Case {
        QString file;
        QString reason;
    };
    const Case cases[] = {
        {alone + QStringLiteral("Revised.osm"),
         QString::fromUtf8("户型包 %1 中没有 DemoHouseAnnex.mesh。")
             .arg(QString::fromStdString((house / "DemoHouse.zip").string()))},
        {alone + QStringLiteral("Broken.osm"),
         QString::fromUtf8("无法读取合并文件 %1。").arg(alone + QStringLiteral("Broken.osm"))},
    };
    openCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        moveTable();
        const auto houseBefore = folderContents(QString::fromStdString(house.string()));
        const auto mergesBefore = folderContents(merges.path());
        const QStringList shown = mergeThroughFrame(c.file);
        ASSERT_EQ(shown.size(), 1);
        const QStringList lines = shown.front().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), QString::fromUtf8("合并错误，请关闭场景重新合并！"));
        EXPECT_TRUE(lines.mid(1).contains(c.reason)) << shown.front().toStdString();
        EXPECT_EQ(houseBefore, folderContents(QString::fromStdString(house.string())));
        EXPECT_EQ(mergesBefore, folderContents(merges.path()));
        // The scene keeps its house and the unsaved move.
        EXPECT_TRUE(scene()->hasEntity("house_house"));
        EXPECT_FALSE(scene()->hasEntity("house_annex"));
        EXPECT_EQ(Ogre::Vector3(1.25f, 0.0f, 0.75f), scene()->getSceneNode("20001_2")->getPosition());
    }
}

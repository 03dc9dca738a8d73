// The merge command of the signed-in main window, on a copy of the demo
// house in a house folder of its own (its name differs from its file's, as
// a house saved under a new name or fetched from the library): refused
// without an open scene file, nothing saved when the dialog is cancelled,
// refused while a scene loads, the merge of a revised house run by the next
// frame with its progress dialog, the own form's package found beside the
// merge file and put in place with the scene file when the scene is saved
// (and not when it is not, or when the install fails; a save the program's
// end cut short is finished by the next open), and merges that are
// refused with their reason and leave every file and the scene as they
// were. A merge file opened or imported as a scene is refused.
#include "FolderFiles.h"
#include "ShellWindowFixture.h"

#include "CombineScene.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "PlanDesignCommands.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreMesh.h>

#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QGraphicsView>
#include <QMessageBox>
#include <QStatusBar>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

namespace fs = std::filesystem;

namespace {

using zeltest::readFile;
using zeltest::folderContents;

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
        w->sceneSaves()->setSceneOpen(true);   // no save question about an earlier scene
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
    // returns the texts of the boxes both showed. `whileShown` looks at
    // each box the frame's merge shows before it is closed.
    QStringList mergeThroughFrame(const QString& file, const std::function<void(QWidget*)>& whileShown = {})
    {
        answers << file;
        QStringList texts = runCommand();
        EXPECT_TRUE(w->sceneFiles()->mergePending());
        zeltest::answerModals(
            [&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !w->sceneFiles()->mergePending(); }, zeltest::kPatientWaitMs)); },
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    texts << box->text();
                if (whileShown)
                    whileShown(modal);
                modal->close();
            });
        return texts;
    }

    // The windows on screen besides `box` and the main window that show a
    // progress: the merge's dialog, a progress dialog, or any window with a
    // progress bar showing.
    QStringList progressShownBesides(const QWidget* box) const
    {
        QStringList shown;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == box || top == w || !top->isVisible())
                continue;
            const auto bars = top->findChildren<QProgressBar*>();
            const bool barShown =
                std::any_of(bars.begin(), bars.end(), [](const QProgressBar* bar) { return bar->isVisible(); });
            if (qobject_cast<Zel::CombineScene*>(top) || qobject_cast<QProgressDialog*>(top) || barShown)
                shown << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(top->metaObject()->className()),
                                                           top->windowTitle());
        }
        return shown;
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

    // Runs a command, answering each box it shows with `button` (OK when the
    // box has no such button); returns the boxes' texts.
    QStringList runAnswering(const std::function<void()>& command, QMessageBox::StandardButton button)
    {
        return zeltest::answerBoxesWith(command, button);
    }

    // The first part of the house entity's mesh names the material the
    // package's model gives it: the floor in the house as it was made, the
    // walls in the revised house.
    std::string firstHousePart() const
    {
        if (!scene()->hasEntity("house_house"))
            return std::string();
        return scene()->getEntity("house_house")->getMesh()->getSubMesh(0)->getMaterialName();
    }

    QString houseFile(const char* name) const { return QString::fromStdString((house / name).string()); }
    QString revisedOsm() const { return merges.path() + QStringLiteral("/osm/DemoHouseRevised.osm"); }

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
    w->sceneSaves()->setSceneOpen(true);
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
    EXPECT_TRUE(runCommand().isEmpty());
    ASSERT_TRUE(w->sceneFiles()->mergePending());
    ASSERT_NE(w->sceneFiles()->mergeDialog(), nullptr);
    EXPECT_TRUE(w->sceneFiles()->mergeDialog()->isHidden()) << "the dialog shows only while the merge runs";
    EXPECT_EQ(w->sceneFiles()->mergeDialog()->windowTitle(), QString::fromUtf8("正在合并，请稍候... ... ..."));
    EXPECT_FALSE(scene()->hasEntity("house_annex")) << "nothing is merged before the frame";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->sceneFiles()->mergePending(); }, zeltest::kPatientWaitMs));
    ASSERT_TRUE(scene()->hasEntity("house_annex"));
    EXPECT_EQ("DemoHouse_wall", scene()->getEntity("house_house")->getSubEntity(0)->getMaterialName());
    EXPECT_TRUE(scene()->hasEntity("20001_2"));
    EXPECT_TRUE(w->sceneFiles()->mergeDialog()->isHidden());
    EXPECT_EQ(w->sceneFiles()->mergeDialog()->progressBar()->value(), 100);
    // The repacked package waits with the scene for its save.
    EXPECT_TRUE(w->session()->document().housePackageWaits());
    EXPECT_FALSE(fs::exists(house / "DemoHouse_bak.zip"));
    EXPECT_TRUE(w->session()->document().isModified());
}

// With the plan editor on screen the 3D view draws no frames: the merge
// asked for there runs at once all the same, not only once the plan goes.
TEST_F(SceneMergeWindowTest, AMergeAskedForOverThePlanEditorRunsWithoutWaitingForThePlanToGo)
{
    openCopy();
    w->planCommands()->manualCreate();
    ASSERT_TRUE(w->ui().planView->isVisible());
    ASSERT_TRUE(w->view()->visibleRegion().isEmpty()) << "the 3D view is still on screen";
    answers << revisedOsm();
    QStringList said;
    zeltest::answerModals(
        [&] {
            w->action(QStringLiteral("combineSceneAction"))->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w->sceneFiles()->mergePending(); }, zeltest::kPatientWaitMs))
                << "the merge waits for the plan to go";
        },
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                said << box->text();
            modal->close();
        });
    EXPECT_EQ(said, QStringList());
    EXPECT_TRUE(scene()->hasEntity("house_annex"));
    EXPECT_TRUE(w->session()->document().housePackageWaits());
    EXPECT_TRUE(w->ui().planView->isVisible()) << "the plan stays on screen";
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
    const auto houseBefore = folderContents(QString::fromStdString(house.string()));

    EXPECT_EQ(mergeThroughFrame(revised + QStringLiteral("DemoHouseRevised.osm")), QStringList())
        << "a merge that goes through shows no box";
    ASSERT_TRUE(scene()->hasEntity("house_annex"));
    EXPECT_EQ("DemoHouse_wall", scene()->getEntity("house_house")->getSubEntity(0)->getMaterialName());
    EXPECT_TRUE(scene()->hasEntity("20001_2"));
    // It is reported where the user sees it.
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral("DemoHouseRevised.osm")))
        << w->statusBar()->currentMessage().toStdString();

    // The merge changed the open scene only: the package beside the merge
    // file waits with it; the house folder is as it was.
    EXPECT_EQ(houseBefore, folderContents(QString::fromStdString(house.string())));
    const QString staged = w->session()->document().stagedHousePackage();
    EXPECT_EQ(newPackage, readFile(staged));
    EXPECT_EQ(newPackage, readFile(revised + QStringLiteral("DemoHouse.zip"))) << "the designer's package stays";
    EXPECT_EQ(libraryBefore, folderContents(QString::fromStdString(library.string())))
        << "the library's demo house is another house";
    EXPECT_TRUE(w->session()->document().isModified());

    // Saved (文件 → 保存文件 on a house saved in the library): the package and the
    // scene file are in place together, the old package kept as the backup,
    // and nothing of the install is left behind.
    w->sceneSaves()->setSceneOpen(true);
    EXPECT_EQ(runAnswering([&] { w->action(QStringLiteral("saveSceneAction"))->trigger(); }, QMessageBox::Ok),
              QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_FALSE(w->session()->document().isModified());
    EXPECT_FALSE(w->session()->document().housePackageWaits());
    EXPECT_EQ(newPackage, readFile(houseFile("DemoHouse.zip")));
    EXPECT_EQ(oldPackage, readFile(houseFile("DemoHouse_bak.zip")));
    EXPECT_EQ(houseBefore.value(scenePath), readFile(houseFile("DemoHouse_bak.osm")));
    EXPECT_TRUE(readFile(scenePath).contains("house_annex")) << "the scene file lists the merged room";
    EXPECT_TRUE(QDir(QString::fromStdString(house.string()))
                    .entryList(QStringList{QStringLiteral(".*install*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());

    // Opened again, the house is the merged one.
    answers << scenePath;
    w->sceneFiles()->openScene();
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    EXPECT_TRUE(scene()->hasEntity("house_annex"));
    EXPECT_EQ("DemoHouse_wall", firstHousePart());
    EXPECT_EQ(Ogre::Vector3(1.25f, 0.0f, 0.75f), scene()->getSceneNode("20001_2")->getPosition());
    EXPECT_FALSE(QFileInfo::exists(staged)) << "the staged package went with the scene";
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

// A merge changes the open scene only. However the merged scene goes without
// a save, the house's files are byte for byte as the merge found them, and
// the house opened again is read from them: the house as it was made, not
// the merged one the program still had in memory.
TEST_F(SceneMergeWindowTest, AMergeNotSavedLeavesTheHouseAsItWas)
{
    struct Ending {
        const char* what;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"the scene closed, 否 at the save question",
         [&] {
             EXPECT_EQ(runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); },
                                    QMessageBox::No),
                       QStringList{QString::fromUtf8("当前场景未保存！需要保存吗？")});
         }},
        {"the house opened again, 否 at the save question",
         [&] {
             answers << scenePath;
             EXPECT_EQ(runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No),
                       QStringList{QString::fromUtf8("当前场景未保存！需要保存吗？")});
             ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
         }},
        {"the scene dropped as the program's end drops it", [&] { ASSERT_TRUE(w->session()->close()); }},
    };
    for (const char* form : {"osm", "scene"}) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(form) + ": " + ending.what);
            openCopy();
            ASSERT_EQ("DemoHouse_floor", firstHousePart());
            const auto before = folderContents(QString::fromStdString(house.string()));
            const QString file = std::string(form) == "osm"
                                     ? revisedOsm()
                                     : merges.path() + QStringLiteral("/scene/DemoHouse.scene");
            EXPECT_EQ(mergeThroughFrame(file), QStringList());
            ASSERT_TRUE(scene()->hasEntity("house_annex"));
            EXPECT_EQ("DemoHouse_wall", firstHousePart());
            const QString staged = w->session()->document().stagedHousePackage();
            EXPECT_TRUE(QFileInfo(staged).isFile());
            EXPECT_EQ(before, folderContents(QString::fromStdString(house.string())))
                << "the merge wrote nothing into the house folder";

            ending.end();
            EXPECT_EQ(before, folderContents(QString::fromStdString(house.string())));
            EXPECT_FALSE(QFileInfo::exists(staged)) << "the staged package went with the scene";
            EXPECT_TRUE(w->session()->document().stagedHousePackage().isEmpty());

            // Opened again: the house's own model and looks.
            openCopy();
            EXPECT_FALSE(scene()->hasEntity("house_annex"));
            EXPECT_EQ("DemoHouse_floor", firstHousePart());
            EXPECT_FALSE(w->session()->document().isModified());
        }
    }
}

// The save puts the waiting package and the scene file in place in one step:
// when one of them cannot be moved in, the house keeps its old pair (the
// package moved first goes back), the save says so, and a later save puts
// both in place.
TEST_F(SceneMergeWindowTest, AnInstallThatFailsLeavesTheOldPair)
{
    for (const char* failing : {"DemoHouse.zip", "DemoHouse.osm"}) {
        SCOPED_TRACE(failing);
        openCopy();
        const QByteArray oldPackage = readFile(houseFile("DemoHouse.zip"));
        const QByteArray oldScene = readFile(scenePath);
        EXPECT_EQ(mergeThroughFrame(revisedOsm()), QStringList());
        ASSERT_TRUE(scene()->hasEntity("house_annex"));
        const QByteArray newPackage = readFile(w->session()->document().stagedHousePackage());
        ASSERT_FALSE(newPackage.isEmpty());

        const QString refused = houseFile(failing);
        w->session()->document().setFileMove([refused](const QString& from, const QString& to, QString* error) {
            if (to == refused) {
                *error = QStringLiteral("simulated failure");
                return false;
            }
            return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        });
        w->sceneSaves()->setSceneOpen(true);
        const QStringList said =
            runAnswering([&] { w->action(QStringLiteral("saveSceneAction"))->trigger(); }, QMessageBox::Ok);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.front().startsWith(QString::fromUtf8("场景未保存"))) << said.front().toStdString();
        // The user reads it in Chinese; the system's own words go to the log.
        EXPECT_FALSE(said.front().contains(QStringLiteral("simulated failure"))) << said.front().toStdString();
        EXPECT_FALSE(shell->takeLog().filter(QStringLiteral("simulated failure")).isEmpty())
            << "the log does not give the reason";
        EXPECT_EQ(oldPackage, readFile(houseFile("DemoHouse.zip")));
        EXPECT_EQ(oldScene, readFile(scenePath));
        EXPECT_TRUE(QDir(QString::fromStdString(house.string()))
                        .entryList(QStringList{QStringLiteral(".*install*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
        EXPECT_TRUE(w->session()->document().isModified());
        EXPECT_TRUE(w->session()->document().housePackageWaits());

        // Saved again once the files can move: both are in place. (A save
        // that failed names the house again through the page; here the
        // house stays the one saved in the library.)
        w->session()->document().setFileMove({});
        w->sceneSaves()->setSceneOpen(true);
        EXPECT_EQ(runAnswering([&] { w->action(QStringLiteral("saveSceneAction"))->trigger(); }, QMessageBox::Ok),
                  QStringList{QString::fromUtf8("成功保存当前场景!")});
        EXPECT_EQ(newPackage, readFile(houseFile("DemoHouse.zip")));
        EXPECT_EQ(oldPackage, readFile(houseFile("DemoHouse_bak.zip")));
        EXPECT_TRUE(readFile(scenePath).contains("house_annex"));
        EXPECT_FALSE(w->session()->document().isModified());

        // The next case starts from the house as it was made.
        ASSERT_TRUE(w->session()->close());
        ASSERT_TRUE(QFile::remove(houseFile("DemoHouse_bak.zip")));
        ASSERT_TRUE(QFile::remove(houseFile("DemoHouse_bak.osm")));
        for (const auto& [name, bytes] : {std::pair{"DemoHouse.zip", oldPackage}, std::pair{"DemoHouse.osm", oldScene}}) {
            QFile file(houseFile(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
    }
}

// A save whose program ended between its two moves (the package in, the
// scene file not yet) leaves the merged package beside the old scene file.
// The next open of the house finishes that save before it reads the file:
// the house opens as it was saved, merged room and all, not the old scene
// over the new package's model.
TEST_F(SceneMergeWindowTest, ASaveCutShortBetweenItsMovesIsFinishedWhenTheHouseOpensAgain)
{
    openCopy();
    const QByteArray oldScene = readFile(scenePath);
    EXPECT_EQ(mergeThroughFrame(revisedOsm()), QStringList());
    ASSERT_TRUE(scene()->hasEntity("house_annex"));
    const QByteArray newPackage = readFile(w->session()->document().stagedHousePackage());

    // The house folder as it stands at the instant the scene file would
    // move in is kept aside: that is what the program's end there leaves
    // (its lock on the folder goes with it).
    QTemporaryDir ended;
    ASSERT_TRUE(ended.isValid());
    const fs::path endedHouse = fs::path(ended.path().toStdString()) / "house";
    w->session()->document().setFileMove([&](const QString& from, const QString& to, QString* error) {
        if (to == scenePath) {
            fs::copy(house, endedHouse, fs::copy_options::recursive);
            *error = QStringLiteral("the program ends here");
            return false;
        }
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    });
    w->sceneSaves()->setSceneOpen(true);
    runAnswering([&] { w->action(QStringLiteral("saveSceneAction"))->trigger(); }, QMessageBox::Ok);
    w->session()->document().setFileMove({});
    ASSERT_TRUE(fs::exists(endedHouse)) << "the save never reached the scene file's move";
    ASSERT_TRUE(w->session()->close());
    fs::remove_all(house);
    fs::rename(endedHouse, house);
    ASSERT_EQ(newPackage, readFile(houseFile("DemoHouse.zip")));
    ASSERT_EQ(oldScene, readFile(scenePath)) << "the end leaves the new package beside the old scene";

    openCopy();
    EXPECT_TRUE(scene()->hasEntity("house_annex"));
    EXPECT_EQ("DemoHouse_wall", firstHousePart());
    EXPECT_FALSE(w->session()->document().isModified());
    EXPECT_TRUE(readFile(scenePath).contains("house_annex"));
    EXPECT_EQ(newPackage, readFile(houseFile("DemoHouse.zip")));
    EXPECT_EQ(oldScene, readFile(houseFile("DemoHouse_bak.osm")));
    EXPECT_TRUE(QDir(QString::fromStdString(house.string()))
                    .entryList(QStringList{QStringLiteral(".*install*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    EXPECT_FALSE(shell->takeLog().filter(QStringLiteral("was finished")).isEmpty())
        << "the log does not say the save was finished";
}

// What a cut-short save left that cannot be finished (here a list naming a
// file outside the house folder) is told, and the house is not opened: the
// scene open before stays, and the house's files stay as they are.
TEST_F(SceneMergeWindowTest, ASaveLeftUnfinishedThatCannotBeFinishedIsToldAndNothingOpens)
{
    openCopy();
    moveTable();
    w->session()->document().panelEdited();
    const QString left = houseFile(".DemoHouse-install-a1B2c3");
    ASSERT_TRUE(QDir().mkpath(left));
    {
        QFile list(left + QStringLiteral("/ready"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("DemoHouse.zip\n../DemoHouse.osm\n");
    }
    const auto before = folderContents(QString::fromStdString(house.string()));

    answers << scenePath;
    const QStringList said = runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No);
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said.front(), QString::fromUtf8("当前场景未保存！需要保存吗？"));
    EXPECT_TRUE(said.back().startsWith(QString::fromUtf8("无法打开场景文件：") + scenePath));
    EXPECT_TRUE(said.back().contains(QString::fromUtf8("程序中途退出"))) << said.back().toStdString();
    EXPECT_FALSE(w->session()->isLoading());
    EXPECT_EQ(Ogre::Vector3(1.25f, 0.0f, 0.75f), scene()->getSceneNode("20001_2")->getPosition())
        << "the open scene stays, with its change";
    EXPECT_TRUE(w->session()->document().isModified());
    EXPECT_EQ(before, folderContents(QString::fromStdString(house.string())));
}

// A merge the program refuses changes nothing: the scene is not counted as
// changed, and closing it asks nothing.
TEST_F(SceneMergeWindowTest, ARefusedMergeLeavesTheSceneUnchanged)
{
    const QString broken = merges.path() + QStringLiteral("/Broken.osm");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<oe_scene><entities><entity");
    }
    openCopy();
    ASSERT_FALSE(w->session()->document().isModified());
    const QStringList shown = mergeThroughFrame(broken);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith(QString::fromUtf8("合并错误，请关闭场景重新合并！")));
    EXPECT_FALSE(w->session()->document().isModified());
    EXPECT_TRUE(runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); }, QMessageBox::Cancel)
                    .isEmpty())
        << "no save question";
    EXPECT_TRUE(engine->getSceneLoader()->records().filePath.empty()) << "the scene closed";
}

// A merge that is refused has ended: its progress dialog is gone before the
// box that says why is shown, whatever the refusal and whichever the form.
TEST_F(SceneMergeWindowTest, ARefusedMergeClosesItsProgressBeforeItSaysWhy)
{
    const QString alone = merges.path() + QStringLiteral("/alone/");
    ASSERT_TRUE(QDir().mkpath(alone));
    ASSERT_TRUE(QFile::copy(revisedOsm(), alone + QStringLiteral("Revised.osm")));
    ASSERT_TRUE(QFile::copy(merges.path() + QStringLiteral("/scene/DemoHouse.scene"),
                            alone + QStringLiteral("Revised.scene")));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(alone + QStringLiteral("Broken.osm"), "<oe_scene><entities><entity"));
    ASSERT_TRUE(write(alone + QStringLiteral("Other.scene"), "<oe_scene><entities/></oe_scene>"));
    struct Case {
        const char* what;
        QString file;
    };
    const Case cases[] = {
        {"the own form, no XML", alone + QStringLiteral("Broken.osm")},
        {"the own form, no package holds its meshes", alone + QStringLiteral("Revised.osm")},
        {"dotScene, no scene", alone + QStringLiteral("Other.scene")},
        {"dotScene, its folder lacks its meshes", alone + QStringLiteral("Revised.scene")},
    };
    openCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList besideBoxes;
        const QStringList shown = mergeThroughFrame(c.file, [&](QWidget* box) {
            besideBoxes << progressShownBesides(box);
        });
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.back().startsWith(QString::fromUtf8("合并错误，请关闭场景重新合并！")))
            << shown.back().toStdString();
        EXPECT_TRUE(besideBoxes.isEmpty())
            << "shown behind the box: " << besideBoxes.join(QStringLiteral(", ")).toStdString();
        ASSERT_NE(w->sceneFiles()->mergeDialog(), nullptr);
        EXPECT_TRUE(w->sceneFiles()->mergeDialog()->isHidden());
        EXPECT_FALSE(scene()->hasEntity("house_annex"));
    }
}

// A house package that changed on disk between two opens is read again
// from the disk: the program keeps no archive of the house it closed.
TEST_F(SceneMergeWindowTest, AHousePackageIsReadAgainFromDiskWhenTheHouseOpensAgain)
{
    openCopy();
    ASSERT_EQ("DemoHouse_floor", firstHousePart());
    // The revised package takes the house package's place (a new file, as a
    // copy from elsewhere makes it).
    const QString package = houseFile("DemoHouse.zip");
    ASSERT_TRUE(QFile::copy(merges.path() + QStringLiteral("/osm/DemoHouse.zip"), package + QStringLiteral(".tmp")));
    ASSERT_EQ(0, std::rename(QFile::encodeName(package + QStringLiteral(".tmp")).constData(),
                             QFile::encodeName(package).constData()));
    openCopy();
    EXPECT_EQ("DemoHouse_wall", firstHousePart());
}

// A revised house in the merge form (its parts inside the exporter's
// "Dummy01" group) opened with Ctrl+O, or imported, is a file to merge, not
// a scene: the open's check refuses it with one box that says so and points
// to 合并场景. The open house stays open as it was, no load starts, no
// house folder is made, and the merge file and its folder keep their bytes.
TEST_F(SceneMergeWindowTest, AMergeFileOpenedOrImportedAsASceneIsRefusedAndNothingChanges)
{
    openCopy();
    moveTable();
    w->session()->document().panelEdited();
    const QString mergeFolder = merges.path() + QStringLiteral("/osm");
    const auto mergeFiles = folderContents(mergeFolder);
    const auto houseFiles = folderContents(QString::fromStdString(house.string()));
    const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House");
    const QStringList houses = QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const std::size_t objects = engine->getSceneLoader()->records().entities.size();
    const QString expected =
        QString::fromUtf8("无法打开场景文件：%1\n这是用于合并的户型文件，不能直接打开。请先打开要更新户型的场景，"
                          "再用“文件 → 合并场景”把它合并进去。详细原因已写入日志。")
            .arg(revisedOsm());
    ASSERT_EQ(w->action(QStringLiteral("combineSceneAction"))->text(), QString::fromUtf8("合并场景"));

    const struct {
        const char* what;
        std::function<void()> command;
    } cases[] = {
        {"Ctrl+O", [&] { QTest::keyClick(w->view(), Qt::Key_O, Qt::ControlModifier); }},
        {"导入场景", [&] { w->action(QStringLiteral("importSceneAction"))->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers = QStringList{revisedOsm()};
        asked = 0;
        shell->takeLog();
        // The save question is answered 否: the changed house goes only for a
        // file that opens.
        const QStringList texts = runAnswering(c.command, QMessageBox::No);
        EXPECT_EQ(asked, 1) << "the open dialog was not asked";
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.back().toStdString(), expected.toStdString());
        EXPECT_EQ(texts.filter(QString::fromUtf8("合并")).size(), 1) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(w->session()->isLoading());
        EXPECT_EQ(w->session()->document().file(), scenePath);
        EXPECT_TRUE(w->session()->document().isModified());
        EXPECT_EQ(engine->getSceneLoader()->records().entities.size(), objects);
        EXPECT_EQ(scene()->getSceneNode("20001_2")->getPosition(), Ogre::Vector3(1.25f, 0.0f, 0.75f));
        EXPECT_EQ(firstHousePart(), "DemoHouse_floor");
        EXPECT_EQ(folderContents(mergeFolder), mergeFiles) << "the merge file's folder changed";
        EXPECT_EQ(folderContents(QString::fromStdString(house.string())), houseFiles);
        EXPECT_EQ(QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot), houses) << "a house folder was left";
        bool logged = false;
        for (const QString& line : shell->takeLog())
            logged = logged || (line.contains(revisedOsm()) && line.contains(QStringLiteral("Dummy01")));
        EXPECT_TRUE(logged) << "the log does not say why";
    }
}

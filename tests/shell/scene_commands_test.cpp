// The scene commands of the signed-in main window, driven as a user drives
// them (keys, actions, the recent-files menu, the save question), on the
// demo house: the scene state, the title, the recent-file list and the
// editor's settings after each step; a recent file that is gone; the import
// of a foreign folder as a new house (also one whose scene file says UTF-8
// but holds GB2312); every command refused while a scene loads. The open dialog is answered through the window's dialog seam; the
// editor's settings live in a temporary folder.
#include "FolderFiles.h"
#include "ShellWindowFixture.h"
#include "EnglishWords.h"

#include "CHouseSkin.h"
#include "CameraCommands.h"
#include "CameraPose.h"
#include "EditCommands.h"
#include "SceneFileCommands.h"

#include "EditorSession.h"
#include "GraphicsSettingsWidget.h"
#include "RecentFiles.h"
#include "SaveHouseInfoView.h"
#include "LoadingOverlay.h"
#include "OgreEditorSystem.h"
#include "ZelFileAccess.h"
#include "ZelZipArchive.h"
#include "PatientWait.h"

#include <OgreSceneManager.h>

#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

using zeltest::englishWordsIn;
using zeltest::readFile;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Every file and folder below folder with its bytes.
QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(path, QFileInfo(path).isDir() ? QByteArray("folder") : readFile(path));
    }
    return contents;
}

// The editor's own settings, kept out of the user's home for these tests.
QTemporaryDir& settingsFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The answers the open dialog gives, and what it was asked.
struct DialogScript {
    QStringList answers;
    int asked = 0;
    QString folder;
    QString filter;
    QString preselected;
};

class SceneCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(settingsFolder().isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder().path());
    }

    void SetUp() override
    {
        shell = &zeltest::ShellWindow::get();
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        w = shell->window();
        engine = w->engine();
        ASSERT_NE(engine, nullptr);
        // Settings written here land in the temporary folder.
        ASSERT_TRUE(QSettings().fileName().startsWith(settingsFolder().path())) << QSettings().fileName().toStdString();
        programFolder = QCoreApplication::applicationDirPath();
        demo = programFolder + QStringLiteral("/Module/House/DemoHouse/DemoHouse.osm");
        ASSERT_TRUE(QFileInfo(demo).isFile()) << "the demo library is missing";
        for (const QString& file : w->recentFiles()->files())
            w->recentFiles()->remove(file);
        w->commandHost().updateRecentFileMenu();
        w->sceneFiles()->openFileDialog = [this](QWidget*, const QString&, const QString& folder, const QString& filter,
                                   QString* selected) {
            ++script.asked;
            script.folder = folder;
            script.filter = filter;
            script.preselected = selected ? *selected : QString();
            if (selected)
                *selected = filter;
            return script.answers.isEmpty() ? QString() : script.answers.takeFirst();
        };
        shell->takeLog();
    }

    void TearDown() override
    {
        if (w) {
            w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;
            // A load a failed test left under way ends before the next test.
            if (w->session() && w->session()->isLoading())
                zeltest::waitForSceneLoaded(*w->session(), w->view());
        }
    }

    static QString editorSetting(const char* key)
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("ZelEditor"));
        return settings.value(QString::fromLatin1(key), QStringLiteral("<absent>")).toString();
    }

    QString storedRecentEntry(int index) const
    {
        QSettings stored(programFolder + QStringLiteral("/settings.cfg"), QSettings::IniFormat);
        if (index >= stored.value(QStringLiteral("Recentfiles/count"), 0).toInt())
            return QStringLiteral("<none>");
        return stored.value(QStringLiteral("Recentfiles/entry%1").arg(index)).toString();
    }

    QStringList recentMenuEntries() const
    {
        QStringList entries;
        for (QAction* a : w->ui().recentFilesMenu->actions())
            entries << a->text();
        return entries;
    }

    // Runs a command; the save question (if it comes) gets the button.
    // Returns the texts of the message boxes shown.
    QStringList runAnswering(const std::function<void()>& command, QMessageBox::StandardButton button)
    {
        return zeltest::answerBoxesWith(command, button);
    }

    bool loaded() { return zeltest::waitForSceneLoaded(*w->session(), w->view()); }

    // A foreign folder: the demo house's files loose, its scene "villa.osm"
    // naming the house package of an import. The package's members.
    void writeForeignVilla(const QString& source, std::vector<std::string>* members)
    {
        const std::string demoPackage =
            (programFolder + QStringLiteral("/Module/House/DemoHouse/DemoHouse.zip")).toStdString();
        ASSERT_TRUE(ZelCore::ZelZipArchive::listMembers(demoPackage, *members));
        for (const std::string& member : *members) {
            std::string bytes;
            ASSERT_TRUE(ZelCore::ZelZipArchive::readMember(demoPackage, member, bytes));
            writeFile(source + QLatin1Char('/') + QString::fromStdString(member), QByteArray::fromStdString(bytes));
        }
        QByteArray scene = readFile(demo);
        scene.replace("name=\"DemoHouse.zip\"", "name=\"house.zip\"");
        writeFile(source + QStringLiteral("/villa.osm"), scene);
    }

    // The demo house open and changed since it was opened.
    void openChangedDemo()
    {
        w->sceneSaves()->setSceneOpen(false);
        script.answers << demo;
        runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No);
        ASSERT_TRUE(loaded());
        ASSERT_EQ(sceneFile(), demo.toStdString());
        w->session()->document().panelEdited();
        w->sceneFiles()->setSceneSource(Zel::SceneSource::Opened);
    }

    std::string sceneFile() const { return engine->getSceneLoader()->records().filePath; }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    QString programFolder;
    QString demo;
    DialogScript script;
};

TEST_F(SceneCommandsTest, OpenCloseAndReopenTheDemoHouse)
{
    // No scene file is loaded: no question, whatever sceneOpen says.
    w->sceneSaves()->setSceneOpen(false);
    w->sceneFiles()->setSceneSource(Zel::SceneSource::None);
    script.answers << demo;

    // Open with Ctrl+O in the 3D view.
    QStringList boxes = runAnswering([&] { QTest::keyClick(w->view(), Qt::Key_O, Qt::ControlModifier); },
                                     QMessageBox::Cancel);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(script.asked, 1);
    EXPECT_EQ(script.filter, QStringLiteral("Osm File (*.osm *.scene)"));
    EXPECT_EQ(script.folder, programFolder + QStringLiteral("/Module/House"));
    EXPECT_EQ(script.preselected, QString());
    // The load is requested; the session starts it from the event loop.
    EXPECT_EQ(engine->getSceneState(), SCENE_LOAD_REQUESTED);
    EXPECT_FALSE(engine->getIsInitialised());
    EXPECT_EQ(engine->getFilePath(), demo.toStdString());
    EXPECT_EQ(engine->getCurrentScene(), "DemoHouse");
    EXPECT_TRUE((w->loadingOverlay() && !w->loadingOverlay()->isHidden()));
    EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::Opened);
    EXPECT_FALSE(w->sceneSaves()->state().sceneOpen);
    // The title names the scene that is open.
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Quorvane(Beta1.0)        DemoHouse"));
    EXPECT_EQ(w->recentFiles()->files(), QStringList{demo});
    EXPECT_EQ(recentMenuEntries(), QStringList{demo});
    EXPECT_TRUE(w->ui().recentFilesMenu->isEnabled());
    EXPECT_EQ(storedRecentEntry(0), demo);
    EXPECT_EQ(editorSetting("oldDotsceneOpenPath"), programFolder + QStringLiteral("/Module/House/DemoHouse"));
    EXPECT_EQ(editorSetting("selectedDotsceneOpenFilter"), QStringLiteral("Osm File (*.osm *.scene)"));
    EXPECT_EQ(w->sceneFiles()->state().programFolder, programFolder);

    ASSERT_TRUE(loaded());
    EXPECT_EQ(sceneFile(), demo.toStdString());
    EXPECT_FALSE((w->loadingOverlay() && !w->loadingOverlay()->isHidden()));
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));

    // Close through its action: the scene changed (through a panel: no step
    // of the undo list), so the question comes. Cancel keeps everything.
    w->session()->document().panelEdited();
    boxes = runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); }, QMessageBox::Cancel);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("当前场景未保存！需要保存吗？")});
    EXPECT_EQ(sceneFile(), demo.toStdString());
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    // No: the scene is replaced by an empty one; the rest stays. The
    // camera, left looking down from inside the house, sees the empty world
    // as at start-up: from the origin, level (not below the sky).
    Ogre::Camera* camera = engine->getOgreCamera();
    ZelCore::setCameraPosition(camera, Ogre::Vector3(3.0f, 1.6f, -2.0f));
    ZelCore::setCameraOrientation(camera, Ogre::Quaternion(Ogre::Degree(-50), Ogre::Vector3::UNIT_X));
    boxes = runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); }, QMessageBox::No);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(ZelCore::cameraPosition(camera), Ogre::Vector3::ZERO);
    EXPECT_TRUE(ZelCore::cameraOrientation(camera).equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-4f)));
    EXPECT_EQ(sceneFile(), "");
    EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity("house_house"));
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Quorvane(Beta1.0)        未命名场景"));
    EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::Opened);
    EXPECT_EQ(w->recentFiles()->files(), QStringList{demo});
    EXPECT_EQ(script.asked, 1);

    // Reopen from the recent-files menu: no question (no scene file loaded),
    // the scene is named from its path again, the flags stay.
    ASSERT_EQ(w->ui().recentFilesMenu->actions().size(), 1);
    boxes = runAnswering([&] { w->ui().recentFilesMenu->actions().first()->trigger(); }, QMessageBox::Cancel);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(engine->getSceneState(), SCENE_LOAD_REQUESTED);
    EXPECT_EQ(engine->getFilePath(), demo.toStdString());
    EXPECT_EQ(engine->getCurrentScene(), "DemoHouse");
    EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::Opened);
    EXPECT_FALSE(w->sceneSaves()->state().sceneOpen);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Quorvane(Beta1.0)        DemoHouse"));
    EXPECT_EQ(w->recentFiles()->files(), QStringList{demo});
    EXPECT_EQ(storedRecentEntry(0), demo);
    EXPECT_EQ(script.asked, 1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(sceneFile(), demo.toStdString());
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));

    // Changed again and closed for good with Ctrl+F4 in the 3D view.
    w->session()->document().panelEdited();
    boxes = runAnswering([&] { QTest::keyClick(w->view(), Qt::Key_F4, Qt::ControlModifier); }, QMessageBox::No);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(sceneFile(), "");
}

// With no scene open, 保存文件 and 另存文件, from the menu or as Ctrl+S and
// Ctrl+A in the 3D view, say there is nothing to save, and save nothing.
TEST_F(SceneCommandsTest, SavingWithNoSceneOpenSaysThereIsNothingToSave)
{
    ASSERT_TRUE(w->session()->close());
    ASSERT_EQ(sceneFile(), "");
    const QString library = programFolder + QStringLiteral("/Module/House");
    const QStringList houses = QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    struct Way {
        const char* how;
        std::function<void()> run;
    };
    const Way ways[] = {
        {"保存文件", [this] { w->action(QStringLiteral("saveSceneAction"))->trigger(); }},
        {"另存文件", [this] { w->action(QStringLiteral("saveAsSceneAction"))->trigger(); }},
        {"Ctrl+S", [this] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); }},
        {"Ctrl+A", [this] { QTest::keyClick(w->view(), Qt::Key_A, Qt::ControlModifier); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.how);
        const QStringList boxes = runAnswering(way.run, QMessageBox::Ok);
        EXPECT_EQ(boxes.join(QLatin1Char('|')).toStdString(), "未打开任何场景，没有可保存的内容！");
        EXPECT_FALSE(w->saveHouseDialog()->isVisible()) << "a house is offered for saving";
    }
    EXPECT_EQ(QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), houses);
    EXPECT_EQ(sceneFile(), "");
}

TEST_F(SceneCommandsTest, EveryCommandIsRefusedWhileASceneLoads)
{
    script.answers << demo;
    w->sceneFiles()->openScene();
    ASSERT_EQ(engine->getSceneState(), SCENE_LOAD_REQUESTED);
    const QString other = QDir::temp().filePath(QStringLiteral("zel_refused_scene.osm"));
    writeFile(other, "<oe_scene/>");
    w->recentFiles()->add(other);
    const QStringList recent = w->recentFiles()->files();
    const Zel::SceneSource sourceBefore = w->sceneFiles()->state().sceneSource;
    // Requested, then running: each command changes nothing and says why.
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase == 0 ? "requested" : "running");
        if (phase == 1) {
            // The loading thread starts from the event loop.
            ASSERT_TRUE(QTest::qWaitFor([&] { return engine->getSceneState() != SCENE_LOAD_REQUESTED; }, zeltest::kPatientWaitMs));
            if (!w->session()->isLoading())
                break; // loaded before it could be watched
        }
        script.answers = QStringList{other};
        const std::function<void()> commands[] = {
            [&] { w->sceneFiles()->openScene(); },
            [&] { w->sceneFiles()->importScene(); },
            [&] { w->sceneFiles()->closeScene(); },
            [&] { w->sceneFiles()->showOpenView(); },
            [&] { w->sceneFiles()->openRecentFile(other); },
            [&] { w->sceneFiles()->onSceneOpened(other, QStringLiteral("other")); },
        };
        for (const auto& command : commands) {
            shell->takeLog();
            const QStringList boxes = runAnswering(command, QMessageBox::No);
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(engine->getFilePath(), demo.toStdString());
            EXPECT_EQ(w->recentFiles()->files(), recent);
            EXPECT_EQ(w->sceneFiles()->state().sceneSource, sourceBefore);
            EXPECT_FALSE(shell->takeLog().filter(QStringLiteral("is refused until it is done")).isEmpty());
        }
        EXPECT_EQ(script.asked, 1);
    }
    ASSERT_TRUE(loaded());
    EXPECT_EQ(sceneFile(), demo.toStdString());
    w->recentFiles()->remove(other);
    QFile::remove(other);
    w->sceneSaves()->setSceneOpen(true);
    w->sceneFiles()->closeScene();
    EXPECT_EQ(sceneFile(), "");
}

TEST_F(SceneCommandsTest, ARecentFileThatIsGoneIsReportedAndDropped)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString gone = temp.filePath(QStringLiteral("gone.osm"));
    writeFile(gone, "<oe_scene/>");
    w->recentFiles()->add(demo);
    w->recentFiles()->add(gone);
    w->recentFiles()->save();
    w->commandHost().updateRecentFileMenu();
    ASSERT_EQ(recentMenuEntries(), (QStringList{gone, demo}));
    ASSERT_TRUE(QFile::remove(gone));
    const SCENESTATE state = engine->getSceneState();

    const QStringList boxes =
        runAnswering([&] { w->ui().recentFilesMenu->actions().first()->trigger(); }, QMessageBox::Ok);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(gone));
    EXPECT_FALSE(shell->takeLog().filter(QStringLiteral("no longer exists")).isEmpty());
    EXPECT_EQ(w->recentFiles()->files(), QStringList{demo});
    EXPECT_EQ(recentMenuEntries(), QStringList{demo});
    EXPECT_EQ(storedRecentEntry(0), demo);
    EXPECT_EQ(storedRecentEntry(1), QStringLiteral("<none>"));
    // Nothing was loaded.
    EXPECT_EQ(engine->getSceneState(), state);
    EXPECT_TRUE(engine->getIsInitialised());
}

// A house opened from a folder outside the library: the next open dialog
// starts in that folder, and once it is gone, in the program's library.
TEST_F(SceneCommandsTest, TheOpenDialogStartsInTheFolderOfTheLastSceneOpenedWhileItIsThere)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString outside = temp.filePath(QStringLiteral("plans"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString demoFolder = QFileInfo(demo).absolutePath();
    for (const QString& name : QDir(demoFolder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(demoFolder + QLatin1Char('/') + name, outside + QLatin1Char('/') + name));
    const QString scene = outside + QStringLiteral("/DemoHouse.osm");

    script.answers << scene;
    runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No);
    ASSERT_TRUE(loaded());
    ASSERT_EQ(sceneFile(), scene.toStdString());

    // The next dialog, cancelled: it started where the house lies.
    runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No);
    EXPECT_EQ(script.asked, 2);
    EXPECT_EQ(script.folder, outside);
    EXPECT_EQ(sceneFile(), scene.toStdString());

    // The folder gone: the program's house library.
    runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); }, QMessageBox::No);
    ASSERT_EQ(sceneFile(), "");
    ASSERT_TRUE(QDir(outside).removeRecursively());
    runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No);
    EXPECT_EQ(script.asked, 3);
    EXPECT_EQ(script.folder, programFolder + QStringLiteral("/Module/House"));
}

TEST_F(SceneCommandsTest, ImportingAForeignFolderMakesANewHouseAndLeavesTheOriginal)
{
    // A foreign folder: the demo house's files loose, its scene naming the
    // house package of an import, a sub-folder and a note.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString source = temp.filePath(QStringLiteral("villa"));
    std::vector<std::string> members;
    ASSERT_NO_FATAL_FAILURE(writeForeignVilla(source, &members));
    const QByteArray scene = readFile(source + QStringLiteral("/villa.osm"));
    writeFile(source + QStringLiteral("/readme.txt"), "a note");
    writeFile(source + QStringLiteral("/extra/spare.jpg"), "spare picture");
    const QMap<QString, QByteArray> before = folderContents(source);

    w->sceneFiles()->setSceneSource(Zel::SceneSource::None);
    w->sceneSaves()->setSceneOpen(true);
    script.answers << source + QStringLiteral("/villa.osm");
    const QStringList boxes =
        runAnswering([&] { w->action(QStringLiteral("importSceneAction"))->trigger(); }, QMessageBox::Cancel);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(script.asked, 1);
    ASSERT_EQ(engine->getSceneState(), SCENE_LOAD_REQUESTED);

    const QString houseName = QString::fromStdString(engine->getCurrentScene());
    ASSERT_TRUE(houseName.startsWith(QStringLiteral("demo_"))) << houseName.toStdString();
    // "demo_" and the month, day, hour, minute and second.
    EXPECT_EQ(houseName.size(), 5 + 10);
    const QString folder = programFolder + QStringLiteral("/Module/House/") + houseName;
    EXPECT_EQ(engine->getFilePath(), (folder + QStringLiteral("/house.osm")).toStdString());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("house.osm"), QStringLiteral("house.zip")}));
    EXPECT_EQ(readFile(folder + QStringLiteral("/house.osm")), scene);
    std::vector<std::string> packed;
    ASSERT_TRUE(ZelCore::ZelZipArchive::listMembers((folder + QStringLiteral("/house.zip")).toStdString(), packed));
    std::vector<std::string> expected = members;
    expected.push_back("extra/spare.jpg");
    expected.push_back("readme.txt");
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) {
                  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
              });
    EXPECT_EQ(packed, expected);
    EXPECT_TRUE(engine->isDownloaded("house.zip"));
    // An imported house has no name of its own until it is saved.
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Quorvane(Beta1.0)        未命名场景"));
    EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::Imported);
    EXPECT_FALSE(w->sceneSaves()->state().sceneOpen);
    EXPECT_TRUE(engine->getAddEffect());
    EXPECT_TRUE(w->recentFiles()->files().isEmpty());

    ASSERT_TRUE(loaded());
    EXPECT_EQ(sceneFile(), (folder + QStringLiteral("/house.osm")).toStdString());
    // The house itself came out of the new package.
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));

    // The original folder is as it was: names and bytes.
    EXPECT_EQ(folderContents(source), before);

    // Discarded unsaved: the import's own house folder goes with the scene.
    const QStringList asked =
        runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); }, QMessageBox::No);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(sceneFile(), "");
    EXPECT_FALSE(engine->getAddEffect());
    EXPECT_FALSE(engine->isDownloaded("house.zip"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    Zel::SceneFileCommands::removeFolderTree(folder);
    EXPECT_EQ(QDir(source).entryList(QDir::Files).size(), static_cast<int>(members.size()) + 2);
}

// A scene file that says it is UTF-8 but holds GB2312 text (an editor kept
// the declaration and saved in the old code page): imported, the copy keeps
// its bytes, and the scene opens with its names as the bytes spell them.
TEST_F(SceneCommandsTest, AnImportedFileThatSaysUtf8ButHoldsGb2312OpensWithItsNames)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString source = temp.filePath(QStringLiteral("villa"));
    std::vector<std::string> members;
    ASSERT_NO_FATAL_FAILURE(writeForeignVilla(source, &members));
    // The chair becomes 沙发_2 (GB2312 bytes) under a UTF-8 declaration; the
    // demo house's scheme 演示皮肤 is GB2312 in the file already.
    QByteArray scene = readFile(source + QStringLiteral("/villa.osm"));
    ASSERT_EQ(scene.count("name=\"20005_2\""), 2) << "the demo house no longer lists the chair as this test expects";
    scene.replace("name=\"20005_2\"", "name=\"\xC9\xB3\xB7\xA2_2\"");
    scene.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
    writeFile(source + QStringLiteral("/villa.osm"), scene);

    w->sceneFiles()->setSceneSource(Zel::SceneSource::None);
    w->sceneSaves()->setSceneOpen(true);
    script.answers << source + QStringLiteral("/villa.osm");
    const QStringList boxes =
        runAnswering([&] { w->action(QStringLiteral("importSceneAction"))->trigger(); }, QMessageBox::Cancel);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(loaded());
    const QString folder = QFileInfo(QString::fromStdString(sceneFile())).absolutePath();
    EXPECT_EQ(readFile(folder + QStringLiteral("/house.osm")), scene) << "the import changed the file's bytes";

    const std::string sofa = "沙发_2";
    EXPECT_NE(engine->getSceneLoader()->records().findEntity(sofa), nullptr);
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity(sofa));
    EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    ASSERT_NE(engine->getHouseSkin(), nullptr);
    EXPECT_EQ(engine->getHouseSkin()->getSkinAlias(), std::vector<std::string>{"演示皮肤"});
    bool toldInLog = false;
    for (const QString& line : shell->takeLog())
        toldInLog = toldInLog || (line.contains(QStringLiteral("house.osm")) && line.contains(QStringLiteral("GB18030")));
    EXPECT_TRUE(toldInLog) << "the log does not say the file was read as GB18030";

    runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); }, QMessageBox::No);
    EXPECT_FALSE(QFileInfo::exists(folder));
    Zel::SceneFileCommands::removeFolderTree(folder);
}

// 导入场景 on a changed house answered 否: the house goes only for a file
// that was chosen and opens. A cancelled dialog, or a file that cannot be
// opened (said, naming it), leaves the house open as it was and no new
// house folder in the library.
TEST_F(SceneCommandsTest, AnImportAnsweredNoKeepsTheHouseUntilAFileThatOpensWasChosen)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString source = temp.filePath(QStringLiteral("villa"));
    std::vector<std::string> members;
    ASSERT_NO_FATAL_FAILURE(writeForeignVilla(source, &members));
    const QByteArray good = readFile(source + QStringLiteral("/villa.osm"));
    writeFile(source + QStringLiteral("/truncated.osm"), good.left(good.size() / 2));
    writeFile(source + QStringLiteral("/catalogue.scene"), QByteArray("<catalogue><item/></catalogue>"));
    const QByteArray page("<html><head><title>Home</title></head><body><p>x</p></body></html>");
    writeFile(source + QStringLiteral("/page.osm"), page);
    writeFile(source + QStringLiteral("/page.scene"), page);
    const QString library = programFolder + QStringLiteral("/Module/House");
    const struct {
        const char* what;
        QString chosen;       // empty: the dialog is cancelled
        const char* logged;   // part of the reader's reason, which the log gets
        const char* told;     // what the user is told instead, in Chinese
    } rows[] = {
        {"cancelled", QString(), nullptr, nullptr},
        {"a truncated scene file", source + QStringLiteral("/truncated.osm"), "not a well-formed XML document",
         "文件已损坏，或不是文本格式的场景文件。"},
        {"no scene at all", source + QStringLiteral("/catalogue.scene"), "neither a scene file nor a dotScene document",
         "这不是场景文件。"},
        {"a web page saved as a scene file", source + QStringLiteral("/page.osm"), "not a scene file",
         "这不是场景文件。"},
        {"a web page saved as a dotScene", source + QStringLiteral("/page.scene"),
         "neither a scene file nor a dotScene document", "这不是场景文件。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(openChangedDemo());
        const QStringList houses = QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        const QMap<QString, QByteArray> sourceBefore = folderContents(source);
        const int asked = script.asked;
        script.answers = QStringList{row.chosen};
        shell->takeLog();

        const QStringList boxes =
            runAnswering([&] { w->action(QStringLiteral("importSceneAction"))->trigger(); }, QMessageBox::No);
        EXPECT_EQ(script.asked, asked + 1) << "the file dialog was not shown";
        ASSERT_EQ(boxes.size(), row.told ? 2 : 1) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes[0], QString::fromUtf8("当前场景未保存！需要保存吗？"));
        if (row.told) {
            EXPECT_TRUE(boxes[1].startsWith(QString::fromUtf8("无法打开场景文件：") + row.chosen + QLatin1Char('\n')))
                << boxes[1].toStdString();
            EXPECT_TRUE(boxes[1].contains(QString::fromUtf8(row.told))) << boxes[1].toStdString();
            EXPECT_FALSE(shell->takeLog().filter(QLatin1String(row.logged)).isEmpty());
        }
        // The house is still open, untouched, and still needs saving.
        EXPECT_FALSE(w->session()->isLoading());
        EXPECT_EQ(sceneFile(), demo.toStdString());
        EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
        EXPECT_EQ(engine->getCurrentScene(), "DemoHouse");
        EXPECT_TRUE(w->session()->document().isModified());
        EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::Opened);
        EXPECT_FALSE(engine->getAddEffect());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Quorvane(Beta1.0)        DemoHouse"));
        EXPECT_EQ(QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot), houses);
        EXPECT_EQ(folderContents(source), sourceBefore);
    }

    // A file that opens: the changed house is discarded for its import.
    ASSERT_NO_FATAL_FAILURE(openChangedDemo());
    script.answers = QStringList{source + QStringLiteral("/villa.osm")};
    const QStringList boxes =
        runAnswering([&] { w->action(QStringLiteral("importSceneAction"))->trigger(); }, QMessageBox::No);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("当前场景未保存！需要保存吗？")});
    ASSERT_TRUE(loaded());
    const QString folder = library + QLatin1Char('/') + QString::fromStdString(engine->getCurrentScene());
    EXPECT_EQ(sceneFile(), (folder + QStringLiteral("/house.osm")).toStdString());
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::Imported);
    // Discarded unsaved in its turn, it takes its house folder with it.
    runAnswering([&] { w->action(QStringLiteral("closeSceneAction"))->trigger(); }, QMessageBox::No);
    EXPECT_EQ(sceneFile(), "");
    EXPECT_FALSE(QFileInfo::exists(folder));
    Zel::SceneFileCommands::removeFolderTree(folder);
}

TEST_F(SceneCommandsTest, ClosingTheWindowAsksToSaveAnUnsavedSceneFirst)
{
    script.answers << demo;
    w->sceneFiles()->openScene();
    ASSERT_TRUE(loaded());
    ASSERT_FALSE(w->sceneSaves()->state().sceneOpen);
    w->session()->document().panelEdited();

    // Cancel (here: Escape): the window stays, the scene too.
    QStringList boxes = runAnswering([&] { w->close(); }, QMessageBox::Cancel);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("当前场景未保存！需要保存吗？")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(sceneFile(), demo.toStdString());
    ASSERT_NE(w->frameTimer(), nullptr);
    EXPECT_NE(w->engine(), nullptr);

    // A scene unchanged since it was opened closes without the save question.
    script.answers << demo;
    ASSERT_TRUE(w->session()->close());
    w->sceneFiles()->openScene();
    ASSERT_TRUE(loaded());
    boxes = runAnswering([&] { w->close(); }, QMessageBox::No);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("确定要退出当前场景么?")});
    EXPECT_EQ(sceneFile(), demo.toStdString());
    w->sceneFiles()->closeScene();
    EXPECT_EQ(sceneFile(), "");
}

TEST_F(SceneCommandsTest, TheHouseLibraryHandsOverAFetchedHouse)
{
    w->sceneFiles()->setSceneSource(Zel::SceneSource::None);
    w->sceneSaves()->setSceneOpen(true);
    const SCENESTATE state = engine->getSceneState();
    // A name that is no plain file name never becomes a library folder.
    for (const char* bad : {"../../escape", "a/b", ""}) {
        SCOPED_TRACE(bad);
        shell->takeLog();
        w->sceneFiles()->onSceneOpened(demo, QString::fromUtf8(bad));
        EXPECT_EQ(engine->getSceneState(), state);
        EXPECT_FALSE(shell->takeLog().filter(QStringLiteral("not a plain file name")).isEmpty());
    }
    w->sceneFiles()->onSceneOpened(demo, QStringLiteral("FetchedHouse"));
    EXPECT_EQ(engine->getSceneState(), SCENE_LOAD_REQUESTED);
    EXPECT_EQ(engine->getFilePath(), demo.toStdString());
    // The house goes by its own folder in the library, whatever name came
    // with it.
    EXPECT_EQ(engine->getCurrentScene(), "DemoHouse");
    // Nothing of the open commands' own: no recent file, same flags; the
    // title names the house that was handed over.
    EXPECT_TRUE(w->recentFiles()->files().isEmpty());
    EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::None);
    EXPECT_TRUE(w->sceneSaves()->state().sceneOpen);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Quorvane(Beta1.0)        DemoHouse"));
    EXPECT_EQ(script.asked, 0);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(sceneFile(), demo.toStdString());
    w->sceneFiles()->closeScene();
    EXPECT_EQ(sceneFile(), "");
}

// Hostile files chosen in the open dialog while the demo house is open and
// unsaved, the save question answered No: each is read and checked before
// the house is given up, so the house stays, the user is told which file
// and why, the file does not join the recent list, and no file on disk
// changes. A recent entry that became such a file is refused the same way,
// before any question.
TEST_F(SceneCommandsTest, AFileThatCannotBeOpenedLeavesTheOpenSceneAsItWas)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadOther | QFile::ExeOther));
    const QByteArray good = readFile(demo);
    ASSERT_GT(good.size(), 1000);
    QByteArray middle = good;
    for (int i = 0; i < 400; ++i)
        middle[middle.size() / 2 + i] = static_cast<char>((i * 37 + 11) % 256);
    QByteArray random(good.size(), '\0');
    quint32 seed = 12345;
    for (char& c : random) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    const QString folder = temp.filePath(QStringLiteral("folder.osm"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const char* damaged = "文件已损坏，或不是文本格式的场景文件。";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* logged;   // part of the reader's reason, which the log gets
        const char* told;     // what the user is told instead, in Chinese
        bool unreadable;
    } rows[] = {
        {"truncated.osm", good.left(good.size() / 2), "not a well-formed XML document", damaged, false},
        {"middle.osm", middle, "has the value 0", damaged, false},
        {"random.osm", random, "has the value 0", damaged, false},
        {"empty.osm", QByteArray(), "not a well-formed XML document", damaged, false},
        {"folder.osm", QByteArray(), "not a regular file", "这不是一个文件（可能是文件夹）。", false},
        {"locked.osm", good, "Permission denied", "没有读取这个文件的权限，或读取时出错。", true},
        {"house.scene", QByteArray("<house><room/></house>"), "neither a scene file nor a dotScene document",
         "这不是场景文件。", false},
        // A web page saved under a scene file's name holds nothing a scene
        // reader looks for: read, it was an empty scene in place of the house.
        {"page.osm", QByteArray("<html><head><title>Home</title></head><body><p>x</p></body></html>"),
         "not a scene file", "这不是场景文件。", false},
        {"page.scene", QByteArray("<html><head><title>Home</title></head><body><p>x</p></body></html>"),
         "neither a scene file nor a dotScene document", "这不是场景文件。", false},
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The demo house open and changed, the recent list holding it.
        w->sceneSaves()->setSceneOpen(false);
        script.answers << demo;
        runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No);
        ASSERT_TRUE(loaded());
        ASSERT_EQ(sceneFile(), demo.toStdString());
        w->sceneSaves()->setSceneOpen(false);
        w->session()->document().panelEdited();
        w->sceneFiles()->setSceneSource(Zel::SceneSource::Opened);
        const QStringList recent = w->recentFiles()->files();
        const QString stored = storedRecentEntry(0);

        const QString path = temp.filePath(QLatin1String(row.name));
        if (path != folder)
            writeFile(path, row.bytes);
        if (row.unreadable) {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
        }
        const QMap<QString, QByteArray> filesBefore = folderContents(temp.path());
        shell->takeLog();

        script.answers << path;
        QStringList boxes;
        {
            // As the superuser every file reads: the command runs as nobody.
            const bool drop = row.unreadable && ::geteuid() == 0;
            if (drop) {
                ASSERT_EQ(::seteuid(65534), 0);
            }
            boxes = runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No);
            if (drop) {
                ASSERT_EQ(::seteuid(0), 0);
            }
        }
        // The save question, then the refusal naming the file and the reason.
        ASSERT_EQ(boxes.size(), 2) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes[0], QString::fromUtf8("当前场景未保存！需要保存吗？"));
        EXPECT_TRUE(boxes[1].contains(path)) << boxes[1].toStdString();
        // The user reads why in Chinese; the reader's English stays in the log.
        EXPECT_TRUE(boxes[1].contains(QString::fromUtf8(row.told))) << boxes[1].toStdString();
        EXPECT_EQ(englishWordsIn(QString(boxes[1]).remove(path)), QStringList()) << boxes[1].toStdString();
        EXPECT_FALSE(shell->takeLog().filter(QLatin1String(row.logged)).isEmpty()) << "the log gives another reason";
        // The house is still open, untouched, and still needs saving.
        EXPECT_NE(engine->getSceneState(), SCENE_LOAD_REQUESTED);
        EXPECT_TRUE(engine->getIsInitialised());
        EXPECT_EQ(sceneFile(), demo.toStdString());
        EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
        EXPECT_EQ(engine->getCurrentScene(), "DemoHouse");
        EXPECT_FALSE(w->sceneSaves()->state().sceneOpen);
        EXPECT_TRUE(w->session()->document().isModified());
        EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::Opened);
        EXPECT_EQ(w->recentFiles()->files(), recent);
        EXPECT_EQ(storedRecentEntry(0), stored);
        EXPECT_EQ(folderContents(temp.path()), filesBefore);
        if (row.unreadable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A recent entry that became a broken file: refused before any question.
    const QString broken = temp.filePath(QStringLiteral("truncated.osm"));
    w->recentFiles()->add(broken);
    w->commandHost().updateRecentFileMenu();
    const QStringList boxes = runAnswering([&] { w->sceneFiles()->openRecentFile(broken); }, QMessageBox::Cancel);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].contains(broken));
    EXPECT_EQ(sceneFile(), demo.toStdString());
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    w->recentFiles()->remove(broken);
    // A downloaded house package that unpacked to a broken scene: refused
    // the same way and kept out of the recent list.
    const QStringList recentBeforeDownload = w->recentFiles()->files();
    const QStringList downloadBoxes = runAnswering(
        [&] { w->sceneFiles()->openDownloadedHouse(broken, QStringLiteral("brokenhouse")); }, QMessageBox::Cancel);
    ASSERT_EQ(downloadBoxes.size(), 1) << downloadBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(downloadBoxes[0].contains(broken));
    EXPECT_EQ(w->recentFiles()->files(), recentBeforeDownload);
    EXPECT_EQ(sceneFile(), demo.toStdString());
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    // A sound file still opens after all this.
    script.answers << demo;
    runAnswering([&] { w->sceneFiles()->openScene(); }, QMessageBox::No);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(sceneFile(), demo.toStdString());
}

} // namespace

// An open reads its file once: the load builds the document the open's
// check read, so a file changed on disk between the check and the load
// (here spoilt outright) still opens as it was checked.
TEST_F(SceneCommandsTest, AnOpenReadsItsFileOnceAndLoadsWhatWasChecked)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.filePath(QStringLiteral("DemoHouse"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/DemoHouse.osm");
    const QString demoFolder = QFileInfo(demo).absolutePath();
    for (const QString& name : QDir(demoFolder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(demoFolder + QLatin1Char('/') + name, folder + QLatin1Char('/') + name))
            << name.toStdString();
    const auto objectCount = [this] {
        int objects = 0;
        for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities)
            if (node && node->entity)
                ++objects;
        return objects;
    };
    // The objects of the house as an open of the untouched file builds it.
    w->sceneSaves()->setSceneOpen(false);
    w->session()->close();
    script.answers << demo;
    w->sceneFiles()->openScene();
    ASSERT_TRUE(loaded());
    const int named = objectCount();
    ASSERT_GT(named, 3);

    w->sceneSaves()->setSceneOpen(false);
    w->session()->close();
    script.answers << copy;
    w->sceneFiles()->openScene();
    ASSERT_EQ(script.asked, 2);
    ASSERT_TRUE(w->session()->isLoading()) << "the open was not requested";
    // The load starts from the event loop: the file goes bad before it.
    writeFile(copy, QByteArray("this is no scene any more"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(sceneFile(), copy.toStdString());
    EXPECT_EQ(objectCount(), named) << "the load read the spoilt file instead of the checked one";
    for (const QString& line : shell->takeLog())
        EXPECT_FALSE(line.contains(QStringLiteral("Load xml file error"))) << line.toStdString();
    w->session()->close();
}

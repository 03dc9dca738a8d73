// The scene session on an engine that has not started OGRE: every load ends
// at once on the loading thread, so what is checked is the session's own
// work: the names, the request, the hand-over to the GUI thread, the
// refusals while a load is under way, closing, and how a view is borrowed.
#include "DefaultPorter.h"
#include "HouseMoveOperations.h"
#include "OgreEditorSystem.h"
#include "SceneLoadView.h"
#include "ScenePictureView.h"
#include "SceneSession.h"
#include "Poterlistener.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "session_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// A view that writes down each call with the thread it came on, and counts
// how often the session asked whether a frame is under way.
class RecordingView : public Zel::SceneLoadView
{
public:
    bool inFrame = false;
    bool isInFrame() const override
    {
        ++frameQuestions;
        return inFrame;
    }
    void beginSceneLoad() override { note("begin"); }
    void enterLoadThread() override { note("enter"); }
    void leaveLoadThread() override { note("leave"); }
    void endSceneLoad() override { note("end"); }
    void sceneReplaced() override { note("replaced"); }

    // The calls so far (a load started by mistake may still be adding to them).
    std::vector<std::string> callsSoFar() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return calls;
    }

    std::vector<std::string> calls;
    std::vector<bool> onGuiThread;
    mutable std::atomic<int> frameQuestions{0};

private:
    void note(const char* what)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        calls.push_back(what);
        onGuiThread.push_back(QThread::currentThread() == app().thread());
    }
    mutable std::mutex m_lock;
};

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        session = std::make_unique<Zel::SceneSession>(&porter);
    }

    bool waitUntilLoaded()
    {
        return QTest::qWaitFor([&] { return !session->isLoading(); }, zeltest::kPatientWaitMs);
    }

    ZelCore::DefaultPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
};

// The open house is named by its own folder in the program's library and by
// its scene file anywhere else, whatever the folders above are called.
TEST_F(SessionTest, TheOpenHouseIsNamedByItsLibraryFolderOrItsOwnFile)
{
    session->setHouseLibrary(QStringLiteral("/opt/GreenHouse/Module/House"));
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/opt/GreenHouse/Module/House/abc/abc.osm", "abc"},
        {"/opt/GreenHouse/Module/House/demo_1217093000/MyHouse.osm", "demo_1217093000"},
        {"/opt/GreenHouse/Module/House/abc.osm", "abc"},
        // Copies in folders of the user's own: "House/" in the path counts
        // for nothing.
        {"/home/ann/Documents/Designs/DemoHouse/DemoHouse.osm", "DemoHouse"},
        {"/home/ann/MyHouse/Orig2/DemoHouse.osm", "DemoHouse"},
        {"/home/ann/Module/House/Copy/villa.osm", "villa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(session->open(QString::fromUtf8(c.path)));
        EXPECT_EQ(session->sceneName(), QString::fromUtf8(c.name));
        EXPECT_EQ(session->title(), QString::fromUtf8(c.name));
        EXPECT_EQ(session->engine().getCurrentScene(), c.name);
        EXPECT_EQ(session->engine().getFilePath(), c.path);
        ASSERT_TRUE(waitUntilLoaded());
    }
}

TEST_F(SessionTest, OpenPostsTheRequestAndHandsTheSceneBackOnTheGuiThread)
{
    QSignalSpy requested(session.get(), &Zel::SceneSession::loadRequested);
    QSignalSpy started(session.get(), &Zel::SceneSession::loadStarted);
    QSignalSpy loaded(session.get(), &Zel::SceneSession::sceneLoaded);
    QSignalSpy titles(session.get(), &Zel::SceneSession::titleChanged);
    ZelCore::OgreEditorSystem& engine = session->engine();
    engine.setIsInitialised(true);

    const QString path = QStringLiteral("/opt/q/Module/House/Villa/Villa.osm");
    ASSERT_TRUE(session->open(path));
    // The request alone: nothing has started yet, the view renders nothing.
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(engine.getSceneState(), SCENE_LOAD_REQUESTED);
    EXPECT_FALSE(engine.getIsInitialised());
    EXPECT_EQ(engine.getFilePath(), path.toStdString());
    EXPECT_EQ(engine.getCurrentScene(), "Villa");
    EXPECT_EQ(session->sceneName(), QStringLiteral("Villa"));
    EXPECT_EQ(session->title(), QStringLiteral("Villa"));
    EXPECT_EQ(session->sceneFile(), path);
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).toString(), QStringLiteral("Villa"));
    EXPECT_TRUE(session->isLoading());

    // The thread starts from the event loop and the scene comes back there.
    ASSERT_TRUE(loaded.wait(zeltest::kPatientWaitMs));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(session->isLoading());
    EXPECT_EQ(engine.getSceneState(), SCENE_LOADED);
    EXPECT_TRUE(engine.getIsInitialised());
}

TEST_F(SessionTest, AnUntitledSceneShowsNoNameButKeepsItsHouse)
{
    session->setHouseLibrary(QStringLiteral("/q/Module/House"));
    const struct {
        const char* path;
        Zel::SceneSession::Naming naming;
        const char* sceneName;
        const char* title;
    } cases[] = {
        {"/q/Module/House/DemoHouse/DemoHouse.osm", Zel::SceneSession::Naming::Named, "DemoHouse", "DemoHouse"},
        {"/q/Module/House/demo_0612101010/house.osm", Zel::SceneSession::Naming::Untitled, "demo_0612101010",
         "未命名场景"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(session->open(QString::fromUtf8(c.path), c.naming));
        EXPECT_EQ(session->sceneName(), QString::fromUtf8(c.sceneName));
        EXPECT_EQ(session->engine().getCurrentScene(), c.sceneName);
        EXPECT_EQ(session->title(), QString::fromUtf8(c.title));
        ASSERT_TRUE(waitUntilLoaded());
    }
}

TEST_F(SessionTest, NothingOpensOrClosesWhileALoadIsUnderWay)
{
    const QString first = QStringLiteral("/q/Module/House/First/First.osm");
    ASSERT_TRUE(session->open(first));
    QSignalSpy requested(session.get(), &Zel::SceneSession::loadRequested);
    QSignalSpy closed(session.get(), &Zel::SceneSession::sceneClosed);
    EXPECT_FALSE(session->open(QStringLiteral("/q/Module/House/Second/Second.osm")));
    EXPECT_FALSE(session->close());
    EXPECT_EQ(requested.count(), 0);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(session->engine().getFilePath(), first.toStdString());
    EXPECT_EQ(session->sceneName(), QStringLiteral("First"));
    ASSERT_TRUE(waitUntilLoaded());
    // Once it is done both work again.
    EXPECT_TRUE(session->close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(session->open(QStringLiteral("/q/Module/House/Second/Second.osm")));
    ASSERT_TRUE(waitUntilLoaded());
}

TEST_F(SessionTest, ClosingLeavesNoNameAndTheUntitledTitle)
{
    ASSERT_TRUE(session->open(QStringLiteral("/q/Module/House/Villa/Villa.osm")));
    ASSERT_TRUE(waitUntilLoaded());
    QSignalSpy titles(session.get(), &Zel::SceneSession::titleChanged);
    ASSERT_TRUE(session->close());
    EXPECT_EQ(session->sceneName(), QString());
    EXPECT_EQ(session->sceneFile(), QString());
    EXPECT_EQ(session->engine().getCurrentScene(), "");
    EXPECT_EQ(session->title(), QStringLiteral("未命名场景"));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).toString(), QStringLiteral("未命名场景"));
}

TEST_F(SessionTest, TheViewIsBorrowedInOrderAndOnTheRightThreads)
{
    RecordingView view;
    session->setLoadView(&view);
    // A frame under way: the load waits for it to end. The session asks
    // again and again; by its second question it has found the frame
    // under way once and come back (a load that did not wait has begun by
    // then).
    view.inFrame = true;
    ASSERT_TRUE(session->open(QStringLiteral("/q/Module/House/Villa/Villa.osm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.frameQuestions >= 2 || !view.callsSoFar().empty(); },
                                zeltest::kPatientWaitMs));
    EXPECT_EQ(view.callsSoFar(), std::vector<std::string>{});
    EXPECT_EQ(session->engine().getSceneState(), SCENE_LOAD_REQUESTED);
    view.inFrame = false;
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"begin", "enter", "leave", "end"}));
    EXPECT_EQ(view.onGuiThread, (std::vector<bool>{true, false, false, true}));

    view.calls.clear();
    view.onGuiThread.clear();
    ASSERT_TRUE(session->close());
    EXPECT_EQ(view.calls, std::vector<std::string>{"replaced"});
    session->setLoadView(nullptr);
}

TEST_F(SessionTest, WaitingAtShutdownEndsARequestOrARunningLoad)
{
    RecordingView view;
    session->setLoadView(&view);
    // Requested but not started: it never starts.
    ASSERT_TRUE(session->open(QStringLiteral("/q/Module/House/Villa/Villa.osm")));
    session->waitForLoad();
    EXPECT_FALSE(session->isLoading());
    EXPECT_TRUE(session->engine().getIsInitialised());
    // open() asked the event loop for the start with a zero-time single
    // shot; one asked for now comes after it: once it has run, the start
    // has had its turn (and has begun by then, were it still to come).
    bool startHadItsTurn = false;
    QTimer::singleShot(0, session.get(), [&] { startHadItsTurn = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return startHadItsTurn; }, zeltest::kPatientWaitMs));
    EXPECT_EQ(view.callsSoFar(), std::vector<std::string>{});
    session->setLoadView(nullptr);
}

} // namespace

// The document's "changed since the last save" without an undo list (no
// OGRE here: the undo list's own part is tested through the main window).
// An untitled scene (an import) was never saved; a panel's change counts
// until the next save; opening or closing starts unchanged.
TEST_F(SessionTest, TheDocumentCountsPanelChangesAndAnUnsavedImportAsChanged)
{
    Zel::SceneDocument& document = session->document();
    QSignalSpy saved(&document, &Zel::SceneDocument::saved);
    struct Step {
        const char* what;
        std::function<void()> run;
        bool changed;
    };
    const Step steps[] = {
        {"nothing open", [] {}, false},
        {"opened", [&] { ASSERT_TRUE(session->open(QStringLiteral("/x/Module/House/Villa/Villa.osm"))); }, false},
        {"loaded", [&] { ASSERT_TRUE(waitUntilLoaded()); }, false},
        {"a skin laid", [&] { document.skinsLaid(); }, true},
        {"saved", [&] { document.markSaved(); }, false},
        {"a light switched", [&] { document.lightsEdited(); }, true},
        {"closed", [&] { ASSERT_TRUE(session->close()); }, false},
        {"an import opened", [&] {
             ASSERT_TRUE(session->open(QStringLiteral("/x/Module/House/demo_1/house.osm"),
                                       Zel::SceneSession::Naming::Untitled));
             ASSERT_TRUE(waitUntilLoaded());
         }, true},
        {"the import saved", [&] { document.markSaved(); }, false},
        {"a scene page edit", [&] { document.panelEdited(); }, true},
        {"another file opened", [&] {
             ASSERT_TRUE(session->open(QStringLiteral("/x/Module/House/Villa/Villa.osm")));
             ASSERT_TRUE(waitUntilLoaded());
         }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(document.isModified(), step.changed);
    }
    EXPECT_EQ(saved.count(), 2);
}

namespace {

// A view that draws a given picture as the house picture and counts the
// requests.
class PictureView : public Zel::ScenePictureView
{
public:
    QImage picture;
    int draws = 0;
    QImage drawHousePicture() override
    {
        ++draws;
        return picture;
    }
};

QImage filled(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The save asks the view once for the house picture and writes the picture,
// its scheme copy and the scene file; a save that fails at any part writes
// none of them and leaves the scene changed.
TEST_F(SessionTest, TheDocumentSavesPicturesAndSceneFileTogetherOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zel::SceneDocument& document = session->document();
    PictureView view;
    view.picture = filled(Qt::red);
    session->setPictureView(&view);
    const QString folder = dir.path() + QStringLiteral("/Module/House/Villa/");
    session->setHouseLibrary(dir.path() + QStringLiteral("/Module/House"));
    // No OGRE reads the file here (there is none yet): the save writes it.
    ASSERT_TRUE(session->open(folder + QStringLiteral("Villa.osm")));
    ASSERT_TRUE(waitUntilLoaded());
    Zel::SceneSaveRequest request;
    request.schemeName = QStringLiteral("tempSkin");
    QSignalSpy saved(&document, &Zel::SceneDocument::saved);

    document.panelEdited();
    Zel::SceneSaveResult result = document.save(request);
    ASSERT_TRUE(result.saved) << result.error.toStdString();
    EXPECT_EQ(view.draws, 1);
    EXPECT_EQ(result.picture, folder + QStringLiteral("Villa.jpg"));
    EXPECT_EQ(result.schemePicture, folder + QStringLiteral("Villa_tempSkin.jpg"));
    for (const QString& picture : {result.picture, result.schemePicture}) {
        const QImage written(picture);
        ASSERT_EQ(written.size(), QSize(40, 30)) << picture.toStdString();
        EXPECT_GT(qRed(written.pixel(20, 15)), 200);
        EXPECT_LT(qGreen(written.pixel(20, 15)), 60);
    }
    const QByteArray scene = bytesOf(folder + QStringLiteral("Villa.osm"));
    EXPECT_TRUE(scene.startsWith("<oe_scene verison=")) << scene.left(80).toStdString();
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(saved.count(), 1);

    const QByteArray picture = bytesOf(result.picture);
    const QByteArray schemePicture = bytesOf(result.schemePicture);
    // No picture: nothing of the house is written.
    view.picture = QImage();
    document.panelEdited();
    result = document.save(request);
    EXPECT_FALSE(result.saved);
    // Said in Chinese only: the writer's own words are for the log.
    EXPECT_EQ(result.error, QString::fromUtf8("场景未保存：无法读取三维视图的画面。"));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("Villa.jpg")), picture);
    EXPECT_EQ(bytesOf(folder + QStringLiteral("Villa_tempSkin.jpg")), schemePicture);
    EXPECT_EQ(bytesOf(folder + QStringLiteral("Villa.osm")), scene);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Villa.jpg", "Villa.osm", "Villa_tempSkin.jpg"}))
        << "no temporary file is left";
    EXPECT_TRUE(document.isModified());

    // A house whose scene file cannot be written (a folder stands in its
    // place): no picture takes its place either.
    const QString loft = dir.path() + QStringLiteral("/Designs/Loft/");
    ASSERT_TRUE(QDir().mkpath(loft + QStringLiteral("Loft.osm")));
    ASSERT_TRUE(session->open(loft + QStringLiteral("Loft.osm")));
    ASSERT_TRUE(waitUntilLoaded());
    view.picture = filled(Qt::blue);
    document.panelEdited();
    result = document.save(request);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, QString::fromUtf8("场景未保存：无法写入场景文件 %1Loft.osm。").arg(loft));
    EXPECT_EQ(QDir(loft).entryList(QDir::Files), QStringList()) << "no picture and no temporary file";
    EXPECT_TRUE(document.isModified());
    EXPECT_EQ(saved.count(), 1);

    // Without a view to draw the picture nothing is saved.
    session->setPictureView(nullptr);
    result = document.save(request);
    EXPECT_FALSE(result.saved);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("program error"))) << result.error.toStdString();
}

namespace {

// The program's house operations as the document's save as calls them.
class RecordingHouseMove : public Zel::HouseMoveOperations
{
public:
    void removeHouseEntities(const std::vector<std::string>&,
                             std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>&) override
    {
    }
    bool movePackage(const std::string& group, const std::string& from, const std::string& to, std::string*) override
    {
        moves.push_back({group, from, to});
        return true;
    }
    bool createHouseEntity(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return false;
    }
    void restoreEffects(const std::string&, const std::vector<ZelCore::ZelEntityEffect>&) override {}
    void registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>&) override {}

    std::vector<std::vector<std::string>> moves;
};

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The files of a folder by their names on disk, as bytes (a GB2312 name
// too), with their contents.
std::map<std::string, std::string> diskFiles(const QString& folder)
{
    std::map<std::string, std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(folder).toStdString(), error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename().native()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
}

// The document's save as on an engine without OGRE: the house "Old" of a
// temporary library with its scene "H.osm", package, pictures and a note,
// opened as the house library opens it.
class SaveAsTest : public SessionTest
{
public:
    QString house(const QString& name) const { return dir.path() + "/Module/House/" + name; }

protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        view.picture = filled(Qt::green);
        session->setPictureView(&view);
        session->setHouseMoveOperations(&move);
        session->setHouseLibrary(dir.path() + "/Module/House");
        writeBytes(house("Old") + "/H.zip", "old package");
        writeBytes(house("Old") + "/H.osm",
                   "<oe_scene verison=\"1.0\"><resourcesgroup><resource name=\"H.zip\" path=\"Module/House/Old/\">"
                   "<entity name=\"house_house\" mesh=\"H.mesh\"/></resource></resourcesgroup></oe_scene>");
        // The house's own pictures are named after its scene file; those an
        // earlier version wrote after the folder ("Old") are kept too.
        writeBytes(house("Old") + "/H.jpg", "house picture");
        writeBytes(house("Old") + "/H_green.jpg", "green scheme");
        writeBytes(house("Old") + "/Old.jpg", "earlier house picture");
        writeBytes(house("Old") + "/Old_blue.jpg", "blue scheme");
        writeBytes(house("Old") + "/notes.txt", "not a picture");
        ASSERT_TRUE(session->open(house("Old") + "/H.osm"));
        ASSERT_TRUE(waitUntilLoaded());
        // No OGRE reads the file here: the record names it as a read would.
        records().filePath = (house("Old") + "/H.osm").toStdString();
        records().sceneName = "H";
        session->document().setListedName(QString::fromUtf8("旧家"));
        session->document().panelEdited();
    }

    ZelCore::ZelSceneInfo& records() { return session->engine().getSceneLoader()->records(); }

    // The save as into the library house `name`, its scene file named
    // sceneFile.
    Zel::SceneSaveRequest request(const QString& name, const QString& sceneFile = QStringLiteral("H.osm")) const
    {
        Zel::SceneSaveRequest r;
        r.target = Zel::HouseIdentity::inLibraryFolder(dir.path() + "/Module/House", name, sceneFile);
        r.schemeName = QStringLiteral("tempSkin");
        return r;
    }

    // A save as to "alice_0314153000" that must fail: nothing of the open
    // scene changed.
    void expectSaveAsRefused()
    {
        const Zel::SceneSaveResult result = session->document().saveAs(request(QStringLiteral("alice_0314153000")));
        EXPECT_FALSE(result.saved);
        EXPECT_TRUE(result.error.startsWith(QString::fromUtf8("另存失败"))) << result.error.toStdString();
        EXPECT_EQ(records().filePath, (house("Old") + "/H.osm").toStdString());
        EXPECT_EQ(session->document().name(), QStringLiteral("Old"));
        EXPECT_EQ(session->engine().getCurrentScene(), "Old");
        EXPECT_EQ(session->title(), QString::fromUtf8("旧家"));
        EXPECT_TRUE(session->document().isModified());
        EXPECT_TRUE(move.moves.empty());
    }

    QTemporaryDir dir;
    PictureView view;
    RecordingHouseMove move;
};

} // namespace

TEST_F(SaveAsTest, CopiesTheHouseIntoTheNewFolderSavesItThereAndLeavesTheOldOneAlone)
{
    const auto before = diskFiles(house("Old"));
    QSignalSpy titles(session.get(), &Zel::SceneSession::titleChanged);
    QSignalSpy saved(&session->document(), &Zel::SceneDocument::saved);
    const Zel::SceneSaveResult result = session->document().saveAs(request(QStringLiteral("alice_0314153000")));
    ASSERT_TRUE(result.saved) << result.error.toStdString();
    EXPECT_TRUE(result.warning.isEmpty()) << result.warning.toStdString();

    const QString copy = house("alice_0314153000");
    const auto copied = diskFiles(copy);
    std::set<std::string> names;
    for (const auto& file : copied)
        names.insert(file.first);
    // The pictures keep the scene file's name; an earlier version's picture
    // named after the old folder comes along under it, unless the house has
    // its own of that name.
    EXPECT_EQ(names, (std::set<std::string>{"H.zip", "H.osm", "H.jpg", "H_green.jpg", "H_blue.jpg", "H_tempSkin.jpg"}));
    EXPECT_EQ(copied.at("H.zip"), "old package");
    EXPECT_EQ(copied.at("H_green.jpg"), "green scheme");
    EXPECT_EQ(copied.at("H_blue.jpg"), "blue scheme");
    // The scene file and the house picture are the save's, in the new folder.
    EXPECT_EQ(copied.at("H.osm").rfind("<oe_scene verison=", 0), 0u) << copied.at("H.osm").substr(0, 80);
    EXPECT_EQ(QImage(copy + "/H.jpg").size(), QSize(40, 30));
    EXPECT_EQ(diskFiles(house("Old")), before) << "the old house is only read";
    // The scene, its records and the engine point at the copy.
    EXPECT_EQ(session->document().file(), copy + "/H.osm");
    EXPECT_EQ(session->document().name(), QStringLiteral("alice_0314153000"));
    EXPECT_EQ(records().filePath, (copy + "/H.osm").toStdString());
    EXPECT_EQ(records().sceneName, "H");
    EXPECT_EQ(session->engine().getCurrentScene(), "alice_0314153000");
    EXPECT_EQ(session->engine().getFilePath(), (copy + "/H.osm").toStdString());
    EXPECT_TRUE(session->engine().isDownloaded("H.zip"));
    EXPECT_EQ(move.moves, (std::vector<std::vector<std::string>>{
                              {"H", (house("Old") + "/H.zip").toStdString(), (copy + "/H.zip").toStdString()}}));
    // The listed name was the old house's: the title is the new house's.
    EXPECT_EQ(session->title(), QStringLiteral("alice_0314153000"));
    ASSERT_GE(titles.count(), 1);
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("alice_0314153000"));
    EXPECT_FALSE(session->document().isModified());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), copy + "/H.osm");
}

// A house of the program's Windows days keeps a scheme picture under a
// GB2312 name ("Old_蓝色.jpg", 蓝色 as C0B6 C9AB, named after its folder as
// an earlier version named it); the save as copies it under the scene
// file's name, its name still spelt in GB2312.
TEST_F(SaveAsTest, CopiesAPictureStoredUnderAGb2312NameUnderItsNewName)
{
    const std::string blueGb = "\xc0\xb6\xc9\xab";
    std::ofstream(QFile::encodeName(house("Old")).toStdString() + "/Old_" + blueGb + ".jpg", std::ios::binary)
        << "blue scheme in GB2312";
    const auto before = diskFiles(house("Old"));
    const Zel::SceneSaveResult result = session->document().saveAs(request(QStringLiteral("alice_0314153000")));
    ASSERT_TRUE(result.saved) << result.error.toStdString();
    const auto copied = diskFiles(house("alice_0314153000"));
    ASSERT_EQ(copied.count("H_" + blueGb + ".jpg"), 1u);
    EXPECT_EQ(copied.at("H_" + blueGb + ".jpg"), "blue scheme in GB2312");
    EXPECT_EQ(diskFiles(house("Old")), before);
}

// A save as that fails after it copied a picture stored under a GB2312 name
// takes the folder it made away whole. The house here is "Old/HouseOfOld.osm";
// the copy that fails is a further picture an earlier version named after
// the folder, whose name grows too long for the disk under the scene file's
// name (252 bytes as "Old_…", 259 as "HouseOfOld_…"); it comes after
// "Old_蓝色.jpg" in name order.
TEST_F(SaveAsTest, ASaveAsThatFailsAfterCopyingAGb2312NamedPictureLeavesNoFolder)
{
    const QString scene = house("Old") + "/HouseOfOld.osm";
    writeBytes(house("Old") + "/HouseOfOld.zip", "old package");
    writeBytes(scene, "<oe_scene verison=\"1.0\"><resourcesgroup><resource name=\"HouseOfOld.zip\" path=\"\">"
                      "<entity name=\"house_house\" mesh=\"H.mesh\"/></resource></resourcesgroup></oe_scene>");
    ASSERT_TRUE(session->open(scene));
    ASSERT_TRUE(waitUntilLoaded());
    records().filePath = scene.toStdString();
    records().sceneName = "HouseOfOld";
    session->document().panelEdited();
    const std::string old = QFile::encodeName(house("Old")).toStdString();
    const std::string blueGb = "\xc0\xb6\xc9\xab";
    std::ofstream(old + "/Old_" + blueGb + ".jpg", std::ios::binary) << "blue scheme in GB2312";
    std::ofstream(old + "/Old_" + blueGb + std::string(240, 'x') + ".jpg", std::ios::binary) << "long name";
    const auto before = diskFiles(house("Old"));

    const Zel::SceneSaveResult result = session->document().saveAs(request(QStringLiteral("alice_0314153000")));
    EXPECT_FALSE(result.saved);
    EXPECT_TRUE(result.error.startsWith(QString::fromUtf8("另存失败"))) << result.error.toStdString();
    EXPECT_EQ(records().filePath, scene.toStdString());
    EXPECT_EQ(session->document().name(), QStringLiteral("Old"));
    EXPECT_TRUE(session->document().isModified());
    EXPECT_TRUE(move.moves.empty());
    EXPECT_FALSE(std::filesystem::exists(QFile::encodeName(house("alice_0314153000")).toStdString()))
        << "no half-made house folder";
    EXPECT_EQ(diskFiles(house("Old")), before);
}

TEST_F(SaveAsTest, ASaveAsThatCannotCopyTheHouseChangesNothing)
{
    struct Case {
        const char* what;
        std::function<void(SaveAsTest&)> prepare;
    };
    const Case cases[] = {
        // A file stands where the new folder would go.
        {"folder blocked", [](SaveAsTest& t) { writeBytes(t.house("alice_0314153000"), "a file"); }},
        // The package the scene names is gone.
        {"package missing", [](SaveAsTest& t) { QFile::remove(t.house("Old") + "/H.zip"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare(*this);
        const auto before = diskFiles(house("Old"));
        const bool blocked = QFileInfo(house("alice_0314153000")).isFile();
        expectSaveAsRefused();
        EXPECT_EQ(diskFiles(house("Old")), before);
        EXPECT_EQ(QFileInfo(house("alice_0314153000")).isFile(), blocked);
        EXPECT_FALSE(QFileInfo(house("alice_0314153000")).isDir()) << "no half-made house folder";
        QFile::remove(house("alice_0314153000"));
    }
}

// A scene without a file (a house generated from the plan) takes the file
// of its new house; a save there that fails leaves it without one.
TEST_F(SaveAsTest, ASceneWithoutAFileTakesTheFileOfItsNewHouseOnlyWhenSaved)
{
    ASSERT_TRUE(session->close());
    // As the engine's empty scene has it.
    records().filePath.clear();
    records().sceneName.clear();
    session->document().houseGenerated();
    const QString folder = house("alice_0101010101");
    const Zel::SceneSaveRequest r = request(QStringLiteral("alice_0101010101"), QStringLiteral("MyHouse.osm"));
    const QString sceneFile = folder + "/MyHouse.osm";
    // No picture: the save fails and the scene keeps no file.
    view.picture = QImage();
    Zel::SceneSaveResult result = session->document().saveAs(r);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(session->document().file(), QString());
    EXPECT_EQ(session->document().name(), QString());
    EXPECT_EQ(records().filePath, "");
    EXPECT_TRUE(session->document().isModified());
    EXPECT_FALSE(QFileInfo::exists(sceneFile));

    view.picture = filled(Qt::green);
    result = session->document().saveAs(r);
    ASSERT_TRUE(result.saved) << result.error.toStdString();
    EXPECT_EQ(session->document().file(), sceneFile);
    EXPECT_EQ(session->document().name(), QStringLiteral("alice_0101010101"));
    EXPECT_EQ(records().filePath, sceneFile.toStdString());
    EXPECT_EQ(records().sceneName, "MyHouse");
    EXPECT_EQ(session->engine().getCurrentScene(), "alice_0101010101");
    EXPECT_EQ(session->title(), QStringLiteral("alice_0101010101"));
    EXPECT_TRUE(bytesOf(sceneFile).startsWith("<oe_scene verison="));
    // Its picture is named after its scene file, as its package is.
    EXPECT_TRUE(QFileInfo(folder + "/MyHouse.jpg").isFile());
    EXPECT_FALSE(session->document().isModified());
    EXPECT_TRUE(move.moves.empty());
}

// The title follows the document: the listed name shows until another
// scene comes; an untitled import saved is named by its house.
TEST_F(SessionTest, TheDocumentOwnsTheTitleAndTheListedNameShowsUntilAnotherSceneComes)
{
    Zel::SceneDocument& document = session->document();
    QSignalSpy titles(session.get(), &Zel::SceneSession::titleChanged);
    ASSERT_TRUE(session->open(QStringLiteral("/q/Module/House/Villa/Villa.osm")));
    document.setListedName(QString::fromUtf8("海边别墅"));
    document.setListedName(QString::fromUtf8("海边别墅"));
    EXPECT_EQ(session->title(), QString::fromUtf8("海边别墅"));
    EXPECT_EQ(session->sceneName(), QStringLiteral("Villa"));
    EXPECT_EQ(session->engine().getCurrentScene(), "Villa") << "the listed name names no folder";
    ASSERT_TRUE(waitUntilLoaded());
    session->setHouseLibrary(QStringLiteral("/q/Module/House"));
    ASSERT_TRUE(session->open(QStringLiteral("/q/Module/House/demo_1/house.osm"),
                              Zel::SceneSession::Naming::Untitled));
    ASSERT_TRUE(waitUntilLoaded());
    document.markSaved();
    QStringList seen;
    for (const QList<QVariant>& t : titles)
        seen << t.at(0).toString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Villa"), QString::fromUtf8("海边别墅"), QString::fromUtf8("未命名场景"),
                                 QStringLiteral("demo_1")}));
}

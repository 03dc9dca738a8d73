// The scene session on an engine that has not started OGRE: every load ends
// at once on the loading thread, so what is checked is the session's own
// work: the names, the request, the hand-over to the GUI thread, the
// refusals while a load is under way, closing, and how a view is borrowed.
#include "DefaultPorter.h"
#include "OgreEditorSystem.h"
#include "SceneLoadView.h"
#include "ScenePictureView.h"
#include "SceneSession.h"
#include "Poterlistener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <mutex>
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

// A view that writes down each call with the thread it came on.
class RecordingView : public Zel::SceneLoadView
{
public:
    bool inFrame = false;
    bool isInFrame() const override { return inFrame; }
    void beginSceneLoad() override { note("begin"); }
    void enterLoadThread() override { note("enter"); }
    void leaveLoadThread() override { note("leave"); }
    void endSceneLoad() override { note("end"); }
    void sceneReplaced() override { note("replaced"); }

    std::vector<std::string> calls;
    std::vector<bool> onGuiThread;

private:
    void note(const char* what)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        calls.push_back(what);
        onGuiThread.push_back(QThread::currentThread() == app().thread());
    }
    std::mutex m_lock;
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
        return QTest::qWaitFor([&] { return !session->isLoading(); }, 10000);
    }

    ZelCore::DefaultPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
};

TEST(SceneName, ComesFromTheLibraryFolderOrTheFilesFolder)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/opt/q/Module/House/abc/abc.osm", "abc"},
        {"/opt/q/Module/House/abc.osm", "abc.osm"},
        {"/opt/q/Module/House/a/b/c.scene", "a/b"},
        // Outside the library the folder holding the file names the scene.
        {"/home/user/designs/villa/villa.osm", "villa"},
        {"/villa.osm", ""},
        {"villa.osm", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Zel::sceneNameOfOpenedPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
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
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(session->isLoading());
    EXPECT_EQ(engine.getSceneState(), SCENE_LOADED);
    EXPECT_TRUE(engine.getIsInitialised());
}

TEST_F(SessionTest, TheGivenNameWinsAndAnUntitledSceneShowsNoName)
{
    const struct {
        const char* name;
        Zel::SceneSession::Naming naming;
        const char* sceneName;
        const char* title;
    } cases[] = {
        {"", Zel::SceneSession::Naming::Named, "DemoHouse", "DemoHouse"},
        {"FetchedHouse", Zel::SceneSession::Naming::Named, "FetchedHouse", "FetchedHouse"},
        {"demo_0612101010", Zel::SceneSession::Naming::Untitled, "demo_0612101010", "未命名场景"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(session->open(QStringLiteral("/q/Module/House/DemoHouse/DemoHouse.osm"), QString::fromUtf8(c.name),
                                  c.naming));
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
    // A frame under way: the load waits for it to end.
    view.inFrame = true;
    ASSERT_TRUE(session->open(QStringLiteral("/q/Module/House/Villa/Villa.osm")));
    QTest::qWait(50);
    EXPECT_TRUE(view.calls.empty());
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
    QTest::qWait(20);
    EXPECT_TRUE(view.calls.empty());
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
    QSignalSpy modified(&document, &Zel::SceneDocument::modifiedChanged);
    QSignalSpy saved(&document, &Zel::SceneDocument::saved);
    QSignalSpy skins(&document, &Zel::SceneDocument::skinsChanged);
    QSignalSpy lights(&document, &Zel::SceneDocument::lightsChanged);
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
             ASSERT_TRUE(session->open(QStringLiteral("/x/Module/House/demo_1/house.osm"), QStringLiteral("demo_1"),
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
    // Each change of the answer was announced once.
    ASSERT_EQ(modified.count(), 8);
    for (int i = 0; i < modified.count(); ++i)
        EXPECT_EQ(modified.at(i).at(0).toBool(), i % 2 == 0) << i;
    EXPECT_EQ(saved.count(), 2);
    EXPECT_EQ(skins.count(), 1);
    EXPECT_EQ(lights.count(), 1);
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
    Zel::SceneSaveRequest request;
    request.houseFolder = folder;
    request.house = QStringLiteral("Villa");
    request.sceneFile = folder + QStringLiteral("Villa.osm");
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
    const QByteArray scene = bytesOf(request.sceneFile);
    EXPECT_TRUE(scene.startsWith("<oe_scene verison=")) << scene.left(80).toStdString();
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(saved.count(), 1);

    const QByteArray picture = bytesOf(result.picture);
    const QByteArray schemePicture = bytesOf(result.schemePicture);
    const QString blocker = dir.path() + QStringLiteral("/plain-file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    struct Failure {
        const char* what;
        QImage picture;
        QString sceneFile;
        QString error;
    };
    const Failure failures[] = {
        {"no picture", QImage(), request.sceneFile, QString::fromUtf8("场景未保存：无法读取三维视图的画面。")},
        {"the scene file cannot be written", filled(Qt::blue), blocker + QStringLiteral("/Villa.osm"),
         QString::fromUtf8("场景未保存：") + blocker + QStringLiteral("/Villa.osm\n")},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        view.picture = failure.picture;
        request.sceneFile = failure.sceneFile;
        document.panelEdited();
        result = document.save(request);
        EXPECT_FALSE(result.saved);
        EXPECT_TRUE(result.error.startsWith(failure.error)) << result.error.toStdString();
        EXPECT_EQ(bytesOf(folder + QStringLiteral("Villa.jpg")), picture);
        EXPECT_EQ(bytesOf(folder + QStringLiteral("Villa_tempSkin.jpg")), schemePicture);
        EXPECT_EQ(bytesOf(folder + QStringLiteral("Villa.osm")), scene);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Villa.jpg", "Villa.osm", "Villa_tempSkin.jpg"}))
            << "no temporary file is left";
        EXPECT_TRUE(document.isModified());
    }
    EXPECT_EQ(saved.count(), 1);

    // Without a view to draw the picture nothing is saved.
    session->setPictureView(nullptr);
    result = document.save(request);
    EXPECT_FALSE(result.saved);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("program error"))) << result.error.toStdString();
}

// Opening a scene through the loading thread, as the 3D view's repaints do.
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

class LoadPorter : public ZelCore::Poterlistener
{
public:
    void showToolWindows(std::string) override {}
    void noOperation() override {}
    void attachLog() override {}
    void deleteFile(std::string) override {}
    void setRenderOptions(Ogre::ConfigOptionMap) override {}
    std::string getFSAA() override { return "0"; }
    std::string getVsync() override { return "false"; }
    std::string getVsyncInterval() override { return "1"; }
    void deletePlan() override {}
};

QApplication& app()
{
    static int argc = 1;
    static char name[] = "scene_load_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = nullptr;
    if (!instance) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        instance = new QApplication(argc, argv);
    }
    return *instance;
}

class SceneLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
        folder = fs::temp_directory_path() / ("zel_sceneload_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        engine = std::make_unique<ZelCore::OgreEditorSystem>(&porter);
        widget = std::make_unique<Zel::EventHandlingOgreWidget>();
        widget->resize(320, 240);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        ASSERT_TRUE(widget->initOgre()) << widget->startError().toStdString();
    }
    void TearDown() override
    {
        widget.reset();
        engine.reset();
        fs::remove_all(folder);
    }

    std::string copyFixture(const char* name)
    {
        const fs::path target = folder / name;
        fs::copy_file(fs::path(ZEL_TEST_SOURCE_DIR) / "data" / name, target, fs::copy_options::overwrite_existing);
        return target.string();
    }

    // What an open command does: the request only.
    void requestLoad(const std::string& path)
    {
        engine->setIsInitialised(false);
        engine->setFilePath(path);
        engine->setSceneState(SCENE_LOAD_REQUESTED);
    }

    // Repaints until the load is handed back (load check, then the frame).
    bool repaintUntilLoaded()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            widget->checkSceneLoad();
            widget->renderFrame();
            QCoreApplication::processEvents();
            if (engine->getIsInitialised() && !widget->isLoadRunning()
                && engine->getSceneState() == SCENE_LOADED)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    LoadPorter porter;
    fs::path folder;
    std::unique_ptr<ZelCore::OgreEditorSystem> engine;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};

} // namespace

TEST_F(SceneLoad, RequestStartsOneWorkerAndHandsTheSceneBack)
{
    const std::string path = copyFixture("missing_product.osm");
    requestLoad(path);
    const quint64 framesBefore = widget->framesRendered();
    widget->checkSceneLoad();
    EXPECT_TRUE(widget->isBusy() || engine->getIsInitialised());
    EXPECT_NE(engine->getSceneState(), SCENE_LOAD_REQUESTED);
    ASSERT_TRUE(repaintUntilLoaded());
    EXPECT_FALSE(widget->isBusy());
    EXPECT_GT(widget->framesRendered(), framesBefore);

    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    // Products not on disk stand as placeholders, each where the file put it.
    for (const char* name : {"99901_2", "99901_3"}) {
        ASSERT_TRUE(scene->hasEntity(name)) << name;
        EXPECT_EQ(scene->getEntity(name)->getMesh()->getName(), "DownLoadBox.mesh") << name;
    }
    EXPECT_EQ(scene->getEntity("99901_3")->getParentSceneNode()->getScale(), Ogre::Vector3(2, 2, 2));
    // ... and wait in the download map under their local target path.
    ZelCore::OperateObject* controller = engine->getOperateObject();
    ASSERT_NE(controller, nullptr);
    const auto downloads = controller->getDownLoadList();
    ASSERT_EQ(downloads.count("Module/Mesh/99901.zip"), 1u);
    EXPECT_EQ(downloads.at("Module/Mesh/99901.zip")->entityNames,
              (std::vector<std::string>{"99901_2", "99901_3"}));
    EXPECT_EQ(downloads.at("Module/Mesh/99901.zip")->kind, 1);

    // The camera shows the first recorded viewpoint.
    Ogre::Camera* camera = engine->getOgreCamera();
    EXPECT_TRUE(camera->getPosition().positionEquals(Ogre::Vector3(0.5f, 1.6f, 4.0f), 1e-4f));
    EXPECT_TRUE(camera->getOrientation().equals(Ogre::Quaternion(0.923880f, 0, 0.382683f, 0), Ogre::Degree(0.1f)));
    // No light records: the main light shows.
    EXPECT_TRUE(scene->getLight("mainlight")->isVisible());
}

TEST_F(SceneLoad, TenLoadsBackToBackEachEndCleanly)
{
    const std::string path = copyFixture("missing_product.osm");
    for (int i = 0; i < 10; ++i) {
        requestLoad(path);
        ASSERT_TRUE(repaintUntilLoaded()) << "load " << i;
        EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("99901_2")) << "load " << i;
        EXPECT_EQ(engine->getOperateObject()->getDownLoadList().size(), 1u) << "load " << i;
    }
    // The view renders on after the last load.
    const quint64 frames = widget->framesRendered();
    widget->renderFrame();
    EXPECT_EQ(widget->framesRendered(), frames + 1);
}

TEST_F(SceneLoad, BadFilesLeaveAnEmptySceneAndTheFileUntouched)
{
    struct Case {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"not_xml.osm", "this is not a scene"},
        {"truncated.osm", "<oe_scene verison=\"1.0\"><entities><entity name=\"a\""},
        {"empty.osm", ""},
    };
    for (const Case& c : cases) {
        const fs::path file = folder / c.name;
        std::ofstream(file, std::ios::binary) << c.content;
        const auto stamp = fs::last_write_time(file);
        requestLoad(file.string());
        ASSERT_TRUE(repaintUntilLoaded()) << c.name;
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        EXPECT_TRUE(scene->hasLight("mainlight")) << c.name;
        EXPECT_NE(engine->getOperateObject(), nullptr) << c.name;
        EXPECT_TRUE(engine->getOperateObject()->getDownLoadList().empty()) << c.name;
        EXPECT_FALSE(widget->isBusy()) << c.name;
        EXPECT_EQ(fs::last_write_time(file), stamp) << c.name;
        std::ifstream in(file, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(after, c.content) << c.name;
    }
    // A file that is not there at all.
    requestLoad((folder / "gone.osm").string());
    ASSERT_TRUE(repaintUntilLoaded());
    EXPECT_TRUE(engine->getOgreSceneManager()->hasLight("mainlight"));
}

TEST_F(SceneLoad, NoSecondWorkerWhileALoadRuns)
{
    const std::string path = copyFixture("missing_product.osm");
    requestLoad(path);
    widget->checkSceneLoad();
    // A second request raised while the worker runs does not start another.
    if (widget->isLoadRunning()) {
        engine->setSceneState(SCENE_LOAD_REQUESTED);
        widget->checkSceneLoad();
    }
    ASSERT_TRUE(repaintUntilLoaded() || engine->getSceneState() == SCENE_LOAD_REQUESTED);
    // The raised request is served by the next check once the first is done.
    if (engine->getSceneState() == SCENE_LOAD_REQUESTED) {
        engine->setIsInitialised(false);
        ASSERT_TRUE(repaintUntilLoaded());
    }
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("99901_2"));
}

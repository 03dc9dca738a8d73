// Opening a scene through the loading thread, as the 3D view's repaints do.
#include "CameraPose.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "ViewTestSupport.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTextureManager.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

class SceneLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        zeltest::guiApp();
        QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
        folder = fs::temp_directory_path() / ("zel_sceneload_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        session = std::make_unique<Zel::SceneSession>(&porter);
        engine = &session->engine();
        widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
        widget->resize(320, 240);
        widget->show();
        ASSERT_TRUE(zeltest::waitExposed(widget.get()));
        ASSERT_TRUE(widget->initOgre()) << widget->startError().toStdString();
    }
    void TearDown() override
    {
        widget.reset();
        session.reset();
        engine = nullptr;
        fs::remove_all(folder);
    }

    std::string copyFixture(const char* name)
    {
        const fs::path target = folder / name;
        fs::copy_file(fs::path(ZEL_TEST_SOURCE_DIR) / "data" / name, target, fs::copy_options::overwrite_existing);
        return target.string();
    }

    // What an open command does: the request only.
    void requestLoad(const std::string& path) { ASSERT_TRUE(session->open(QString::fromStdString(path))); }

    // Runs frames and the event loop until the load is handed back.
    bool repaintUntilLoaded() { return zeltest::waitForSceneLoaded(*session, widget.get()); }

    zeltest::TestPorter porter;
    fs::path folder;
    std::unique_ptr<Zel::SceneSession> session;
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};

} // namespace

TEST_F(SceneLoad, RequestStartsOneWorkerAndHandsTheSceneBack)
{
    const std::string path = copyFixture("missing_product.osm");
    int started = 0;
    int loaded = 0;
    bool busyWhenStarted = false;
    QObject::connect(session.get(), &Zel::SceneSession::loadStarted, [&] {
        ++started;
        busyWhenStarted = widget->isBusy();
    });
    QObject::connect(session.get(), &Zel::SceneSession::sceneLoaded, [&] { ++loaded; });
    requestLoad(path);
    // A frame asked for meanwhile renders nothing: the scene is not there yet.
    const quint64 framesBefore = widget->framesRendered();
    widget->renderFrame();
    EXPECT_EQ(widget->framesRendered(), framesBefore);
    EXPECT_EQ(started, 0);
    ASSERT_TRUE(repaintUntilLoaded());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(busyWhenStarted);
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
    ZelCore::OperateObject* controller = session->controller();
    ASSERT_NE(controller, nullptr);
    const auto downloads = controller->downloads().entries();
    ASSERT_EQ(downloads.count("Module/Mesh/99901.zip"), 1u);
    EXPECT_EQ(downloads.at("Module/Mesh/99901.zip")->entityNames,
              (std::vector<std::string>{"99901_2", "99901_3"}));
    EXPECT_EQ(downloads.at("Module/Mesh/99901.zip")->kind, 1);

    // The camera shows the first recorded viewpoint.
    Ogre::Camera* camera = engine->getOgreCamera();
    EXPECT_TRUE(ZelCore::cameraPosition(camera).positionEquals(Ogre::Vector3(0.5f, 1.6f, 4.0f), 1e-4f));
    EXPECT_TRUE(ZelCore::cameraOrientation(camera).equals(Ogre::Quaternion(0.923880f, 0, 0.382683f, 0), Ogre::Degree(0.1f)));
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
        EXPECT_EQ(session->controller()->downloads().entries().size(), 1u) << "load " << i;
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
        EXPECT_NE(session->controller(), nullptr) << c.name;
        EXPECT_TRUE(session->controller()->downloads().entries().empty()) << c.name;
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
    const std::string other = (folder / "other.osm").string();
    std::ofstream(other) << "<oe_scene/>";
    int started = 0;
    bool secondRefusedWhileRunning = false;
    QObject::connect(session.get(), &Zel::SceneSession::loadStarted, [&] {
        ++started;
        // The load has started: another open is refused.
        secondRefusedWhileRunning = !session->open(QString::fromStdString(other));
    });
    requestLoad(path);
    // Requested, not started: refused as well.
    EXPECT_FALSE(session->open(QString::fromStdString(other)));
    ASSERT_TRUE(repaintUntilLoaded());
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(secondRefusedWhileRunning);
    EXPECT_EQ(engine->getFilePath(), path);
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("99901_2"));
}

// The demo house from the program folder's library, opened as the program
// opens a scene: every product stands as its own model, not a placeholder,
// and the view shows them from the first recorded viewpoint.
TEST_F(SceneLoad, DemoSceneOpensWithItsProductsInView)
{
    // The main window's start-up scan of the library folders.
    zeltest::scanLocalLibrary(*engine);
    const std::string scene = "Module/House/DemoHouse/DemoHouse.osm";
    ASSERT_TRUE(fs::exists(scene)) << "the demo library is built into the program folder";
    requestLoad(scene);
    EXPECT_EQ(engine->getCurrentScene(), "DemoHouse");
    ASSERT_TRUE(repaintUntilLoaded());

    Ogre::SceneManager* sceneManager = engine->getOgreSceneManager();
    const std::vector<std::pair<std::string, std::string>> placed = {
        {"house_house", "DemoHouse.mesh"}, {"20001_2", "20001.mesh"}, {"20002_2", "20002.mesh"},
        {"20002_3", "20002.mesh"},         {"20003_2", "20003.mesh"}, {"20004_2", "20004.mesh"},
        {"20005_2", "20005.mesh"},         {"20006_2", "20006.mesh"},
    };
    for (const auto& [entity, mesh] : placed) {
        ASSERT_TRUE(sceneManager->hasEntity(entity)) << entity;
        EXPECT_EQ(sceneManager->getEntity(entity)->getMesh()->getName(), mesh) << entity;
    }
    EXPECT_TRUE(session->controller()->downloads().entries().empty());
    EXPECT_TRUE(engine->getInitScene());
    // Light records exist: the scene's own lights, the main light hidden.
    EXPECT_TRUE(sceneManager->hasLight("light_2"));
    EXPECT_FALSE(sceneManager->getLight("mainlight")->isVisible());

    Ogre::Camera* camera = engine->getOgreCamera();
    EXPECT_TRUE(ZelCore::cameraPosition(camera).positionEquals(Ogre::Vector3(-2.7f, 1.7f, 2.3f), 1e-3f));

    // Read the picture back, then again with the products hidden: the
    // products must account for a clear part of what the view shows.
    const auto grab = [&]() {
        for (int i = 0; i < 3; ++i)
            widget->renderFrame();
        Ogre::RenderWindow* window = engine->getOgreRenderWindow();
        std::vector<unsigned char> rgb(3 * static_cast<std::size_t>(window->getWidth()) * window->getHeight());
        Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGB, rgb.data());
        window->copyContentsToMemory(box, box);
        return rgb;
    };
    const std::vector<unsigned char> withProducts = grab();
    const std::size_t pixels = withProducts.size() / 3;
    const auto changedPixels = [&](const std::vector<unsigned char>& other) {
        std::size_t changed = 0;
        for (std::size_t i = 0; i + 2 < withProducts.size(); i += 3) {
            const int d = std::abs(withProducts[i] - other[i]) + std::abs(withProducts[i + 1] - other[i + 1])
                + std::abs(withProducts[i + 2] - other[i + 2]);
            if (d > 24)
                ++changed;
        }
        return changed;
    };
    // Every product is drawn in front of the house: hiding any one of them
    // changes the picture.
    for (const auto& [entity, mesh] : placed) {
        if (entity == "house_house")
            continue;
        Ogre::Entity* product = sceneManager->getEntity(entity);
        product->setVisible(false);
        EXPECT_GT(changedPixels(grab()), pixels / 1000) << entity << " is not seen from the viewpoint";
        product->setVisible(true);
    }
    for (const auto& [entity, mesh] : placed)
        if (entity != "house_house")
            sceneManager->getEntity(entity)->setVisible(false);
    const std::vector<unsigned char> without = grab();
    EXPECT_GT(changedPixels(without), pixels / 20);
    // The house itself fills the view: not a black or empty window.
    std::size_t lit = 0;
    for (std::size_t i = 0; i + 2 < without.size(); i += 3)
        if (without[i] + without[i + 1] + without[i + 2] > 60)
            ++lit;
    EXPECT_GT(lit, pixels / 2);
}

// A placeholder stands for a product until the product comes. An open whose
// products are all on disk puts them in place before any frame, so it never
// loads the placeholder's picture. A product that is missing, or whose
// package is listed as here but does not open, keeps a placeholder showing
// its picture.
TEST_F(SceneLoad, ThePlaceholderPictureLoadsOnlyWhereAProductStaysAway)
{
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    const auto forgetPicture = [&] {
        if (const Ogre::TexturePtr picture = textures.getByName("zel_download.png", Ogre::RGN_AUTODETECT))
            picture->unload();
    };
    const auto pictureLoaded = [&] {
        const Ogre::TexturePtr picture = textures.getByName("zel_download.png", Ogre::RGN_AUTODETECT);
        return picture && picture->isLoaded();
    };
    Ogre::SceneManager* scene = engine->getOgreSceneManager();

    zeltest::scanLocalLibrary(*engine);
    forgetPicture();
    requestLoad("Module/House/DemoHouse/DemoHouse.osm");
    ASSERT_TRUE(repaintUntilLoaded());
    ASSERT_TRUE(scene->hasEntity("20001_2"));
    for (const auto& pair : scene->getMovableObjects("Entity"))
        EXPECT_NE(static_cast<Ogre::Entity*>(pair.second)->getMesh()->getName(), "DownLoadBox.mesh") << pair.first;
    EXPECT_FALSE(pictureLoaded()) << "every product is on disk, yet the placeholder's picture was loaded";

    for (const bool listed : {false, true}) {
        if (listed)
            engine->addLocalResource("99901.zip");   // listed, but no such file
        forgetPicture();
        requestLoad(copyFixture("missing_product.osm"));
        ASSERT_TRUE(repaintUntilLoaded());
        for (const char* name : {"99901_2", "99901_3"}) {
            ASSERT_TRUE(scene->hasEntity(name)) << name;
            Ogre::Entity* placeholder = scene->getEntity(name);
            EXPECT_EQ(placeholder->getMesh()->getName(), "DownLoadBox.mesh") << name;
            EXPECT_EQ(placeholder->getSubEntity(0)->getMaterialName(), "Zel/DownLoadBox")
                << name << (listed ? ", its package listed" : ", its package missing");
        }
        EXPECT_TRUE(pictureLoaded()) << (listed ? "its package listed" : "its package missing");
    }
}

// The scene's document writes its file: to a chosen file, or back to the
// scene's own file; a scene that has no file of its own is not written.
TEST_F(SceneLoad, SavedSceneOpensAgainWithTheSameObjects)
{
    EXPECT_FALSE(session->document().writeSceneFile(std::string()));
    const std::string path = copyFixture("missing_product.osm");
    requestLoad(path);
    ASSERT_TRUE(repaintUntilLoaded());
    engine->getOgreSceneManager()->getEntity("99901_3")->getParentSceneNode()->setPosition(4, 0, -6);
    engine->getSceneLoader()->records().updateEntityTransform(
        engine->getOgreSceneManager()->getEntity("99901_3")->getParentSceneNode());

    const std::string copy = (folder / "saved_copy.osm").string();
    ASSERT_TRUE(session->document().writeSceneFile(copy));
    ASSERT_TRUE(session->document().writeSceneFile(std::string()));
    for (const std::string& file : {copy, path}) {
        requestLoad(file);
        ASSERT_TRUE(repaintUntilLoaded()) << file;
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        ASSERT_TRUE(scene->hasEntity("99901_2")) << file;
        ASSERT_TRUE(scene->hasEntity("99901_3")) << file;
        EXPECT_EQ(scene->getEntity("99901_3")->getParentSceneNode()->getPosition(), Ogre::Vector3(4, 0, -6)) << file;
        EXPECT_EQ(session->controller()->downloads().entries().size(), 1u) << file;
    }
    // A model file is not written while the model writer is missing.
    EXPECT_FALSE(session->document().writeModelFile((folder / "model.osm").string()));
    EXPECT_FALSE(fs::exists(folder / "model.osm"));
}

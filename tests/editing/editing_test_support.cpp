/*
 * Builds the live scene that the editing tests run against and takes it down again. Set-up runs
 * from the GUI application and working folder through the session, engine and widget to the
 * controller; the demo fixtures then load a house on top, and the last one aims the camera. Each
 * derived fixture calls its base first and stops if that failed, since a fatal assertion leaves
 * just the function it stands in. The helpers reach the scene through the engine pointer, so they
 * need a finished set-up. Tear-down clears that pointer along with the session.
 */
#include "editing_test_support.h"

#include <OgreCamera.h>
#include <OgreViewport.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMeshManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include "ZelFileAccess.h"
#include "PatientWait.h"

#include <OgreMatrix4.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace editing_test {

LogCapture::LogCapture()
{
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this);
}

LogCapture::~LogCapture()
{
    // The pointer form gives null once the log manager is gone, so a capture that outlives it
    // skips the removal. While the log lives, it must not keep a listener that has been destroyed.
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->getDefaultLog()->removeListener(this);
}

void LogCapture::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&)
{
    lines.push_back(message);
}

bool LogCapture::contains(const std::string& text) const
{
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void EditingScene::SetUp()
{
    zeltest::guiApp();
    // Paths such as "Module/House/..." are relative, so the working folder has to be set before
    // anything opens a file.
    QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
    // The factory of the effects library reads this variable when it is called, so it is set or
    // cleared before the session exists.
    if (bindEffects())
        unsetenv("ZEL_FAKE_EFFECTS_REFUSE");
    else
        setenv("ZEL_FAKE_EFFECTS_REFUSE", "1", 1);
    session = std::make_unique<Zel::SceneSession>(&porter);
    engine = &session->engine();
    widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
    widget->resize(800, 600);
    widget->show();
    ASSERT_TRUE(zeltest::waitExposed(widget.get()));
    ASSERT_TRUE(widget->initOgre()) << widget->startError().toStdString();
    if (bindEffects()) {
        ASSERT_NE(engine->getEffectsManager(), nullptr) << "the stand-in effects library was not bound";
    }
    ASSERT_NE(op(), nullptr);
}

void EditingScene::TearDown()
{
    // The session goes while its window still exists, and the engine pointer obtained from it is
    // cleared at once.
    session.reset();
    engine = nullptr;
    widget.reset();
    // The environment belongs to the process, so a refusal left set would reach the next test.
    unsetenv("ZEL_FAKE_EFFECTS_REFUSE");
}

void EditingSceneWithOwnManager::SetUp()
{
    // Without a finished base set-up there may be no Root to ask; the pointer then stays null and
    // TearDown skips it.
    EditingScene::SetUp();
    if (!HasFatalFailure())
        other = Ogre::Root::getSingleton().createSceneManager();
}

void EditingSceneWithOwnManager::TearDown()
{
    if (other)
        Ogre::Root::getSingleton().destroySceneManager(other);
    other = nullptr;
    EditingScene::TearDown();
}

void EditingScene::makeMesh(const std::string& name, const std::vector<Section>& sections)
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    // Meshes are held by a process-wide manager and a second one of the same name is an error, so
    // an earlier mesh is dropped first.
    if (meshes.resourceExists(name, Ogre::RGN_AUTODETECT))
        meshes.remove(name, Ogre::RGN_AUTODETECT);
    Ogre::SceneManager* sm = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
    Ogre::ManualObject* object = sm->createManualObject();
    for (const Section& section : sections) {
        object->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        // Each section has its own vertices, so indices restart at 0; a square uses 0 to 5.
        Ogre::uint32 index = 0;
        for (const Ogre::Vector3& v : section) {
            object->position(v);
            object->index(index++);
        }
        object->end();
    }
    object->convertToMesh(name, Ogre::RGN_DEFAULT);
    // The mesh has its own copy of the geometry, so the builder object can go.
    sm->destroyManualObject(object);
}

Ogre::Entity* EditingScene::place(const std::string& name, const std::string& mesh, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, unsigned flags)
{
    // Entity and node share the name, which must be free for both; OGRE throws on a duplicate.
    Ogre::Entity* entity = scene()->createEntity(name, mesh);
    entity->setQueryFlags(flags);
    Ogre::SceneNode* node = scene()->getRootSceneNode()->createChildSceneNode(name, position, orientation);
    node->setScale(scale);
    node->attachObject(entity);
    return entity;
}

Ogre::Entity* EditingScene::cube(const std::string& name, const Ogre::Vector3& position, unsigned flags)
{
    return place(name, "Prefab_Cube", position, Ogre::Quaternion::IDENTITY, Ogre::Vector3(0.02f, 0.02f, 0.02f),
                 flags);
}

Section EditingScene::square(float side)
{
    // A side of 1 gives corners at -0.5 and 0.5. Both triangles run anticlockwise seen from +Z,
    // which makes that the front.
    const float h = side / 2;
    return {Ogre::Vector3(-h, -h, 0), Ogre::Vector3(h, -h, 0), Ogre::Vector3(h, h, 0),
            Ogre::Vector3(-h, -h, 0), Ogre::Vector3(h, h, 0), Ogre::Vector3(-h, h, 0)};
}

void EditingScene::frame() const
{
    scene()->getRootSceneNode()->_update(true, false);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void EditingScene::putCamera(const Ogre::Vector3& position, const Ogre::Vector3& direction)
{
    // The camera moves itself; its node stays at the origin.
    Ogre::Camera* camera = engine->getOgreCamera();
    // With the node at identity, the camera's own position is also its world position, which
    // cameraPosition relies on.
    engine->getCameraNode()->setPosition(Ogre::Vector3::ZERO);
    engine->getCameraNode()->setOrientation(Ogre::Quaternion::IDENTITY);
    camera->setPosition(position);
    camera->setDirection(direction);
}

Ogre::Vector3 EditingScene::cameraPosition() const
{
    return engine->getOgreCamera()->getPosition();
}
#pragma GCC diagnostic pop

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A stream that failed to open inserts nothing, which leaves the string empty.
    bytes << in.rdbuf();
    return bytes.str();
}

void DemoScene::SetUp()
{
    EditingScene::SetUp();
    if (HasFatalFailure())
        return;
    static int count = 0;
    // The process id separates test programs running side by side and the counter separates tests
    // within one, as in zel_edit_4711_1 and zel_edit_4711_2.
    scratch = (std::filesystem::temp_directory_path()
               / ("zel_edit_" + std::to_string(::getpid()) + "_" + std::to_string(++count)))
                  .string();
    std::filesystem::create_directories(scratch);
}

void DemoScene::TearDown()
{
    EditingScene::TearDown();
    if (!scratch.empty())
        std::filesystem::remove_all(scratch);
}

void DemoScene::openDemoHouse()
{
    namespace fs = std::filesystem;
    zeltest::scanLocalLibrary(*engine);
    const std::string path = "Module/House/DemoHouse/DemoHouse.osm";
    ASSERT_TRUE(fs::exists(path)) << "the demo library is built into the program folder";
    engine->setCurrentScene("DemoHouse");
    engine->createScene(path);
    // createScene replaces the controller, so it is fetched anew here; a pointer taken earlier
    // would be stale.
    ASSERT_NE(op(), nullptr);
    op()->loader().loadSceneOsm();
    engine->setIsInitialised(true);
    ASSERT_TRUE(scene()->hasEntity("house_house"));
    ASSERT_TRUE(op()->downloads().entries().empty());
    frame();
}

void DemoHouseFromAbove::SetUp()
{
    DemoScene::SetUp();
    if (HasFatalFailure())
        return;
    openDemoHouse();
    // The middle ray falls as fast as it goes forward: from height 3 it meets the floor after 3
    // units, at (0, 0, 1).
    putCamera(Ogre::Vector3(0, 3, 4), Ogre::Vector3(0, -1, -1));
    frame();
}

std::string DemoScene::savedScene()
{
    // A new number per call keeps a failed write from being mistaken for an earlier save's file.
    const std::string folder = scratch + "/save" + std::to_string(++saves);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/DemoHouse.osm";
    ZelCore::ZelFileAccess* loader = engine->getSceneLoader();
    EXPECT_TRUE(loader->writeXmlFile(path.c_str())) << loader->lastError();
    return readFile(path);
}

std::vector<std::string> DemoScene::products() const
{
    std::vector<std::string> names;
    for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities) {
        const std::string name = node->entity->name;
        // The prefix test drops names such as "light_2"; the last condition drops records with no
        // entity in the scene.
        if (name.compare(0, 5, "light") != 0 && !op()->objects().isHouseEntity(name) && scene()->hasEntity(name))
            names.push_back(name);
    }
    return names;
}

Ogre::Vector2 DemoScene::screenPoint(const Ogre::Vector3& world) const
{
    Ogre::Camera* camera = engine->getOgreCamera();
    // OGRE's matrix times vector divides by w, so this is already in the range -1 to 1. Window y
    // runs downwards, hence the flip: (0, 0) maps to (400, 300) and (-1, 1) to (0, 0).
    const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
    Ogre::Viewport* viewport = camera->getViewport();
    return Ogre::Vector2((ndc.x + 1) / 2 * viewport->getActualWidth(),
                         (1 - ndc.y) / 2 * viewport->getActualHeight());
}

} // namespace editing_test

/*
 * Starts OGRE once for the whole test program and builds the scenes and records the tests work on.
 * A global test environment publishes the scene manager through g_sceneMgr; each test's SetUp then
 * empties that shared scene, adds a camera and a light, and binds them and the recording effects
 * library to the access object. The helpers come in two sorts: some add records to the model,
 * others make real entities with materials, and a test pairs them by name. TearDown clears the
 * records, the scene and the test resource group, so the next test can use the same names again.
 */
#include "OgreTestPolicy.h"
#include "SceneBuildFixture.h"

namespace scenebuild {

// Null for as long as OGRE is not running; SetUp and TearDown of the fixture both test it before
// touching the scene.
Ogre::SceneManager* g_sceneMgr = nullptr;
std::string g_skipReason;

namespace {

// Constructed during static initialisation but started only in the environment's SetUp, once the
// tests are run.
zeltest::OgreTestRoot g_ogre;

class OgreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_sceneMgr = g_ogre.start(std::string(ZEL_TEST_BUILD_DIR) + "/scenebuild_ogre.log",
                                  ZEL_OGRE_PLUGIN_DIR, {}, g_skipReason);
        // Returns without a failure, so each test can report g_skipReason itself.
        if (!g_sceneMgr)
            return;
        Ogre::ResourceGroupManager::getSingleton().createResourceGroup(kTestGroup);
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    }
    void TearDown() override
    {
        // Cleared before stop() so that the pointer never refers to a scene manager that is gone.
        g_sceneMgr = nullptr;
        g_ogre.stop();
    }
};

// The initialiser runs before main, which registers the environment in time. GoogleTest owns the
// object and deletes it, so this pointer must not be freed.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new OgreEnvironment);

} // namespace

void ensurePlaceholderMesh()
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    if (meshes.resourceExists(ZelCore::kDownloadPlaceholderMesh))
        return;
    // A unit box made of one sub-mesh, like the product it stands for.
    Ogre::ManualObject mo("placeholder_builder");
    mo.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    // The three low bits of the corner number pick the signs of x, y and z: corner 5 is binary 101
    // and lies at (0.5, -0.5, 0.5).
    for (int corner = 0; corner < 8; ++corner)
        mo.position((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
    // Each face lists its corners counter-clockwise as seen from outside, the winding OGRE treats
    // as the front; reversed faces would be culled.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces)
        mo.quad(f[0], f[1], f[2], f[3]);
    mo.end();
    mo.convertToMesh(ZelCore::kDownloadPlaceholderMesh);
}

Ogre::MaterialPtr makeMaterial(const std::string& name, int passes, bool textured)
{
    Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
    // Creating a material under a name already taken in the group throws, so an older one is
    // removed first.
    if (mm.resourceExists(name, kTestGroup))
        mm.remove(name, kTestGroup);
    Ogre::MaterialPtr m = mm.create(name, kTestGroup);
    Ogre::Technique* t = m->getTechnique(0);
    for (int p = 0; p < passes; ++p) {
        Ogre::Pass* pass = p == 0 ? t->getPass(0) : t->createPass();
        if (textured)
            pass->createTextureUnitState(name + "_" + std::to_string(p) + ".png");
    }
    m->load();
    return m;
}

void SceneBuild::SetUp()
{
    if (!g_sceneMgr)
        ZEL_OGRE_UNAVAILABLE(g_skipReason);
    sm = g_sceneMgr;
    sm->clearScene();
    // clearScene keeps cameras, and the name MainCamera must be free before it is created again
    // below.
    sm->destroyAllCameras();
    sm->destroyAllAnimations();
    sm->destroyAllAnimationStates();
    ensurePlaceholderMesh();
    // The scene the engine makes before a file is read: a camera on its node
    // and the main light.
    mainCamera = sm->createCamera("MainCamera");
    root()->createChildSceneNode("MainCamera")->attachObject(mainCamera);
    mainLight = sm->createLight("mainlight");
    node("MainCamera")->createChildSceneNode("mainlight_child")->attachObject(mainLight);

    access.setSceneMgr(sm);
    access.setEffectMgr(&fx);
    access.setCamera(mainCamera);
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&log);
}

void SceneBuild::TearDown()
{
    if (!g_sceneMgr)
        return;
    // The listener goes first, so the clean-up below is not recorded.
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&log);
    EXPECT_EQ(0, log.otherThreads.load()) << "OGRE logged from a thread of its own while the test ran";
    access.clear();
    sm->clearScene();
    // Empties the group but keeps it registered, as it is created just once for all tests.
    Ogre::ResourceGroupManager::getSingleton().clearResourceGroup(kTestGroup);
}

ZelCore::ZelEntityFix* SceneBuild::addObject(const std::string& name, const std::string& parent,
                                             const std::string& mesh)
{
    auto* entityNode = new ZelCore::ZelEntityNode;
    entityNode->entity = std::make_unique<ZelCore::ZelEntityFix>();
    ZelCore::ZelEntityFix* fix = entityNode->entity.get();
    std::strcpy(fix->name, name.c_str());
    std::strcpy(fix->parent, parent.c_str());
    std::strcpy(fix->meshFile, mesh.c_str());
    fix->flags = ZelCore::ENTITY_READ;
    fix->visible = true;
    fix->castShadows = true;
    fix->scale = Ogre::Vector3::UNIT_SCALE;
    // The list takes over the node; the returned pointer stays usable for changing the record
    // while the list holds it.
    access.records().entities.adopt(entityNode);
    return fix;
}

ZelCore::ZelLight* SceneBuild::addLight(const std::string& name, const std::string& nodeName)
{
    auto* light = new ZelCore::ZelLight;
    std::strcpy(light->name, name.c_str());
    std::strcpy(light->nodeName, nodeName.c_str());
    light->on = true;
    light->diffuse = Ogre::ColourValue(1, 1, 1, 0);
    access.records().lights.adopt(light);
    return light;
}

ZelCore::ZelCamera* SceneBuild::addCamera(const std::string& name, const std::string& parent)
{
    auto* cam = new ZelCore::ZelCamera;
    std::strcpy(cam->name, name.c_str());
    std::strcpy(cam->parent, parent.c_str());
    cam->fovY = 0.8f;
    cam->nearClip = 0.05f;
    cam->farClip = 100.0f;
    cam->orientation = Ogre::Quaternion::IDENTITY;
    cam->scale = Ogre::Vector3::UNIT_SCALE;
    access.records().cameras.adopt(cam);
    return cam;
}

// The record is in the model's list before it is returned, so tests fill in further fields
// afterwards and then call createEffect.
ZelCore::ZelEntityEffect* SceneBuild::addEffect(const std::string& name, int index)
{
    // A record that asks for nothing but its exclusive effect (type 0).
    auto* e = new ZelCore::ZelEntityEffect;
    e->name = name;
    e->index = index;
    e->coltex = 0;
    e->anisotropy = 0;
    e->blend = 0.1f;
    access.records().effects.adopt(e);
    return e;
}

Ogre::Entity* SceneBuild::product(const std::string& name, int parts, int passes, bool textured)
{
    Ogre::Entity* e = sm->createEntity(name, meshOf(parts));
    // Each part gets a material of its own, named like "chair_2_0", so a change to one part cannot
    // show on another.
    for (int i = 0; i < parts; ++i)
        e->getSubEntity(i)->setMaterial(makeMaterial(name + "_" + std::to_string(i), passes, textured));
    root()->createChildSceneNode(name)->attachObject(e);
    return e;
}

Ogre::Entity* SceneBuild::placeholder(const std::string& name)
{
    // The mesh is what sets this entity apart from a product; no materials are assigned.
    Ogre::Entity* e = sm->createEntity(name, ZelCore::kDownloadPlaceholderMesh);
    root()->createChildSceneNode(name)->attachObject(e);
    return e;
}

} // namespace scenebuild

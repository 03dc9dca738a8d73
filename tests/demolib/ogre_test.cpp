// The demo library in a running OGRE (GL render system, under Xvfb): each
// package, added as a zip location of its own group, compiles its material
// script without an error and loads its textures; and from the scene's first
// viewpoint every placed product shows (hiding it changes the picture).
#include "OgreTestPolicy.h"
#include "DemoLibrary.h"
#include "DemoTestSupport.h"

#include "CHouseSkin.h"
#include "ZelFileAccess.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace demotest;
using namespace ZelCore;

namespace {

// The view is 4:3, so the picture holds 172800 pixels; the render target, the pixel buffer and the
// threshold of the viewpoint test all derive from these two.
constexpr int kWidth = 480, kHeight = 360;

// Collects the critical lines of OGRE's log (script compiler errors among them).
class CriticalLines : public Ogre::LogListener {
public:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                       bool&) override
    {
        // Other levels are dropped here, so an empty list means that nothing critical was logged
        // since the list was last cleared.
        if (level == Ogre::LML_CRITICAL)
            lines.push_back(message);
    }
    std::vector<std::string> lines;
};

Ogre::LogManager* g_log = nullptr;
Ogre::Root* g_root = nullptr;
// The environment fills these globals once for the whole run, and the tests share them. This one
// is still null when the start stopped before a scene manager existed, which is what the fixture
// looks at.
Ogre::SceneManager* g_sceneMgr = nullptr;
Ogre::RenderTexture* g_target = nullptr;
CriticalLines g_critical;
std::string g_skipReason;

// Starts OGRE once before the first test and takes it down after the last. A start that fails does
// not throw out of here: it leaves its reason in g_skipReason for the fixture to report.
class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) {
            g_skipReason = "no X display (run under xvfb-run)";
            return;
        }
        try {
            // Made ahead of Root, which uses a log manager that is already there, so the listener
            // also hears what is logged while Root starts and loads its plugins.
            g_log = new Ogre::LogManager;
            g_log->createLog(std::string(ZEL_TEST_BUILD_DIR) + "/demolib_ogre.log", true, false, false);
            g_log->getDefaultLog()->addListener(&g_critical);
            g_root = new Ogre::Root("", "", "");
            // The render system registers itself when its plugin loads, so this has to come before
            // the lookup by name below.
            g_root->loadPlugin(std::string(ZEL_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
            g_root->loadPlugin(std::string(ZEL_OGRE_PLUGIN_DIR) + "/Codec_STBI");
            Ogre::RenderSystem* rs = g_root->getRenderSystemByName("OpenGL Rendering Subsystem");
            if (!rs) {
                g_skipReason = "OGRE's GL render system is not available";
                return;
            }
            g_root->setRenderSystem(rs);
            g_root->initialise(false);
            // OGRE's GL context comes with the first window, and textures need that context. The
            // window itself stays at one pixel because the tests draw into the texture below.
            g_root->createRenderWindow("demolib-test", 1, 1, false);
            g_sceneMgr = g_root->createSceneManager();
            Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
                "demolib_view", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, kWidth, kHeight, 0, Ogre::PF_BYTE_RGBA,
                Ogre::TU_RENDERTARGET);
            g_target = texture->getBuffer()->getRenderTarget();
            // Drawn only when render() calls update(), so each picture shows the scene as it
            // stands at that call.
            g_target->setAutoUpdated(false);
        } catch (const Ogre::Exception& e) {
            g_skipReason = "OGRE could not start: " + e.getFullDescription();
        }
    }
    void TearDown() override
    {
        g_target = nullptr;
        if (g_log)
            g_log->getDefaultLog()->removeListener(&g_critical);
        // Root goes before the log manager, because it still writes to the log while it shuts
        // down.
        delete g_root;
        g_root = nullptr;
        delete g_log;
        g_log = nullptr;
    }
};

// The initialiser runs before main, so the environment is registered by the time the tests start.
// GoogleTest owns the object and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

// Adds a package as the only location of the group of its name, as the
// loader does for every package of a scene.
void addPackage(const std::string& relativePath, const std::string& group)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Both tests add the same packages, and groups outlive clearScene(). Adding one again would
    // parse its script a second time and define its materials twice.
    if (groups.resourceGroupExists(group))
        return;
    groups.addResourceLocation(programFolder() + relativePath, "Zip", group, false);
    // This is the step that parses the material scripts in the zip, so a script error reaches
    // g_critical during this call.
    groups.initialiseResourceGroup(group);
}

// The group doubles as the base name of the mesh: group "20001" holds "20001.mesh".
struct Package {
    std::string path;
    std::string group;
};

std::vector<Package> packages()
{
    std::vector<Package> list;
    for (const std::string& n : ZelDemo::demoProductNumbers())
        list.push_back({std::string(ZelDemo::kProductFolder) + n + ".zip", n});
    list.push_back({ZelDemo::kUserModelPath, "DemoChair"});
    list.push_back({ZelDemo::kHousePackagePath, ZelDemo::kHouseName});
    return list;
}

// Gives each test an empty scene and an empty error list on top of the shared OGRE start.
class DemoInOgre : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_sceneMgr)
            ZEL_OGRE_UNAVAILABLE(g_skipReason);
        // Entities and nodes of the previous test go away here, so their names are free to be used
        // again.
        g_sceneMgr->clearScene();
        g_critical.lines.clear();
    }
};

// Draws the scene at once and returns it as rows of four bytes per pixel, 480 * 360 * 4 = 691200
// bytes.
std::vector<unsigned char> render(Ogre::Camera* camera)
{
    // The viewport of the previous call has to go first: a target refuses a second viewport at the
    // same Z-order.
    g_target->removeAllViewports();
    Ogre::Viewport* vp = g_target->addViewport(camera);
    vp->setBackgroundColour(Ogre::ColourValue(0.2f, 0.4f, 0.8f));
    vp->setOverlaysEnabled(false);
    g_target->update();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    // The box only wraps the vector's memory, so the copy below writes straight into pixels.
    Ogre::PixelBox box(kWidth, kHeight, 1, Ogre::PF_BYTE_RGBA, pixels.data());
    g_target->copyContentsToMemory(Ogre::Box(0, 0, kWidth, kHeight), box);
    return pixels;
}

// Counts the pixels whose red, green and blue differ by more than 24 in sum; alpha is left out.
// Differences of 10, 8 and 6 add up to 24 and do not count, while 9 in each channel gives 27 and
// does. Both pictures must have the same size, since b is read at a's indices.
int changedPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int changed = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        int diff = 0;
        for (int c = 0; c < 3; ++c)
            diff += std::abs(int(a[i + c]) - int(b[i + c]));
        if (diff > 24)
            ++changed;
    }
    return changed;
}

} // namespace

TEST_F(DemoInOgre, PackagesCompileTheirMaterialsAndLoadTheirTextures)
{
    for (const Package& p : packages()) {
        SCOPED_TRACE(p.path);
        // Cleared per package, so that a reported line belongs to the package named in the trace.
        g_critical.lines.clear();
        ASSERT_NO_THROW(addPackage(p.path, p.group));
        Ogre::Entity* entity = nullptr;
        ASSERT_NO_THROW(entity = g_sceneMgr->createEntity(p.group + "_probe", p.group + ".mesh"));
        for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
            const Ogre::MaterialPtr& material = entity->getSubEntity(i)->getMaterial();
            ASSERT_TRUE(material);
            // Sub-entity i is built from sub-mesh i. Comparing the names catches a part that was
            // dressed in a material other than the one its mesh asks for.
            EXPECT_EQ(material->getName(), entity->getMesh()->getSubMesh(i)->getMaterialName());
            EXPECT_EQ(material->getGroup(), p.group) << material->getName() << " is not the package's own";
            // Loading the material loads the textures of its units, which the loops below then
            // inspect.
            ASSERT_NO_THROW(material->load());
            for (Ogre::Technique* technique : material->getTechniques())
                for (Ogre::Pass* pass : technique->getPasses())
                    for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
                        const Ogre::TexturePtr& texture = unit->_getTexturePtr();
                        ASSERT_TRUE(texture) << unit->getTextureName();
                        EXPECT_TRUE(texture->isLoaded()) << unit->getTextureName();
                        EXPECT_EQ(texture->getGroup(), p.group) << unit->getTextureName();
                        EXPECT_GE(texture->getWidth(), 64u) << unit->getTextureName();
                    }
        }
        // The message is evaluated only when the check fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(g_critical.lines.empty()) << "OGRE reported: " << g_critical.lines.front();
    }
}

TEST_F(DemoInOgre, EveryProductShowsFromTheFirstViewpoint)
{
    CHouseSkin skins;
    SceneModel model;
    ZelFileAccess file(model);
    file.setHouseSkin(&skins);
    ASSERT_TRUE(file.readSceneFile(programFolder() + ZelDemo::kScenePath)) << file.lastError();
    const ZelSceneInfo& info = file.records();
    // All packages go in before the first entity is made, because createEntity() below looks a
    // mesh up by its file name across the groups.
    for (const Package& p : packages())
        ASSERT_NO_THROW(addPackage(p.path, p.group));

    // The house and the products where the scene places them, and its lights.
    std::map<std::string, Ogre::SceneNode*> products;
    for (const ZelEntityNode* node : info.entities) {
        const ZelEntityFix& fix = *node->entity;
        // These objects only mark where a light is; the lights themselves are made from
        // info.lights further down.
        if (std::strncmp(fix.name, "light", 5) == 0)
            continue;
        Ogre::SceneNode* sn = g_sceneMgr->getRootSceneNode()->createChildSceneNode(fix.name, fix.position,
                                                                                  fix.orientation);
        sn->setScale(fix.scale);
        sn->attachObject(g_sceneMgr->createEntity(fix.name, fix.meshFile));
        // The house is drawn but not collected, so the hiding loop leaves it in view.
        if (std::strcmp(fix.name, ZelDemo::kHouseEntity) != 0)
            products[fix.name] = sn;
    }
    ASSERT_FALSE(products.empty());
    g_sceneMgr->setAmbientLight(Ogre::ColourValue(0.3372549f, 0.3372549f, 0.3372549f));
    for (const ZelLight* record : info.lights) {
        Ogre::Light* light = g_sceneMgr->createLight(record->name);
        light->setType(Ogre::Light::LT_POINT);
        light->setDiffuseColour(record->diffuse);
        light->setSpecularColour(record->specular);
        light->setAttenuation(record->range, record->constant, record->linear, record->quadratic);
        g_sceneMgr->getRootSceneNode()->createChildSceneNode(record->position)->attachObject(light);
    }

    const ZelCamera* record = nullptr;
    for (const ZelCamera* c : info.cameras)
        if (std::strcmp(c->name, "CameraViewPoint") == 0)
            record = c;
    // Checked before front() is taken; an empty key list would make that call undefined.
    ASSERT_TRUE(record && record->animation && !record->animation->keys.empty());
    const ZelNodeKey& first = record->animation->keys.front();
    Ogre::Camera* camera = g_sceneMgr->createCamera("demolib_camera");
    camera->setNearClipDistance(0.01f);
    camera->setFOVy(Ogre::Radian(record->fovY));
    // The cast keeps the division out of integers: 480 / 360 would give 1 rather than 1.333.
    camera->setAspectRatio(float(kWidth) / kHeight);
    g_sceneMgr->getRootSceneNode()->createChildSceneNode(first.translate, first.rotation)->attachObject(camera);

    // One reference picture serves all products, which holds only because each product is shown
    // again before the next is hidden.
    const std::vector<unsigned char> whole = render(camera);
    for (const auto& [name, node] : products) {
        node->setVisible(false);
        const int changed = changedPixels(whole, render(camera));
        // Restored before the check, so the next comparison again differs from the reference by a
        // single product.
        node->setVisible(true);
        // At least a thin lamp across the room: a thousandth of the picture.
        EXPECT_GT(changed, kWidth * kHeight / 1000) << name << " hardly shows from the first viewpoint";
    }
}

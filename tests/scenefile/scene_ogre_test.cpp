// The parts of the scene files, records and skins that act on a live OGRE
// scene: run on OGRE's GL render system with a 1 by 1 window (Xvfb).
#include "OgreTestPolicy.h"
#include "SceneTestSupport.h"
#include "../support/OgreTestScene.h"

#include "CHouseSkin.h"
#include "ZelFileAccess.h"
#include "ZelSceneProbe.h"
#include "ZelPlatform.h"
#include "ZelZipArchive.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ZelCore;
using scenetest::TempDir;
using scenetest::readBytes;
using scenetest::writeBytes;

namespace {

// Starts one OGRE root for the whole program and runs every test on its single scene manager,
// which the fixture empties before and after each test. Test objects follow a naming scheme that
// ties entity, node, material and texture together, so a test can tell which picture is shown by
// asking the live material. LayingEffects takes the place of the effects library and really
// changes the material, while its base keeps lists of the calls. SkinScene adds a house of two
// sub-entities and a CHouseSkin on top. Materials, meshes and resource groups outlive a cleared
// scene, so the helpers must cope with names made by an earlier test.
zeltest::OgreTestRoot g_ogre;
// Null when OGRE could not be started and again after the environment is torn down; the fixture
// tests it before each use.
Ogre::SceneManager* g_sceneMgr = nullptr;
// Filled in by start when it fails and shown by every test that cannot run for that reason.
std::string g_skipReason;

// Brings OGRE up once before the first test and down after the last, since starting a render
// system for each test would be slow.
class OgreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The codec plugin is needed for pictures: the last test encodes a PNG and has it decoded
        // again.
        g_sceneMgr = g_ogre.start(std::string(ZEL_TEST_BUILD_DIR) + "/scenefile_ogre.log",
                                  ZEL_OGRE_PLUGIN_DIR, {"Codec_STBI"}, g_skipReason);
        if (!g_sceneMgr)
            return;
        // The group in which loadScrambledTexture puts its textures; it has to exist before a test
        // looks one up there.
        Ogre::ResourceGroupManager::getSingleton().createResourceGroup("tempPic");
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    }
    void TearDown() override
    {
        // Cleared before the root stops, because stopping destroys the scene manager this points
        // to.
        g_sceneMgr = nullptr;
        g_ogre.stop();
    }
};

// The registration must happen before the tests run, so it is done by initialising a global.
// GoogleTest owns the environment and deletes it; the pointer is kept only to have something to
// initialise.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new OgreEnvironment);

// Each test starts from an empty scene.
class OgreScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leaves SetUp with a skip or a fatal failure; the lines after it need a live scene
        // manager. SkinScene reckons with both outcomes.
        if (!g_sceneMgr)
            ZEL_OGRE_UNAVAILABLE(g_skipReason);
        g_sceneMgr->clearScene();
        sm = g_sceneMgr;
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp as well, so the pointer may be null
        // here.
        if (g_sceneMgr)
            g_sceneMgr->clearScene();
    }

    // A material with one texture unit showing `texture` in each of `passes`.
    static Ogre::MaterialPtr material(const std::string& name, const std::string& texture, int passes = 1)
    {
        Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
        // Clearing the scene does not remove materials, and creating one under a name in use
        // throws. Dropping the old one also gives each test a material that no earlier skin has
        // changed.
        if (mm.resourceExists(name))
            mm.remove(name);
        Ogre::MaterialPtr m = mm.create(name, Ogre::RGN_DEFAULT);
        Ogre::Technique* t = m->getTechnique(0);
        for (int p = 0; p < passes; ++p) {
            // A new material comes with one technique holding one pass, so only the second and
            // later passes have to be created.
            Ogre::Pass* pass = p == 0 ? t->getPass(0) : t->createPass();
            pass->createTextureUnitState(texture);
        }
        // Loading compiles the material, which settles the techniques that a sub-entity can draw
        // with.
        m->load();
        return m;
    }

    // A mesh of `parts` sub-meshes, made once per count.
    static std::string meshOf(int parts) { return zeltest::triangleMesh(parts); }

    // An entity of `parts` sub-entities on its own node under the root;
    // sub-entity i shows material name + "_" + i with texture "<name>_<i>.jpg".
    Ogre::Entity* object(const std::string& name, int parts = 1, int passes = 1)
    {
        // Entity, node and material names all derive from the one name given: object("chair_2", 2)
        // shows chair_2_0.jpg on sub-entity 0 and chair_2_1.jpg on sub-entity 1. Names must be
        // unique within the scene.
        Ogre::Entity* e = sm->createEntity(name, meshOf(parts));
        for (int i = 0; i < parts; ++i) {
            const std::string id = name + "_" + std::to_string(i);
            e->getSubEntity(i)->setMaterial(material(id, id + ".jpg", passes));
        }
        // The node has the same name as the entity, which lets tests fetch or destroy it by that
        // name.
        sm->getRootSceneNode()->createChildSceneNode(name)->attachObject(e);
        return e;
    }

    // Reads the first unit of the first pass of technique 0, the place where LayingEffects puts a
    // picture. The unit must exist, so tests on a plain surface check the count first.
    static std::string textureOf(Ogre::Entity* e, int sub)
    {
        return e->getSubEntity(sub)->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName();
    }

    Ogre::SceneManager* sm = nullptr;
};

// The effects library laying a picture on the material, as the real one does.
class LayingEffects : public scenetest::FakeEffects {
public:
    // May be changed by a test before it asks for a look; the same value is given for every
    // sub-entity.
    int flags = 0x1001;
    int getEffectFlags(Ogre::SubEntity*) override { return flags; }
    // Fixed values that differ from each other, so a test sees if the two results are swapped.
    bool getShadowAttribs(Ogre::SubEntity*, float& soft, float& param) override
    {
        soft = 0.3f;
        param = 0.7f;
        return true;
    }
    bool setTextureLayout(Ogre::SubEntity* sub, const std::string& texture, float u, float v,
                          float rotate) override
    {
        // The base class keeps the list of layouts that tests count; the next statement adds the
        // visible effect that textureOf reads. No unit is added here, so unit 0 has to be there
        // before the call.
        FakeEffects::setTextureLayout(sub, texture, u, v, rotate);
        sub->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTextureName(texture);
        return true;
    }
};

// Makes a record on the heap that belongs to the caller until owned or another list adopts it.
// Fields without a parameter keep the defaults of FloorWallSkin.
FloorWallSkin* record(const char* entity, int subidx, const char* texture, float uscale = 1,
                      float vscale = 1)
{
    auto* r = new FloorWallSkin;
    setName(r->name, entity);
    setName(r->texture, texture);
    r->subidx = subidx;
    r->uscale = uscale;
    r->vscale = vscale;
    return r;
}

// The records as a list that owns them.
OwnedList<FloorWallSkin> owned(std::initializer_list<FloorWallSkin*> made)
{
    return OwnedList<FloorWallSkin>::adopting(made);
}

} // namespace

// ---- Records from the live scene --------------------------------------------------------

TEST_F(OgreScene, AddEntityRecordsItOnceAndRefreshesItsTransform)
{
    Ogre::Entity* e = object("10001_2");
    e->setCastShadows(false);
    e->getParentSceneNode()->setPosition(1, 2, 3);
    e->getParentSceneNode()->setScale(2, 2, 2);

    ZelSceneInfo info;
    info.sceneManager = sm;
    EXPECT_TRUE(info.addEntity(e));
    ASSERT_EQ(1u, info.entities.size());
    // The pointer is kept across the second addEntity on purpose: the later checks read through
    // it, so they pass only if the existing record is updated in place.
    const ZelEntityFix* fix = info.entities[0]->entity.get();
    EXPECT_STREQ("10001_2", fix->name);
    // The name under which the helper registers its mesh of one part.
    EXPECT_STREQ("parts1.mesh", fix->meshFile);
    EXPECT_TRUE(fix->visible);
    EXPECT_FALSE(fix->castShadows);
    EXPECT_FALSE(fix->receiveShadows);
    EXPECT_EQ(Ogre::Vector3(1, 2, 3), fix->position);
    EXPECT_EQ(Ogre::Vector3(2, 2, 2), fix->scale);

    e->getParentSceneNode()->setPosition(4, 5, 6);
    e->setCastShadows(true);
    // False means that the object was already recorded; its transform and flags are still brought
    // up to date.
    EXPECT_FALSE(info.addEntity(e));
    EXPECT_EQ(1u, info.entities.size());
    EXPECT_EQ(Ogre::Vector3(4, 5, 6), fix->position);
    EXPECT_TRUE(fix->castShadows);
    // The root node has child nodes but no entity attached to itself, so there is no record to
    // update.
    EXPECT_FALSE(info.updateEntityTransform(sm->getRootSceneNode()));
}

TEST_F(OgreScene, FinishedDownloadRecordsTheObjectItReplaced)
{
    // The object is already in the scene under the name that the finished download carries, as it
    // would be after the replacement.
    object("10001_2");
    ZelSceneInfo info;
    info.sceneManager = sm;
    SDownLoadedQueue d;
    d.fileName = "10001.zip";
    d.kind = DATA_MODEL;
    // The entity and mesh names are parallel lists: entry 0 of one belongs to entry 0 of the
    // other.
    d.entityNames = {"10001_2"};
    d.meshNames = {"parts1.mesh"};
    d.folder = "Module/Mesh/";
    // The return value does not tell whether an object was recorded: it is false here although the
    // entity list grows from 0 to 1.
    EXPECT_FALSE(info.updateResource(&d));
    ASSERT_EQ(1u, info.entities.size());
    EXPECT_STREQ("10001_2", info.entities[0]->entity->name);
}

TEST_F(OgreScene, LightSnapshotCopiesTheLight)
{
    Ogre::Light* l = sm->createLight("light_1");
    l->setType(Ogre::Light::LT_SPOTLIGHT);
    l->setDiffuseColour(1, 0.5f, 0.25f);
    // The arguments are range, constant, linear and quadratic. All of them differ, so a mix-up in
    // the copy would show.
    l->setAttenuation(80, 1, 0.5f, 0.25f);
    l->setSpotlightRange(Ogre::Degree(20), Ogre::Degree(40));
    l->setVisible(false);
    l->setShadowFarDistance(33);
    ZelSceneInfo info;
    OSM_Light_Info snap;
    info.getLightInfo(l, &snap);
    // The type is stored as OGRE's own number, in which a spotlight is 2.
    EXPECT_EQ(2, snap.type);
    EXPECT_FALSE(snap.visible);
    EXPECT_EQ(Ogre::ColourValue(1, 0.5f, 0.25f), snap.diffuse);
    EXPECT_DOUBLE_EQ(80.0, snap.range);
    // The range is stored in two fields, and both must be filled.
    EXPECT_DOUBLE_EQ(80.0, snap.rangeCopy);
    EXPECT_DOUBLE_EQ(0.25, snap.quadratic);
    // Angles are kept in radians: the outer 40 degrees become about 0.698. The inner angle is 20,
    // so taking the wrong one would fail.
    EXPECT_NEAR(Ogre::Degree(40).valueRadians(), snap.outerAngle, 1e-6);
    EXPECT_FLOAT_EQ(33.0f, snap.shadowFarDistance);
}

TEST_F(OgreScene, EffectColoursAndValuesReachEveryTechnique)
{
    Ogre::Entity* e = object("chair_2");
    Ogre::MaterialPtr m = e->getSubEntity(0)->getMaterial();
    // A second technique whose pass has no texture unit. It shows that the setters reach every
    // technique and that the anisotropy setter copes with a pass that has nothing to set it on.
    m->createTechnique()->createPass();
    SceneModel model;
    ZelFileAccess access(model);
    access.setEffectColor(e->getSubEntity(0), Ogre::ColourValue(0.1f, 0.2f, 0.3f), EK_DIFFUSE);
    access.setEffectColor(e->getSubEntity(0), Ogre::ColourValue(0.9f, 0.9f, 0.9f), EK_SELFILLUMINATION);
    // A colour sent with a kind that takes a number must change nothing; the call with a number
    // for that kind follows.
    access.setEffectColor(e->getSubEntity(0), Ogre::ColourValue(1, 0, 0), EK_SHININESS);
    access.setEffectValue(e->getSubEntity(0), 42.0f, EK_SHININESS);
    // The value is cut to a whole number, not rounded: 7.9 must arrive as 7.
    access.setEffectValue(e->getSubEntity(0), 7.9f, EK_ANISOTROPY);
    // The opposite mismatch, a number for a kind that takes a colour: the ambient colour has to
    // stay white.
    access.setEffectValue(e->getSubEntity(0), 3.0f, EK_AMBIENT);
    for (unsigned short t = 0; t < 2; ++t) {
        Ogre::Pass* p = m->getTechnique(t)->getPass(0);
        EXPECT_EQ(Ogre::ColourValue(0.1f, 0.2f, 0.3f), p->getDiffuse()) << t;
        EXPECT_EQ(Ogre::ColourValue(0.9f, 0.9f, 0.9f), p->getSelfIllumination()) << t;
        EXPECT_FLOAT_EQ(42.0f, p->getShininess()) << t;
        EXPECT_EQ(Ogre::ColourValue::White, p->getAmbient()) << t;
    }
    // Checked outside the loop because only technique 0 has a texture unit.
    EXPECT_EQ(7u, m->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureAnisotropy());
}

// ---- What the writer sees of the live scene ---------------------------------------------

TEST_F(OgreScene, ProbeReadsPlainAndHighlightedMaterials)
{
    object("plain_2");
    // Two passes, the second of which will hold the highlight program; plain_2 has one pass and
    // stands for a material without a highlight.
    Ogre::Entity* lit = object("lit_2", 1, 2);
    Ogre::Pass* pass0 = lit->getSubEntity(0)->getTechnique()->getPass(0);
    pass0->setShininess(30);
    pass0->getTextureUnitState(0)->setTextureAnisotropy(8);

    // The highlight program of the second pass carries the brightness.
    Ogre::HighLevelGpuProgramPtr fp = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(
        "scenefile_test_fp", Ogre::RGN_DEFAULT, "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
    // Both uniforms feed the output, because a GLSL compiler may drop one that does not, and
    // setting it by name could then fail.
    fp->setSource("#version 120\nuniform float lightBri;\nuniform float useHighlight;\n"
                  "void main() { gl_FragColor = vec4(lightBri * useHighlight); }\n");
    fp->load();
    // Fatal, since without a working program the constants below could not be set.
    ASSERT_FALSE(fp->hasCompileError());
    Ogre::Pass* pass1 = lit->getSubEntity(0)->getTechnique()->getPass(1);
    pass1->setFragmentProgram("scenefile_test_fp");
    // Set on the parameters of this pass, not as defaults of the program, so the probe has to read
    // the brightness from the pass itself.
    pass1->getFragmentProgramParameters()->setNamedConstant("lightBri", 1.75f);
    pass1->getFragmentProgramParameters()->setNamedConstant("useHighlight", 1.0f);

    LayingEffects effects;
    // The flags hold for every sub-entity, so the glow bit makes halo true for the plain object as
    // well.
    effects.flags = 0x1001 | kEffectGlow;
    OgreSceneProbe probe(sm, &effects);
    SubEntityLook look;
    ASSERT_TRUE(probe.subEntityLook("plain_2", 0, look));
    EXPECT_EQ(0, look.lighttype);
    // For the plain material the probe reports 10 for both anisotropy and shininess, and these are
    // not the pass's own values: the test never set them, and OGRE's defaults are 1 and 0.
    EXPECT_EQ(10, look.anisotropy);
    EXPECT_FLOAT_EQ(10.0f, look.shininess);
    EXPECT_FLOAT_EQ(1.0f, look.brightness);
    EXPECT_TRUE(look.halo);
    EXPECT_FLOAT_EQ(0.3f, look.ssoft);
    EXPECT_FLOAT_EQ(0.7f, look.slight);

    // The same look is filled again. The second pass makes lighttype 2, and now 8 and 30 come from
    // the first pass while 1.75 comes from the program's constant.
    ASSERT_TRUE(probe.subEntityLook("lit_2", 0, look));
    EXPECT_EQ(2, look.lighttype);
    EXPECT_EQ(8, look.anisotropy);
    EXPECT_FLOAT_EQ(30.0f, look.shininess);
    EXPECT_FLOAT_EQ(1.75f, look.brightness);

    // The object has one sub-entity, so 0 is the only valid index; one past the end, a negative
    // index and an unknown object are all answered with false and without an exception.
    EXPECT_FALSE(probe.subEntityLook("lit_2", 1, look));
    EXPECT_FALSE(probe.subEntityLook("lit_2", -1, look));
    EXPECT_FALSE(probe.subEntityLook("absent", 0, look));
    EXPECT_FALSE(probe.hasEntity("absent"));
    EXPECT_TRUE(probe.hasEntity("lit_2"));
}

TEST_F(OgreScene, SavedSceneTakesItsLightsFromTheScene)
{
    object("light_1");
    // OGRE keeps names apart by kind of object, so the light may share its name with the entity
    // made just above.
    Ogre::Light* light = sm->createLight("light_1");
    light->setType(Ogre::Light::LT_SPOTLIGHT);
    light->setSpotlightRange(Ogre::Degree(30), Ogre::Degree(60));
    light->setAttenuation(50, 1, 0.1f, 0.01f);
    light->setCastShadows(false);
    // The light hangs on a child of the entity's node. In the saved file the child's name becomes
    // the light's name and the entity's node becomes its parent.
    sm->getSceneNode("light_1")->createChildSceneNode("灯光节点")->attachObject(light);
    // It has one sub-entity only, while the file read below lists indexes 0 and 1 for it. That
    // covers both cases of the writer: values from the live material and values kept from the
    // file.
    object("chair_2");

    TempDir dir;
    writeBytes(dir.file("in.osm"),
               "<oe_scene verison=\"1.0\"><entities>"
               "<entity name=\"light_1\" filename=\"scbLight_Direct.mesh\"><position x=\"1\" y=\"2\" z=\"3\" /></entity>"
               "<entity name=\"chair_2\" filename=\"chair.mesh\"><subentities>"
               "<subentity index=\"0\" material=\"chair_2_0\" /><subentity index=\"1\" material=\"x\" />"
               "</subentities></entity></entities></oe_scene>");
    SceneModel model;
    ZelFileAccess access(model);
    access.setSceneMgr(sm);
    auto* effects = new LayingEffects;
    access.setSceneEffects(std::unique_ptr<SceneEffects>(effects));
    // The input has no lights at all, so any light in the output must have been taken from the
    // scene.
    ASSERT_TRUE(access.readSceneFile(dir.file("in.osm"))) << access.lastError();
    ASSERT_TRUE(access.writeXmlFile(dir.file("out.osm").c_str())) << access.lastError();

    const std::string out = readBytes(dir.file("out.osm"));
    // The writer stores text in GB encoding, so the expected UTF-8 line is converted before the
    // bytes are compared. Angles appear in degrees, as they were set.
    EXPECT_NE(std::string::npos,
              out.find(ZelPlatform::utf8ToGb("<light name=\"灯光节点\" parent=\"light_1\" type=\"spot\" "
                                              "on=\"true\" CastShadows=\"no\" inner=\"30.000000\" "
                                              "outer=\"60.000000\">")))
        << out;
    EXPECT_NE(std::string::npos, out.find("<attenuation range=\"50.000000\" constant=\"1.000000\" "
                                          "linear=\"0.100000\" quadratic=\"0.010000\" />"));
    // The test never moves a node, so these numbers come from the position in the file that was
    // read.
    EXPECT_NE(std::string::npos, out.find("<position x=\"1.000000\" y=\"2.000000\" z=\"3.000000\" />"));
    // Index 0 exists in the scene: anisotropy and shininess are the probe's 10 for a plain
    // material, and the two shadow values are those LayingEffects gives.
    EXPECT_NE(std::string::npos,
              out.find("<subentity index=\"0\" material=\"chair_2_0\" clone=\"no\" type=\"0\" halo=\"no\" "
                       "lighttype=\"0\" coltex=\"0\" blend=\"0.100000\" anisotropy=\"10\" "
                       "shininess=\"10.000000\" brightness=\"1.000000\" ssoft=\"0.300000\" slight=\"0.700000\" />"));
    EXPECT_NE(std::string::npos,
              out.find("<subentity index=\"1\" material=\"x\" clone=\"no\" type=\"0\" halo=\"no\" lighttype=\"0\" "
                       "coltex=\"0\" blend=\"0.100000\" anisotropy=\"10\" shininess=\"0.000000\" "
                       "brightness=\"1.000000\" ssoft=\"0.000000\" slight=\"0.000000\" />"))
        << "a sub-entity the object does not have keeps the values it was read with";
}

// ---- Skins on the live scene ---------------------------------------------------------------

class SkinScene : public OgreScene {
protected:
    // Adds a house and a connected CHouseSkin to the empty scene.
    void SetUp() override
    {
        OgreScene::SetUp();
        // A skip or a fatal failure ends only the base SetUp and control comes back here. Going on
        // would build the house with a null scene manager.
        if (IsSkipped() || HasFatalFailure())
            return;
        house = object("house_house", 2);
        skins.setSceneMgr(sm);
        skins.setSceneInfo(&info);
        effects = new LayingEffects;
        // Ownership passes to skins; the raw pointer stays valid for reading the recorded calls
        // while skins keeps the object.
        skins.setSceneEffects(std::unique_ptr<SceneEffects>(effects));
    }

    Ogre::Entity* house = nullptr;
    // Declared before skins, which is given its address: members are destroyed in reverse order,
    // so skins goes first.
    ZelSceneInfo info;
    CHouseSkin skins;
    LayingEffects* effects = nullptr;
};

TEST_F(SkinScene, RemovingTheAppliedSkinRestoresTheHousesOwnPictures)
{
    // A covers both sub-entities and B only the first. The gap in B is what shows whether A is
    // taken off before B is laid.
    skins.writeSkinInfo("A", owned({record("house_house", 0, "a0.jpg"), record("house_house", 1, "a1.jpg")}));
    skins.writeSkinInfo("B", owned({record("house_house", 0, "b0.jpg")}));

    ASSERT_TRUE(skins.replaceFloorWall("A"));
    EXPECT_EQ("a0.jpg", textureOf(house, 0));
    EXPECT_EQ("a1.jpg", textureOf(house, 1));
    ASSERT_TRUE(skins.replaceFloorWall("B"));
    EXPECT_EQ("b0.jpg", textureOf(house, 0));
    EXPECT_EQ("house_house_1.jpg", textureOf(house, 1)) << "A was taken off before B was laid";

    // B is the skin on show, so taking it out of the list has to undo it on the materials too.
    skins.removeHouseSkin("B");
    EXPECT_EQ("house_house_0.jpg", textureOf(house, 0));
    EXPECT_EQ("house_house_1.jpg", textureOf(house, 1));
    // The memory is keyed by entity and must hold what the house showed before any skin. After A
    // and then B, a memory renewed at each change would hold a0.jpg instead.
    EXPECT_EQ("house_house_0.jpg", skins.changedPics().at("house_house")[0]->texture)
        << "the very first picture is the one remembered";
}

TEST_F(SkinScene, TilingScaleIsLaidExceptOnRugsAndPictures)
{
    // The names matter: this one and pic_1 stand for the rug and the picture that the test's name
    // excepts from tiling.
    object("Ditan_1");
    Ogre::Entity* pic = object("pic_1");
    auto* res = new ZelSingleResource;
    setName(res->name, "photo.jpg");
    res->entityNames = {"pic_1"};
    res->resourceText = "100x50";
    // The list takes ownership, but res remains usable below for changing the size text.
    info.resources.adopt(res);

    skins.writeSkinInfo("S", owned({record("house_house", 0, "w.jpg", 2, 3), record("Ditan_1", 0, "rug.jpg", 4, 4),
                              record("pic_1", 0, "photo.jpg", 5, 5)}));
    ASSERT_TRUE(skins.replaceFloorWall("S"));
    // All three records are laid, yet only one scale is passed on: the house's 2 by 3. The 4 by 4
    // of the rug and the 5 by 5 of the picture are not used.
    ASSERT_EQ(3u, effects->layouts.size());
    EXPECT_EQ((std::vector<std::pair<float, float>>{{2.0f, 3.0f}}), effects->scales);
    // The picture's node is scaled in the proportion of its resource text instead: 100x50 gives 2
    // to 1.
    EXPECT_EQ(Ogre::Vector3(2, 1, 1), pic->getParentSceneNode()->getScale());

    res->resourceText.clear();
    // An odd value no calculation here would give, so finding it again proves that the node was
    // left alone.
    pic->getParentSceneNode()->setScale(7, 7, 7);
    skins.replaceFloorWall("S");
    EXPECT_EQ(Ogre::Vector3(7, 7, 7), pic->getParentSceneNode()->getScale()) << "no size: scale left alone";
}

TEST_F(SkinScene, ARecordWithoutAPictureLeavesItsSubEntityAsItIs)
{
    // A scheme saved from a sub-entity whose unit shows no picture.
    skins.writeSkinInfo("S", owned({record("house_house", 0, ""), record("house_house", 1, "v.jpg")}));
    ASSERT_TRUE(skins.replaceFloorWall("S"));
    // An empty name must be passed over before the effects library is called, and so the count is
    // 1 and not 2.
    EXPECT_EQ(1u, effects->layouts.size()) << "nothing is laid for the record without a picture";
    EXPECT_EQ("house_house_0.jpg", textureOf(house, 0));
    EXPECT_EQ("v.jpg", textureOf(house, 1));
}

TEST_F(SkinScene, RecordsOfMissingObjectsAndSubEntitiesAreDropped)
{
    // Two kinds of useless record: "gone" names no object in the scene, and index 5 lies beyond a
    // house that has 0 and 1.
    skins.writeSkinInfo("S", owned({record("gone", 0, "x.jpg"), record("house_house", 0, "w.jpg"),
                              record("house_house", 5, "w.jpg"), record("gone", 1, "y.jpg")}));
    ASSERT_TRUE(skins.replaceFloorWall("S"));
    House* s = skins.getHouseInfo()[0];
    // From four records the two of "gone" are removed and the two of the house remain, in their
    // order.
    ASSERT_EQ(2u, s->skins.size()) << "records of an object not in the scene go";
    EXPECT_EQ(5, s->skins[1]->subidx) << "an index out of range is only skipped when applied";

    skins.writeSkinInfo("T", owned({record("house_house", 7, "w.jpg"), record("house_house", 1, "v.jpg")}));
    // Harsher than replaceFloorWall: with index 7 among them, the record for the valid index 1
    // goes from the scheme too.
    skins.setSkin("house_house");
    // Schemes stay in the order they were written, so S is at 0 and T at 1.
    EXPECT_TRUE(skins.getHouseInfo()[1]->skins.empty()) << "setSkin drops the object's records";
}

TEST_F(SkinScene, LayingSomeOfTheSkinsRecordsKeepsItsOthers)
{
    skins.writeSkinInfo("S", owned({record("house_house", 0, "w.jpg"), record("gone", 0, "x.jpg"),
                                    record("house_house", 1, "v.jpg")}));
    ASSERT_NE(skins.getHouseInfo().end(), skins.getSkinInfo("S"));
    House* s = skins.getHouseInfo()[0];
    // Remembered by address, to show later that the very same record stays and not a copy of it.
    FloorWallSkin* kept = s->skins[2];
    // The pointers are borrowed from the skin's own list. The call releases the second one, whose
    // object is not in the scene, so it must not be used afterwards.
    skins.changeSkinPic(std::vector<FloorWallSkin*>{s->skins[0], s->skins[1]});
    EXPECT_EQ("w.jpg", textureOf(house, 0));
    ASSERT_EQ(2u, s->skins.size()) << "only the record of the object not in the scene leaves the skin";
    EXPECT_EQ(0, s->skins[0]->subidx);
    EXPECT_EQ(kept, s->skins[1]) << "a record not laid this time stays in the skin";
    // The record for sub-entity 1 was not among those passed, so the house still shows its own
    // picture there.
    EXPECT_EQ("house_house_1.jpg", textureOf(house, 1));
}

TEST_F(SkinScene, PictureSkinJoinsItsResourceAndEntitySkinReadsTheMaterial)
{
    auto* res = new ZelSingleResource;
    setName(res->name, "w.jpg");
    info.resources.adopt(res);
    skins.writeSkinInfo("S", owned({record("house_house", 1, "w.jpg")}));
    // Called with the name of a picture, it does two things: it lays the records that use the
    // picture and adds their object to the resource's entity names.
    skins.setImgSkin("w.jpg");
    EXPECT_EQ((std::vector<std::string>{"house_house"}), res->entityNames);
    EXPECT_EQ("w.jpg", textureOf(house, 1));

    Ogre::TextureUnitState* unit = house->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0);
    // All values differ from the defaults and from each other, so each field of the record below
    // can come from one source only.
    unit->setTextureScale(2, 3);
    unit->setTextureScroll(0.25f, 0.5f);
    unit->setTextureRotate(Ogre::Degree(90));
    OwnedList<FloorWallSkin> made;
    skins.entityToSkin(house, made);
    // One record for each sub-entity, in index order.
    ASSERT_EQ(2u, made.size());
    EXPECT_STREQ("house_house", made[0]->name);
    EXPECT_STREQ("house_house_0.jpg", made[0]->texture);
    EXPECT_FLOAT_EQ(2.0f, made[0]->uscale);
    EXPECT_FLOAT_EQ(3.0f, made[0]->vscale);
    EXPECT_FLOAT_EQ(0.25f, made[0]->uscroll);
    EXPECT_FLOAT_EQ(0.5f, made[0]->vscroll);
    // Recorded in degrees. OGRE holds the angle in radians, so the way there and back allows a
    // small difference.
    EXPECT_NEAR(90.0f, made[0]->uvrotate, 1e-3);
    EXPECT_EQ(1, made[1]->subidx);
}

// A plain-coloured surface (a ceiling, a skirting) has no texture unit: its
// finish is read into a scheme and laid again without giving its pass one,
// which would move the units its shaders sample.
TEST_F(SkinScene, APlainColouredSurfaceKeepsItsPassWhenItsFinishIsReadAndLaid)
{
    Ogre::Pass* plain = house->getSubEntity(1)->getMaterial()->getTechnique(0)->getPass(0);
    // Turns sub-entity 1 into a plain surface; sub-entity 0 keeps its picture for comparison.
    plain->removeAllTextureUnitStates();
    OwnedList<FloorWallSkin> made;
    skins.entityToSkin(house, made);
    ASSERT_EQ(2u, made.size());
    EXPECT_EQ(0u, plain->getNumTextureUnitStates()) << "reading the finish added a unit";
    // Recorded as a unit without a picture reads.
    EXPECT_EQ(1, made[1]->subidx);
    EXPECT_STREQ("", made[1]->texture);
    EXPECT_FLOAT_EQ(1.0f, made[1]->uscale);
    EXPECT_FLOAT_EQ(1.0f, made[1]->vscale);
    EXPECT_FLOAT_EQ(0.0f, made[1]->uscroll);
    EXPECT_FLOAT_EQ(0.0f, made[1]->uvrotate);
    EXPECT_STREQ("house_house_0.jpg", made[0]->texture);

    // The records move into the scheme and the list made is not used again.
    skins.writeSkinInfo("S", std::move(made));
    ASSERT_TRUE(skins.replaceFloorWall("S"));
    EXPECT_EQ(0u, plain->getNumTextureUnitStates()) << "laying the scheme added a unit";
    EXPECT_EQ("house_house_0.jpg", textureOf(house, 0));
    // Taking the skin off is the third way a unit could slip in, after reading and laying.
    skins.removeHouseSkin("S");
    EXPECT_EQ(0u, plain->getNumTextureUnitStates());

    // A record with a picture still gives the plain surface its picture.
    skins.writeSkinInfo("T", owned({record("house_house", 1, "v.jpg")}));
    ASSERT_TRUE(skins.replaceFloorWall("T"));
    // Fatal, because textureOf needs unit 0 to exist.
    ASSERT_EQ(1u, plain->getNumTextureUnitStates());
    EXPECT_EQ("v.jpg", textureOf(house, 1));
}

// The house shown by the placeholder (its package did not load): the
// placeholder's one sub-entity is none of the house's. Laying the scheme,
// and a picture of it arriving, leave the placeholder as it is and keep
// every record; recording the scheme for a save keeps the house's records as
// they were read, beside those of the objects the scene shows.
TEST_F(SkinScene, AnObjectShownByThePlaceholderKeepsItsRecordsAndGetsNoneLaid)
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    // Meshes outlive a cleared scene, so the placeholder may already have been made; cloning under
    // a name in use would throw.
    if (!meshes.resourceExists(kDownloadPlaceholderMesh, Ogre::RGN_DEFAULT))
        meshes.getByName(meshOf(1), Ogre::RGN_DEFAULT)->clone(kDownloadPlaceholderMesh);
    sm->destroyEntity(house);
    // The node goes as well, since its name is needed again for the placeholder's node. From here
    // on the fixture's house pointer leads nowhere and is not used.
    sm->destroySceneNode("house_house");
    Ogre::Entity* placeholder = sm->createEntity("house_house", kDownloadPlaceholderMesh);
    // A picture that no record mentions, so any laying on the placeholder is visible.
    placeholder->getSubEntity(0)->setMaterial(material("box", "box.jpg"));
    sm->getRootSceneNode()->createChildSceneNode("house_house")->attachObject(placeholder);
    Ogre::Entity* chair = object("chair_2", 2);
    // The scene's records must know the house: that is what separates an object which could not be
    // loaded from one the user took away.
    auto* node = new ZelEntityNode;
    node->entity = std::make_unique<ZelEntityFix>();
    setName(node->entity->name, "house_house");
    info.entities.adopt(node);

    // The second record has a scale of its own and the third an unusual index and no picture, so a
    // record rebuilt from the placeholder could not pass for one that was kept.
    skins.writeSkinInfo("S", owned({record("house_house", 0, "oak.jpg"), record("house_house", 1, "paper.jpg", 2, 3),
                                    record("house_house", 3, ""), record("chair_2", 1, "cloth.jpg")}));
    ASSERT_TRUE(skins.replaceFloorWall("S"));
    EXPECT_EQ("box.jpg", textureOf(placeholder, 0)) << "the house's floor was laid on the placeholder";
    EXPECT_EQ("cloth.jpg", textureOf(chair, 1));
    // Nothing was laid on the house, so no earlier picture may be remembered for it; otherwise
    // removing the skin would put one on the wrong object.
    EXPECT_EQ(0u, skins.changedPics().count("house_house"));
    // The picture arriving and the object being laid by name are two further ways in, and both
    // must pass over the placeholder.
    skins.setImgSkin("oak.jpg");
    skins.setSkin("house_house");
    EXPECT_EQ("box.jpg", textureOf(placeholder, 0));
    ASSERT_EQ(4u, skins.getHouseInfo()[0]->skins.size()) << "a record of the house left the scheme";

    const OwnedList<FloorWallSkin> kept = skins.recordShownSkins("S");
    // Three kept records of the house and two read from the chair make 5. The chair's sub-entity 0
    // had no record in the scheme and is recorded with the picture it shows.
    ASSERT_EQ(5u, kept.size());
    const struct {
        const char* name;
        int subidx;
        const char* texture;
        float uscale, vscale;
    } expected[] = {{"house_house", 0, "oak.jpg", 1, 1},  {"house_house", 1, "paper.jpg", 2, 3},
                    {"house_house", 3, "", 1, 1},         {"chair_2", 0, "chair_2_0.jpg", 1, 1},
                    {"chair_2", 1, "cloth.jpg", 1, 1}};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(expected[i].name, kept[i]->name);
        EXPECT_EQ(expected[i].subidx, kept[i]->subidx);
        EXPECT_STREQ(expected[i].texture, kept[i]->texture);
        EXPECT_FLOAT_EQ(expected[i].uscale, kept[i]->uscale);
        EXPECT_FLOAT_EQ(expected[i].vscale, kept[i]->vscale);
    }
    EXPECT_EQ(5u, skins.recordShownSkins("S").size()) << "recording changed the scheme";
    // There is no scheme T, so only the chair's two sub-entities are recorded.
    EXPECT_EQ(2u, skins.recordShownSkins("T").size()) << "another scheme has no records of the house to keep";

    // Not built at all, the house the records know still keeps its records;
    // an object the user took away (gone from the scene and its records)
    // keeps nothing.
    sm->destroyEntity(placeholder);
    EXPECT_EQ(5u, skins.recordShownSkins("S").size());
    info.entities.clear();
    // With the house gone from the records too, its three are dropped: 5 - 3 = 2.
    EXPECT_EQ(2u, skins.recordShownSkins("S").size());
}

// ---- Scrambled pictures as textures ----------------------------------------------------------

TEST_F(OgreScene, ScrambledPictureBecomesATextureOncePerScene)
{
    TempDir dir;
    ZelZipArchive archive;
    Ogre::Image image;
    // Width and height differ, so the checks below would notice if they were swapped. Only the
    // size is compared, so a single coloured pixel is enough.
    image.create(Ogre::PF_BYTE_RGB, 4, 2);
    image.setColourAt(Ogre::ColourValue::Red, 0, 0, 0);
    Ogre::DataStreamPtr png = image.encode("png");
    std::vector<char> picture(png->size());
    png->read(picture.data(), picture.size());
    // Scrambled with the archive's own settings, because the loader has to undo it with the same
    // ones.
    const std::vector<char> stored = scramble(picture, archive.scramblerSettings());
    // Built from iterators, which keeps zero bytes that a C string would end at.
    writeBytes(dir.file("wall.png"), std::string(stored.begin(), stored.end()));

    Ogre::TextureManager& tm = Ogre::TextureManager::getSingleton();
    archive.loadScrambledTexture(dir.file("wall.png"), "wall.png");
    Ogre::TexturePtr tex = tm.getByName("wall.png", "tempPic");
    ASSERT_TRUE(tex);
    EXPECT_EQ(4u, tex->getWidth());
    EXPECT_EQ(2u, tex->getHeight());
    // Lets go of the test's own reference, so that clearing the group can really free the texture.
    tex.reset();

    Ogre::ResourceGroupManager::getSingleton().clearResourceGroup("tempPic");
    // The texture is gone but the archive still remembers the name, so the call does nothing. That
    // memory, not the texture manager, decides whether a name is made.
    archive.loadScrambledTexture(dir.file("wall.png"), "wall.png");
    EXPECT_FALSE(tm.getByName("wall.png", "tempPic")) << "a name made once is not made again in one scene";

    // Forgets the names, as is needed when a new scene begins; the same file then becomes a
    // texture again.
    archive.clearTextureStreams();
    archive.loadScrambledTexture(dir.file("wall.png"), "wall.png");
    EXPECT_TRUE(tm.getByName("wall.png", "tempPic"));

    writeBytes(dir.file("broken.png"), "not a picture");
    archive.loadScrambledTexture(dir.file("broken.png"), "broken.png");
    EXPECT_FALSE(tm.getByName("broken.png", "tempPic"));
    // The name is remembered even though the content could not be decoded, so this file is not
    // tried again until the streams are cleared.
    EXPECT_TRUE(archive.hasTextureStream("broken.png"));
    writeBytes(dir.file("noext"), "x");
    archive.loadScrambledTexture(dir.file("noext"), "noext");
    // A name without an extension gives no picture format and is turned away before anything is
    // remembered, unlike the broken picture.
    EXPECT_FALSE(archive.hasTextureStream("noext"));
    // The group is shared by the whole program, so it is left empty for whichever test runs next.
    Ogre::ResourceGroupManager::getSingleton().clearResourceGroup("tempPic");
}

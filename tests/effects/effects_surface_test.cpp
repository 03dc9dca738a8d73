// The surface effect classes of the library on plain materials: what each
// puts on a material, what refuses it, and that taking it off gives the
// material back as it was.
#include "EffectTestScene.h"
#include "ZelEffectBillboard.h"
#include "ZelEffectCubemap.h"
#include "ZelEffectReflection.h"
#include "ZelEffectsManager.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

using namespace ZelCore;
using EffectTest::OgreScene;

namespace {

// The initialiser registers the scene during static initialisation, so it is in place before the
// test run starts and its set-up precedes the first test. GoogleTest takes ownership of the
// object, so nothing here may delete it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OgreScene);

// What a test compares of a material before and after an effect.
struct Look {
    // These defaults are what remains for a material without a first pass, where only the
    // technique count is read.
    size_t techniques = 0, passes = 0, units = 0;
    std::string texture, vertexProgram;
    Ogre::SceneBlendFactor source = Ogre::SBF_ONE, dest = Ogre::SBF_ZERO;
    bool lighting = true, depthWrite = true;
    float alpha = 1;
    Ogre::LayerBlendOperationEx alphaOperation = Ogre::LBX_MODULATE;

    // Copies the values out rather than keeping the pointer: the effects change the same material
    // in place, so a look taken before must stay as it was while the material moves on.
    static Look of(Ogre::Material* m)
    {
        Look look;
        look.techniques = m->getNumTechniques();
        Ogre::Pass* pass = firstPass(m);
        if (!pass)
            return look;
        look.passes = m->getTechnique(0)->getNumPasses();
        look.units = pass->getNumTextureUnitStates();
        // Asking for unit 0 of a pass without units would be out of range, so the picture and
        // alpha fields are read only when there is one.
        if (look.units) {
            look.texture = pass->getTextureUnitState(0)->getTextureName();
            look.alpha = pass->getTextureUnitState(0)->getAlphaBlendMode().alphaArg1;
            look.alphaOperation = pass->getTextureUnitState(0)->getAlphaBlendMode().operation;
        }
        look.vertexProgram = pass->hasVertexProgram() ? pass->getVertexProgramName() : "";
        look.source = pass->getSourceBlendFactor();
        look.dest = pass->getDestBlendFactor();
        look.lighting = pass->getLightingEnabled();
        look.depthWrite = pass->getDepthWriteEnabled();
        return look;
    }
    // Alpha is compared exactly, not within a tolerance: taking an effect off has to put back the
    // same value, not one close to it.
    bool operator==(const Look& o) const
    {
        return techniques == o.techniques && passes == o.passes && units == o.units && texture == o.texture &&
               vertexProgram == o.vertexProgram && source == o.source && dest == o.dest &&
               lighting == o.lighting && depthWrite == o.depthWrite && alpha == o.alpha &&
               alphaOperation == o.alphaOperation;
    }
};

// GoogleTest uses this operator to print both looks when an EXPECT_EQ fails. A material with one
// technique, one pass and two units starts with 1/1/2.
std::ostream& operator<<(std::ostream& os, const Look& l)
{
    return os << l.techniques << "/" << l.passes << "/" << l.units << " tex " << l.texture << " vp "
              << l.vertexProgram << " blend " << l.source << "," << l.dest << " light " << l.lighting
              << " depth " << l.depthWrite << " alpha " << l.alpha;
}

// Puts the test camera (not on a node) at a point, looking at the origin.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void placeCamera(const Ogre::Vector3& at)
{
    Ogre::Camera* camera = OgreScene::get().camera;
    camera->setPosition(at);
    // At the origin the position and the target coincide and there is no direction to look in, so
    // the camera gets the identity orientation instead. The reflection test ends with this call to
    // reset the shared camera.
    if (at != Ogre::Vector3::ZERO)
        camera->lookAt(Ogre::Vector3::ZERO);
    else
        camera->setOrientation(Ogre::Quaternion::IDENTITY);
}
#pragma GCC diagnostic pop

// One manager for the test program, emptied after every test.
class SurfaceTest : public EffectTest::SceneTest {
protected:
    // Made on the first call, because the scene and viewport it needs belong to the environment,
    // which is not set up yet during static initialisation. The tests then share this one object,
    // so TearDown has to empty it.
    static ZelEffectsManager* manager()
    {
        static ZelEffectsManager* m = nullptr;
        if (!m) {
            m = new ZelEffectsManager();
            // An EXPECT rather than an ASSERT, since ASSERT macros return without a value and so
            // do not compile in a function that returns a pointer.
            EXPECT_TRUE(m->init(OgreScene::get().sceneManager, OgreScene::get().viewport));
        }
        return m;
    }
    void TearDown() override
    {
        // The requests handed the manager raw sub-entity pointers, so the effects are removed
        // before the base class tears down its part.
        manager()->clearAllEffects();
        EffectTest::SceneTest::TearDown();
    }
    int apply(Ogre::SubEntity* sub, int kind, float value = 0)
    {
        // The braces zero the fields that are not set below. The result goes back to the test as
        // it is: 1 for an effect applied, 0 for one refused.
        EffectRequest request{};
        request.kind = kind;
        request.subEntity = sub;
        request.camera = camera();
        request.value = value;
        return manager()->applyEffect(&request);
    }
    // An entity of one quad with the corners given, on its own node.
    Ogre::Entity* makeQuadEntity(const std::string& name, const std::string& material,
                                 const std::vector<Ogre::Vector3>& corners)
    {
        Ogre::ManualObject* manual = scene()->createManualObject(name + "_manual");
        manual->begin(material);
        for (const Ogre::Vector3& c : corners) {
            manual->position(c);
            manual->normal(0, 0, 1);
        }
        // Four corners, given in order round the edge, share four vertices between two triangles,
        // the vertex count a billboard accepts. Other counts become a fan around corner 0: five
        // corners give 0-1-2, 0-2-3 and 0-3-4. Writing the test as i + 1 < size avoids an unsigned
        // underflow for an empty list.
        if (corners.size() == 4)
            manual->quad(0, 1, 2, 3);
        else
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                manual->triangle(0, uint32_t(i), uint32_t(i + 1));
        manual->end();
        // The mesh gets its own copy of the geometry, so the manual object can be destroyed
        // straight after.
        manual->convertToMesh(name + "_mesh");
        scene()->destroyManualObject(manual);
        m_meshes.push_back(name + "_mesh");
        Ogre::Entity* entity = scene()->createEntity(name, name + "_mesh");
        scene()->getRootSceneNode()->createChildSceneNode(name + "_node")->attachObject(entity);
        return entity;
    }
};

TEST_F(SurfaceTest, RemovingAnEffectGivesTheMaterialItsFormerLook)
{
    struct Case {
        int kind;
        float value;
    };
    const Case cases[] = {{EFFECT_GLASS, 0.4f},        {EFFECT_MIRROR, 0},   {EFFECT_REFLECTION, 0.5f},
                          {EFFECT_TRANSPARENT, 0.3f},  {EFFECT_CUBEMAP, 0.5f}, {EFFECT_SPHERICAL_MAP, 0},
                          {EFFECT_CERAMICS, 0},        {EFFECT_DARK_LIGHT, 0}};
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each kind a fresh material and entity, former0, former1 and so on, so
        // what one effect leaves cannot hide in the next case.
        const std::string name = "former" + std::to_string(n++);
        Ogre::Material* material = makeMaterial(name + "_mat", 1);
        // A look of its own that the effects change: additive, unlit.
        firstPass(material)->setSceneBlending(Ogre::SBT_ADD);
        // Additive blending has the factors one and one, while a new pass has one and zero with
        // lighting on. A removal that merely reset the pass to defaults would therefore fail the
        // last comparison.
        firstPass(material)->setLightingEnabled(false);
        Ogre::Entity* entity = makeEntity(name, name + "_mat");
        const Look before = Look::of(material);
        ASSERT_EQ(apply(entity->getSubEntity(0), c.kind, c.value), 1) << std::hex << c.kind;
        // Without this check an effect that did nothing would pass, as its material would
        // trivially equal the look before.
        EXPECT_FALSE(Look::of(material) == before) << std::hex << c.kind << " changed nothing";
        ASSERT_EQ(manager()->removeEffect(entity->getSubEntity(0)), 1);
        EXPECT_EQ(Look::of(material), before) << std::hex << c.kind;
    }
}

TEST_F(SurfaceTest, GlassOnTwoSurfacesHasTwoSetsOfObjectsAllTakenDownAfter)
{
    makeMaterial("pane_a_mat");
    makeMaterial("pane_b_mat");
    Ogre::Entity* a = makeEntity("pane_a", "pane_a_mat");
    Ogre::Entity* b = makeEntity("pane_b", "pane_b_mat");
    // Group 60 differs both from the 75 that glass sets and from the 50 expected after removal, so
    // each change of group can be seen.
    a->setRenderQueueGroup(60);
    ASSERT_EQ(apply(a->getSubEntity(0), EFFECT_GLASS, 0.4f), 1);
    ASSERT_EQ(apply(b->getSubEntity(0), EFFECT_GLASS, 0.4f), 1);
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    for (Ogre::Entity* e : {a, b}) {
        // The names carry the sub-entity's address as a decimal number, which keeps two surfaces
        // apart. The address does not change on removal, so applying glass again to the same
        // surface needs the very same names.
        const std::string n = std::to_string(reinterpret_cast<intptr_t>(e->getSubEntity(0)));
        EXPECT_TRUE(textures.resourceExists("RttTex/" + n, Ogre::RGN_DEFAULT)) << n;
        EXPECT_TRUE(scene()->hasCamera("ReflectCam/" + n)) << n;
        EXPECT_EQ(e->getRenderQueueGroup(), 75);
        // The surface is see-through with the blend as alpha.
        EXPECT_FLOAT_EQ(firstPass(e->getSubEntity(0)->getMaterial().get())
                            ->getTextureUnitState(0)->getAlphaBlendMode().alphaArg1,
                        0.4f);
    }
    manager()->removeEffect(a->getSubEntity(0));
    const std::string n = std::to_string(reinterpret_cast<intptr_t>(a->getSubEntity(0)));
    EXPECT_FALSE(textures.resourceExists("RttTex/" + n, Ogre::RGN_DEFAULT));
    EXPECT_FALSE(scene()->hasCamera("ReflectCam/" + n));
    EXPECT_FALSE(materialExists("RttMat/" + n));
    EXPECT_FALSE(materialExists("RttMat/" + n + "_bak"));
    // Removal leaves the entity in group 50, OGRE's main queue, and not in the 60 it had before
    // the glass.
    EXPECT_EQ(a->getRenderQueueGroup(), 50);
    // The same surface can take glass again: the names are free.
    EXPECT_EQ(apply(a->getSubEntity(0), EFFECT_GLASS, 0.4f), 1);
}

TEST_F(SurfaceTest, BillboardTakesTheQuadsSizeAndOnlyOnePerEntity)
{
    makeMaterial("sign_mat");
    // The sides differ, x running from 0 to 2 and y from 0 to 1, so a swap of width and height
    // would show in the checks below.
    Ogre::Entity* sign = makeQuadEntity("sign", "sign_mat", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    ASSERT_EQ(apply(sign->getSubEntity(0), EFFECT_BILLBOARD), 1);
    const std::string setName = ZelEffectBillboard::setName(sign);
    ASSERT_TRUE(scene()->hasBillboardSet(setName));
    Ogre::BillboardSet* set = scene()->getBillboardSet(setName);
    EXPECT_FLOAT_EQ(set->getDefaultWidth(), 2.0f);
    EXPECT_FLOAT_EQ(set->getDefaultHeight(), 1.0f);
    EXPECT_EQ(set->getMaterialName(), "sign_mat");
    // The quad is hidden while the billboard set is drawn in its place; otherwise both would be
    // seen.
    EXPECT_FALSE(sign->getSubEntity(0)->isVisible());

    // The second kind faces the camera about its own up axis.
    makeMaterial("other_mat");
    Ogre::Entity* other = makeQuadEntity("other", "other_mat", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    ASSERT_EQ(apply(other->getSubEntity(0), EFFECT_BILLBOARD_Y), 1);
    Ogre::BillboardSet* oriented = scene()->getBillboardSet(ZelEffectBillboard::setName(other));
    EXPECT_EQ(oriented->getBillboardType(), Ogre::BBT_ORIENTED_SELF);
    EXPECT_EQ(oriented->getBillboard(0)->mDirection, Ogre::Vector3::UNIT_Y);

    manager()->removeEffect(sign->getSubEntity(0));
    EXPECT_FALSE(scene()->hasBillboardSet(setName));
    EXPECT_TRUE(sign->getSubEntity(0)->isVisible());
}

TEST_F(SurfaceTest, BillboardRefusesASecondPartOfTheSameEntity)
{
    makeMaterial("first_mat");
    makeMaterial("second_mat");
    Ogre::Entity* two = makeTwoPartEntity("two", "first_mat", "second_mat");
    // Triangles, not quads: refused, logged, nothing thrown.
    EXPECT_EQ(apply(two->getSubEntity(0), EFFECT_BILLBOARD), 0);
    // The text is matched with its numbers: a triangle has 3 vertices where a billboard needs 4.
    EXPECT_TRUE(log().contains("billboard vertex count must be 4! (was 3) Entity name: two"));
    EXPECT_FALSE(scene()->hasBillboardSet(ZelEffectBillboard::setName(two)));
}

TEST_F(SurfaceTest, CubeMapCoversTheWholeObjectAndRefusesASecondRequest)
{
    makeMaterial("cube_a_mat");
    makeMaterial("cube_b_mat");
    Ogre::Entity* two = makeTwoPartEntity("cubed", "cube_a_mat", "cube_b_mat");
    // Only part 0 is named in the request, yet the loop below expects the cube unit on both parts,
    // next to the one unit each material already had.
    ASSERT_EQ(apply(two->getSubEntity(0), EFFECT_CUBEMAP, 0.5f), 1);
    for (int i = 0; i < 2; ++i) {
        Ogre::Material* material = two->getSubEntity(i)->getMaterial().get();
        EXPECT_TRUE(ZelEffectCubemap::hasCubeUnit(material)) << i;
        EXPECT_EQ(firstPass(material)->getNumTextureUnitStates(), 2u);
    }
    // Part 1 never had a request of its own. It is refused because the cube map put on through
    // part 0 already covers it.
    EXPECT_EQ(apply(two->getSubEntity(1), EFFECT_CUBEMAP, 0.5f), 0);
    ASSERT_EQ(manager()->removeEffect(two->getSubEntity(0)), 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(firstPass(two->getSubEntity(i)->getMaterial().get())->getNumTextureUnitStates(), 1u) << i;
}

TEST_F(SurfaceTest, CubeMapNumbersAreNeverReused)
{
    makeMaterial("numbered_mat");
    Ogre::Entity* entity = makeEntity("numbered", "numbered_mat");
    auto cubeTexture = [&]() -> std::string {
        // Unit 0 is the material's own picture and the effect's unit follows as 1, so this may be
        // called only while the cube map is on. The name is returned as a copy, which outlives the
        // unit.
        Ogre::TextureUnitState* unit = firstPass(entity->getSubEntity(0)->getMaterial().get())->getTextureUnitState(1);
        return unit->getTextureName();
    };
    ASSERT_EQ(apply(entity->getSubEntity(0), EFFECT_CUBEMAP, 0.5f), 1);
    const std::string first = cubeTexture();
    manager()->removeEffect(entity->getSubEntity(0));
    ASSERT_EQ(apply(entity->getSubEntity(0), EFFECT_CUBEMAP, 0.5f), 1);
    const std::string second = cubeTexture();
    ASSERT_EQ(first.rfind("ZelCubemapTex", 0), 0u);
    // The prefix ZelCubemapTex is 13 characters long, so substr(13) leaves the number: after
    // ZelCubemapTex4 the next must be ZelCubemapTex5. Only the step is checked, since other tests
    // in the same program may have used up numbers before.
    EXPECT_EQ(std::stoi(second.substr(13)), std::stoi(first.substr(13)) + 1);
}

TEST_F(SurfaceTest, SecondGlassWithoutItsShaderMaterialIsALoggedFailure)
{
    // The test depends on this material being absent; if something had loaded it, the failure
    // below would not come about.
    ASSERT_FALSE(materialExists("model_2_glassshader"));
    Ogre::Material* material = makeMaterial("clear_mat");
    Ogre::Entity* entity = makeEntity("clear", "clear_mat");
    const Look before = Look::of(material);
    // Neither 0 nor 1, so a call that threw before returning cannot pass for a refusal.
    int result = -1;
    EXPECT_NO_THROW(result = apply(entity->getSubEntity(0), EFFECT_GLASS_X2, 0.5f));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(log().contains("error while create glass_x2 effects: material model_2_glassshader is missing"));
    EXPECT_EQ(Look::of(material), before);
}

TEST_F(SurfaceTest, TransparencyFollowsItsBlend)
{
    Ogre::Material* material = makeMaterial("see_mat", 2);
    Ogre::Entity* entity = makeEntity("see", "see_mat");
    ASSERT_EQ(apply(entity->getSubEntity(0), EFFECT_TRANSPARENT, 0.3f), 1);
    // Reads the material anew on each call, so the second use sees what setBlend changed. Both
    // units are collected because the blend has to reach every one of them, not just the first.
    auto alphas = [&] {
        std::vector<float> a;
        Ogre::Pass* pass = firstPass(material);
        for (unsigned short i = 0; i < pass->getNumTextureUnitStates(); ++i)
            a.push_back(pass->getTextureUnitState(i)->getAlphaBlendMode().alphaArg1);
        return a;
    };
    EXPECT_EQ(alphas(), (std::vector<float>{0.3f, 0.3f}));
    // With depth writing on, the see-through surface would hide things behind it that are drawn
    // later.
    EXPECT_FALSE(firstPass(material)->getDepthWriteEnabled());
    ASSERT_EQ(manager()->setBlend(entity->getSubEntity(0), 0.8f), 1);
    EXPECT_EQ(alphas(), (std::vector<float>{0.8f, 0.8f}));
}

// A reflection seen from afar renders once (black, far clip 0.1) and then
// idles until the viewer comes near again.
TEST_F(SurfaceTest, ReflectionRendersOnceFromAfar)
{
    makeMaterial("floor_mat");
    Ogre::Entity* floor = makeEntity("floor", "floor_mat");
    // Built directly instead of through apply, so the test can step update itself and read
    // farRendered. The sub-entity and camera have to be set before create, and the test calls
    // release itself.
    ZelEffectReflection reflection(manager(), scene());
    reflection.subEntity = floor->getSubEntity(0);
    reflection.camera = camera();
    ASSERT_EQ(reflection.create(), 1);
    Ogre::Camera* reflectCamera =
        scene()->getCamera("ReflectCam/" + std::to_string(reinterpret_cast<intptr_t>(floor->getSubEntity(0))));
    // The camera is shared with the other tests, so its clip distances are kept and put back at
    // the end. The checks from here on are EXPECTs, which carry on after a failure, so the
    // restoring lines are still reached.
    const Ogre::Real formerFar = camera()->getFarClipDistance();
    const Ogre::Real formerNear = camera()->getNearClipDistance();
    camera()->setNearClipDistance(0.1f);
    camera()->setFarClipDistance(500);
    // About 17 units from the origin, the square root of 144 + 144; the later position is about
    // 4.2 away. The distance at which the effect switches lies between the two.
    placeCamera(Ogre::Vector3(0, 12, 12));
    reflection.update(nullptr);
    EXPECT_EQ(reflection.farRendered(), 1);
    EXPECT_FLOAT_EQ(reflectCamera->getFarClipDistance(), 0.1f);
    placeCamera(Ogre::Vector3(0, 3, 3));
    reflection.update(nullptr);
    EXPECT_EQ(reflection.farRendered(), 0);
    // Near again, the reflecting camera has the viewer's own far distance of 500, set above, in
    // place of the 0.1 used from afar.
    EXPECT_FLOAT_EQ(reflectCamera->getFarClipDistance(), 500.0f);
    reflection.release();
    camera()->setFarClipDistance(formerFar);
    camera()->setNearClipDistance(formerNear);
    placeCamera(Ogre::Vector3::ZERO);
}

} // namespace

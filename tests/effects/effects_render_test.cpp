// The effects library's looks on screen: frames rendered with the editor's
// media and read back, effects requested through libZelEffect.so. The
// pictures go to the build folder's gallery.
#include "EffectLibraryLoader.h"
#include "MediaSession.h"
#include "ZelSceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

using EffectTest::LibraryManager;
using namespace MediaTest;

namespace {

void savePicture(const Picture& pic, const std::string& name)
{
    const std::string folder = ZEL_TEST_BUILD_DIR "/gallery";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<unsigned char> bytes(pic.rgba.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::clamp(pic.rgba[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    Ogre::Image image;
    image.loadDynamicImage(bytes.data(), pic.width, pic.height, 1, Ogre::PF_BYTE_RGBA);
    image.save(folder + "/" + name);
}

// Screen rectangle [x0, x1) x [y0, y1) of an entity's world box.
struct Rect {
    int x0, y0, x1, y1;
    bool contains(int x, int y, int margin) const
    {
        return x >= x0 - margin && x < x1 + margin && y >= y0 - margin && y < y1 + margin;
    }
};

Rect screenRect(const OffscreenScene& view, Ogre::Entity* entity)
{
    const Ogre::AxisAlignedBox box = entity->getWorldBoundingBox(true);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Ogre::Vector3& corner : box.getAllCorners()) {
        const Ogre::Vector2 p = view.project(corner);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
}

float pixelDifference(const Picture& a, const Picture& b, int x, int y)
{
    float d = 0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::fabs(a.at(x, y)[c] - b.at(x, y)[c]));
    return d;
}

// Mean luminance of the pixels around a world point, radius in pixels.
float luminanceAround(const OffscreenScene& view, const Picture& pic, const Ogre::Vector3& world, int radius)
{
    const Ogre::Vector2 p = view.project(world);
    double sum = 0;
    int n = 0;
    for (int y = int(p.y) - radius; y <= int(p.y) + radius; ++y)
        for (int x = int(p.x) - radius; x <= int(p.x) + radius; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) {
                sum += pic.luminance(x, y);
                ++n;
            }
    return n ? float(sum / n) : 0.0f;
}

// The editor's scene manager type, its factory registered with the root
// once. The factory outlives the root, as in the engine.
std::string editorSceneType()
{
    static ZelCore::ZelSceneManagerFactory factory;
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    const auto& known = root->getSceneManagerMetaData();
    if (std::none_of(known.begin(), known.end(), [](const Ogre::SceneManagerMetaData* m) {
            return m->typeName == ZelCore::ZelSceneManager::TYPE_NAME;
        }))
        root->addSceneManagerFactory(&factory);
    return ZelCore::ZelSceneManager::TYPE_NAME;
}

int request(IZelEffectManager* m, Ogre::SubEntity* sub, int kind)
{
    EffectRequest r;
    r.kind = kind;
    r.subEntity = sub;
    return m->applyEffect(&r);
}

// A scene of a floor and a box under one point light, in the editor's scene
// manager, with the library bound to it. Every surface has its own material
// with one colour texture.
class EffectScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_OGRE();
        view = std::make_unique<OffscreenScene>(160, 120, Ogre::PF_BYTE_RGBA, editorSceneType());
        Ogre::SceneManager* sm = view->scene();
        sm->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
        view->cameraNode()->setPosition(-1, 4, 5);
        view->cameraNode()->lookAt(Ogre::Vector3(-1, 0, 0), Ogre::Node::TS_WORLD);
        light = sm->createLight(uniqueName("light"));
        light->setType(Ogre::Light::LT_POINT);
        light->setDiffuseColour(0.6f, 0.6f, 0.6f);
        light->setSpecularColour(0.2f, 0.2f, 0.2f);
        light->setAttenuation(20, 1, 0, 0);
        sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-4, 1.5f, 0))->attachObject(light);

        ASSERT_NE(lib.ptr, nullptr);
        ASSERT_TRUE(lib->init(sm, view->viewport()));

        const std::string plane = uniqueName("floor_mesh");
        Ogre::MeshManager::getSingleton().createPlane(plane, Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0),
                                                      8, 8, 8, 8, true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
        floor = sm->createEntity(uniqueName("floor"), plane);
        floor->setCastShadows(false);
        sm->getRootSceneNode()->createChildSceneNode()->attachObject(floor);
        paint(floor, 200, 200, 200);

        box = sm->createEntity(uniqueName("box"), Ogre::SceneManager::PT_CUBE);
        Ogre::SceneNode* node = sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-2, 0.3f, 0));
        node->setScale(Ogre::Vector3(0.006f));
        node->attachObject(box);
        paint(box, 220, 60, 40);
    }

    void TearDown() override
    {
        lib.reset();
        view.reset();
    }

    // Gives the entity a material of its own showing a colour texture.
    void paint(Ogre::Entity* entity, int r, int g, int b)
    {
        Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().create(uniqueName("mat"), Ogre::RGN_DEFAULT);
        Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
        pass->createTextureUnitState();
        pass->setAmbient(1, 1, 1);
        pass->setDiffuse(1, 1, 1, 1);
        entity->setMaterial(mat);
        lib->createColourTexture(entity->getSubEntity(0), r, g, b, 1);
    }

    std::unique_ptr<OffscreenScene> view;
    LibraryManager lib;
    Ogre::Light* light = nullptr;
    Ogre::Entity* floor = nullptr;
    Ogre::Entity* box = nullptr;
};

// ---- Highlight ---------------------------------------------------------------------------

TEST_F(EffectScene, HighlightChangesOnlyTheHighlightedObject)
{
    const Picture before = view->render(2);
    ASSERT_EQ(request(lib.ptr, box->getSubEntity(0), EFFECT_HIGHLIGHT_1), 1);
    EXPECT_EQ(lib->getEffectFlags(box->getSubEntity(0)), EFFECT_HIGHLIGHT_1 | EFFECT_NO_EFFECT);
    const size_t logStart = session()->log.size();
    const Picture after = view->render(2);
    EXPECT_EQ(session()->log.errorsSince(logStart), "");
    savePicture(before, "effects_highlight_before.png");
    savePicture(after, "effects_highlight_after.png");

    const Rect object = screenRect(*view, box);
    double inside = 0;
    int insideCount = 0;
    float worstOutside = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const float d = pixelDifference(before, after, x, y);
            if (object.contains(x, y, 0)) {
                inside += d;
                ++insideCount;
            } else if (!object.contains(x, y, 2)) {
                worstOutside = std::max(worstOutside, d);
            }
        }
    ASSERT_GT(insideCount, 20);
    EXPECT_GT(inside / insideCount, 0.03) << "the highlighted object looks as before";
    EXPECT_LT(worstOutside, 2.5f / 255) << "pixels away from the object changed";

    // Taking the highlight off brings the former look back.
    ASSERT_EQ(request(lib.ptr, box->getSubEntity(0), EFFECT_NO_HIGHLIGHT), 1);
    EXPECT_EQ(lib->getEffectFlags(box->getSubEntity(0)), EFFECT_NO_HIGHLIGHT | EFFECT_NO_EFFECT);
    const Picture removed = view->render(2);
    float worst = 0;
    for (int y = 0; y < removed.height; ++y)
        for (int x = 0; x < removed.width; ++x)
            worst = std::max(worst, pixelDifference(before, removed, x, y));
    EXPECT_LT(worst, 2.5f / 255);
}

// ---- Glow ---------------------------------------------------------------------------------

TEST_F(EffectScene, GlowBrightensThePixelsAroundTheObject)
{
    floor->setVisible(false);
    const Picture before = view->render(2);
    ASSERT_EQ(request(lib.ptr, box->getSubEntity(0), EFFECT_GLOW), 1);
    const Picture after = view->render(2);
    savePicture(before, "effects_glow_before.png");
    savePicture(after, "effects_glow_after.png");

    const Rect object = screenRect(*view, box);
    double ringBefore = 0, ringAfter = 0;
    int ring = 0;
    float worstFar = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            if (object.contains(x, y, 6) && !object.contains(x, y, 1)) {
                ringBefore += before.luminance(x, y);
                ringAfter += after.luminance(x, y);
                ++ring;
            } else if (!object.contains(x, y, 16)) {
                worstFar = std::max(worstFar, pixelDifference(before, after, x, y));
            }
        }
    ASSERT_GT(ring, 0);
    EXPECT_GT(ringAfter / ring, ringBefore / ring + 0.004) << "no halo around the glowing object";
    EXPECT_LT(worstFar, 1.5f / 255) << "the glow reached far pixels";

    // Switched off, the glow is gone.
    lib->setGlowEnabled(false);
    const Picture off = view->render(2);
    double ringOff = 0;
    for (int y = 0; y < off.height; ++y)
        for (int x = 0; x < off.width; ++x)
            if (object.contains(x, y, 6) && !object.contains(x, y, 1))
                ringOff += off.luminance(x, y);
    EXPECT_NEAR(ringOff / ring, ringBefore / ring, 0.002);
}

// ---- Shadows ------------------------------------------------------------------------------

TEST_F(EffectScene, ShadowDarkensTheFloorBehindTheObjectAndGoesWhenSwitchedOff)
{
    ASSERT_EQ(lib->setupTextureShadows(), 1);
    ASSERT_EQ(lib->addShadowLight(light), 1);
    Ogre::SubEntity* floorSub = floor->getSubEntity(0);
    ASSERT_EQ(request(lib.ptr, floorSub, EFFECT_HIGHLIGHT_1), 1);
    const Ogre::Vector3 shadowed(-1.45f, 0, 0), lit(-1.0f, 0, 2.5f);

    const size_t logStart = session()->log.size();
    const Picture with = view->render(3);
    EXPECT_EQ(session()->log.errorsSince(logStart), "");
    savePicture(with, "effects_shadow_on.png");

    EffectAttribInfo off;
    off.hasCastShadows = 1;
    off.castShadows = 0;
    ASSERT_EQ(lib->setEffectAttrib(box->getSubEntity(0), &off), 1);
    const Picture without = view->render(3);
    savePicture(without, "effects_shadow_off.png");

    const float shadowOn = luminanceAround(*view, with, shadowed, 1);
    const float shadowOff = luminanceAround(*view, without, shadowed, 1);
    EXPECT_GT(shadowOff, 0.05f) << "the floor is not lit";
    EXPECT_LT(shadowOn, shadowOff * 0.8f) << "no shadow behind the object";
    EXPECT_NEAR(luminanceAround(*view, with, lit, 2), luminanceAround(*view, without, lit, 2), 0.01f);

    // The floor's shadow brightness: a brighter shadow with a higher value.
    EffectAttribInfo castAgain;
    castAgain.hasCastShadows = 1;
    castAgain.castShadows = 1;
    ASSERT_EQ(lib->setEffectAttrib(box->getSubEntity(0), &castAgain), 1);
    EffectAttribInfo brighter;
    brighter.hasShadowParam = 1;
    brighter.shadowParam = 0.9f;
    ASSERT_EQ(lib->setEffectAttrib(floorSub, &brighter), 1);
    const Picture light = view->render(3);
    savePicture(light, "effects_shadow_bright.png");
    EXPECT_GT(luminanceAround(*view, light, shadowed, 1), shadowOn + 0.02f);

    // A floor that no longer receives shadows shows none.
    EffectAttribInfo noReceive;
    noReceive.hasReceiveShadows = 1;
    noReceive.receiveShadows = 0;
    ASSERT_EQ(lib->setEffectAttrib(floorSub, &noReceive), 1);
    const Picture unshadowed = view->render(3);
    EXPECT_NEAR(luminanceAround(*view, unshadowed, shadowed, 1), shadowOff, 0.02f);
    view->scene()->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

// OGRE sets a pass up with what its units hold and binds a light's shadow
// map to the shadow unit only as it draws light by light. The light pass of
// a highlight holds a texture in its shadow unit from the start, so that the
// first frame never makes OGRE's warning texture (removed here if an earlier
// test made it); the light's shadow map still takes the unit's place when
// the floor is drawn.
TEST_F(EffectScene, TheLightPassShadowUnitHoldsATextureBeforeTheFirstFrame)
{
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (Ogre::TexturePtr warning = textures.getByName("Warning", Ogre::RGN_INTERNAL))
        textures.remove(warning);
    ASSERT_EQ(lib->setupTextureShadows(), 1);
    ASSERT_EQ(lib->addShadowLight(light), 1);
    Ogre::SubEntity* floorSub = floor->getSubEntity(0);
    ASSERT_EQ(request(lib.ptr, floorSub, EFFECT_HIGHLIGHT_1), 1);
    Ogre::Pass* lightPass = floorSub->getMaterial()->getTechnique(0)->getPass(1);
    ASSERT_GE(lightPass->getNumTextureUnitStates(), 2u);
    Ogre::TextureUnitState* shadowUnit = lightPass->getTextureUnitState(1);
    ASSERT_EQ(shadowUnit->getContentType(), Ogre::TextureUnitState::CONTENT_SHADOW);
    EXPECT_TRUE(shadowUnit->_getTexturePtr()) << "the pass is set up before a shadow map is bound";

    view->render(1);
    EXPECT_FALSE(textures.getByName("Warning", Ogre::RGN_INTERNAL)) << "OGRE's warning texture was made";
    ASSERT_FALSE(view->scene()->getShadowTextureConfigList().empty());
    EXPECT_EQ(shadowUnit->_getTexturePtr(), view->scene()->getShadowTexture(0))
        << "the light's shadow map is not bound as the floor is drawn";
    view->scene()->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

// A highlighted floor takes every light once: a light that casts shadows in
// the light pass (with its shadow), one that casts none in the ambient pass,
// at the brightness the program sets on the light pass ("lightBri") either
// way. Expected: the light term of the per-pixel lighting by hand, at a
// point no shadow reaches: grey 200 of the floor's texture x diffuse 0.6 x
// N.L x (2 - (d / range)^2), no ambient term (the floor has no emissive
// colour).
TEST_F(EffectScene, AHighlightedFloorTakesEveryLightOnceWhetherItCastsOrNot)
{
    ASSERT_EQ(lib->setupTextureShadows(), 1);
    ASSERT_EQ(lib->addShadowLight(light), 1);
    ASSERT_EQ(request(lib.ptr, floor->getSubEntity(0), EFFECT_HIGHLIGHT_1), 1);
    const Ogre::Vector3 lit(-1.0f, 0, 2.5f);
    const Ogre::Vector3 toLight = light->getParentSceneNode()->getPosition() - lit;
    const float distance = toLight.length() / 20.0f;
    const float expected = 200.0f / 255.0f * 0.6f * (toLight.y / toLight.length()) * (2 - distance * distance);

    light->setCastShadows(true);
    const Picture casting = view->render(3);
    EXPECT_NEAR(luminanceAround(*view, casting, lit, 1), expected, 0.03f);

    light->setCastShadows(false);
    const Picture plain = view->render(3);
    savePicture(plain, "effects_light_no_shadow.png");
    EXPECT_NEAR(luminanceAround(*view, plain, lit, 1), expected, 0.03f);

    // The brightness as the program sets it: on the light pass's program.
    Ogre::Pass* lightPass = floor->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(1);
    lightPass->getFragmentProgramParameters()->setNamedConstant("lightBri", 0.5f);
    const Picture dimmed = view->render(3);
    EXPECT_NEAR(luminanceAround(*view, dimmed, lit, 1), expected * 0.5f, 0.03f);
    light->setCastShadows(true);
    const Picture dimmedCasting = view->render(3);
    EXPECT_NEAR(luminanceAround(*view, dimmedCasting, lit, 1), expected * 0.5f, 0.03f);
    view->scene()->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

// A point light shadows in every direction: a box placed beside or under the
// light, off its axes, throws its shadow on the floor where the line from the
// light through the box meets it, and nowhere else. The places the shadow
// would fall with a face chosen wrongly or drawn mirrored or turned stay as
// they were; a face drawn upside down would put the shadow on no floor.
TEST_F(EffectScene, PointLightShadowsFallAwayFromTheLightInEveryDirection)
{
    struct Case {
        const char* name;
        Ogre::Vector3 light, box;
    };
    const Case cases[] = {
        {"plus_x", {0, 1.2f, 0}, {1.2f, 0.3f, 0.6f}},
        {"minus_x", {0, 1.2f, 0}, {-1.2f, 0.3f, -0.6f}},
        {"plus_z", {0, 1.2f, 0}, {-0.6f, 0.3f, 1.2f}},
        {"minus_z", {0, 1.2f, 0}, {0.6f, 0.3f, -1.2f}},
        {"down", {0, 2.4f, 0}, {0.8f, 1.2f, 0.5f}},
    };
    ASSERT_EQ(lib->setupTextureShadows(), 1);
    ASSERT_EQ(lib->addShadowLight(light), 1);
    ASSERT_EQ(request(lib.ptr, floor->getSubEntity(0), EFFECT_HIGHLIGHT_1), 1);
    light->setAttenuation(10, 1, 0, 0);
    Ogre::SceneNode* boxNode = box->getParentSceneNode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        light->getParentSceneNode()->setPosition(c.light);
        boxNode->setPosition(c.box);
        // Where the line from the light through the box's centre meets the floor.
        const Ogre::Vector3 shadow = c.light + (c.box - c.light) * (c.light.y / (c.light.y - c.box.y));
        view->cameraNode()->setPosition(shadow.x, 8, shadow.z + 0.01f);
        view->cameraNode()->lookAt(shadow, Ogre::Node::TS_WORLD);
        const Ogre::Vector3 axis(c.light.x, 0, c.light.z), d = shadow - axis;
        const Ogre::Vector3 elsewhere[] = {axis - d, axis + Ogre::Vector3(-d.x, 0, d.z),
                                           axis + Ogre::Vector3(d.x, 0, -d.z), axis + Ogre::Vector3(-d.z, 0, d.x)};

        box->setCastShadows(true);
        const Picture with = view->render(2);
        box->setCastShadows(false);
        const Picture without = view->render(2);
        box->setCastShadows(true);
        savePicture(with, std::string("effects_shadow_") + c.name + ".png");

        const float shadowOn = luminanceAround(*view, with, shadow, 2);
        const float shadowOff = luminanceAround(*view, without, shadow, 2);
        EXPECT_GT(shadowOff, 0.05f) << "the floor is not lit";
        EXPECT_LT(shadowOn, shadowOff * 0.8f) << "no shadow where the box hides the light";
        for (const Ogre::Vector3& p : elsewhere) {
            const Ogre::Vector2 at = view->project(p);
            ASSERT_TRUE(at.x >= 2 && at.y >= 2 && at.x < with.width - 2 && at.y < with.height - 2) << p;
            EXPECT_NEAR(luminanceAround(*view, with, p, 2), luminanceAround(*view, without, p, 2), 0.01f)
                << "shadow at " << p;
        }
    }
    view->scene()->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

// Two point lights registered for shadows, so two shadow textures. A cube
// of six faces is made only for a texture a light that casts takes: while
// one light casts, the other texture stays OGRE's 2D one and no cube is
// made for it. Once the second light casts, its texture becomes a cube the
// same frame and its shadow shows where the line from it through the box
// meets the floor.
TEST_F(EffectScene, ACubeShadowMapIsMadeOnlyForALightThatCasts)
{
    ZelCore::ZelSceneManager* zel = ZelCore::ZelSceneManager::from(view->scene());
    ASSERT_NE(zel, nullptr);
    Ogre::SceneManager* sm = view->scene();
    // Both lights dim, so that their sum stays below white on the floor.
    light->setDiffuseColour(0.25f, 0.25f, 0.25f);
    Ogre::Light* second = sm->createLight(uniqueName("second_light"));
    second->setType(Ogre::Light::LT_POINT);
    second->setDiffuseColour(0.35f, 0.35f, 0.35f);
    second->setSpecularColour(0, 0, 0);
    second->setAttenuation(20, 1, 0, 0);
    second->setCastShadows(false);
    const Ogre::Vector3 secondAt(0, 1, 0);
    sm->getRootSceneNode()->createChildSceneNode(secondAt)->attachObject(second);
    ASSERT_EQ(lib->setupTextureShadows(), 1);
    ASSERT_EQ(lib->addShadowLight(light), 1);
    ASSERT_EQ(lib->addShadowLight(second), 1);
    ASSERT_EQ(sm->getShadowTextureConfigList().size(), 2u);
    ASSERT_EQ(request(lib.ptr, floor->getSubEntity(0), EFFECT_HIGHLIGHT_1), 1);

    const size_t madeBefore = zel->madeShadowCubes();
    const size_t facesBefore = zel->renderedCubeFaces();
    view->render(2);
    EXPECT_EQ(zel->madeShadowCubes() - madeBefore, 1u) << "a cube for the one light that casts";
    EXPECT_EQ(zel->renderedCubeFaces() - facesBefore, 2 * ZelCore::ZelSceneManager::CUBE_FACES);
    const auto cubes = [&] {
        int n = 0;
        for (size_t i = 0; i < sm->getShadowTextureConfigList().size(); ++i)
            n += sm->getShadowTexture(i)->getTextureType() == Ogre::TEX_TYPE_CUBE_MAP;
        return n;
    };
    EXPECT_EQ(cubes(), 1);
    // The cube at the configured size; the texture no light takes is OGRE's
    // 2D one, made at one texel, as nothing draws into it or reads it.
    EXPECT_EQ(sm->getShadowTexture(0)->getWidth(), 512u);
    EXPECT_EQ(sm->getShadowTexture(0)->getFormat(), Ogre::PF_FLOAT16_RGB);
    EXPECT_EQ(sm->getShadowTexture(1)->getTextureType(), Ogre::TEX_TYPE_2D);
    EXPECT_EQ(sm->getShadowTexture(1)->getWidth(), 1u);
    EXPECT_EQ(sm->getShadowTextureConfigList()[1].width, 512u) << "the configuration keeps its size";

    // The second light's shadow: the box hides it from the floor there.
    const Ogre::Vector3 boxAt = box->getParentSceneNode()->getPosition();
    const Ogre::Vector3 shadow = secondAt + (boxAt - secondAt) * (secondAt.y / (secondAt.y - boxAt.y));
    const Ogre::Vector2 at = view->project(shadow);
    ASSERT_TRUE(at.x >= 2 && at.y >= 2 && at.x < 158 && at.y < 118) << shadow;
    const Picture before = view->render(2);
    second->setCastShadows(true);
    const size_t facesThen = zel->renderedCubeFaces();
    const Picture with = view->render(1);
    EXPECT_EQ(zel->madeShadowCubes() - madeBefore, 2u) << "the second light's cube, made when it casts";
    EXPECT_EQ(zel->renderedCubeFaces() - facesThen, 2 * ZelCore::ZelSceneManager::CUBE_FACES)
        << "both lights' six faces in one frame";
    EXPECT_EQ(cubes(), 2);
    EXPECT_EQ(sm->getShadowTexture(1)->getWidth(), 512u) << "the second light's cube at the configured size";
    savePicture(with, "effects_shadow_second_light.png");
    const float lit = luminanceAround(*view, before, shadow, 1);
    EXPECT_GT(lit, 0.05f) << "the floor is not lit";
    EXPECT_LT(luminanceAround(*view, with, shadow, 1), lit * 0.9f) << "no shadow of the second light";

    // Frames after that make nothing new.
    view->render(2);
    EXPECT_EQ(zel->madeShadowCubes() - madeBefore, 2u);
    view->scene()->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

// ---- Highlight attributes ------------------------------------------------------------------

TEST_F(EffectScene, HighlightedMaterialKeepsItsOwnShaderValues)
{
    Ogre::SubEntity* sub = box->getSubEntity(0);
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_HIGHLIGHT_1), 1);
    EffectAttribInfo in;
    in.hasLightBri = in.hasShadowSoft = in.hasShadowParam = in.hasSelfIllumination = 1;
    in.lightBri = 1.5f;
    in.shadowSoft = 0.2f;
    in.shadowParam = 0.7f;
    in.selfIllumination = Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1.0f);
    ASSERT_EQ(lib->setEffectAttrib(sub, &in), 1);
    EffectAttribInfo out;
    ASSERT_EQ(lib->getEffectAttrib(sub, &out), 1);
    EXPECT_EQ(out.hasLightBri, 1);
    EXPECT_FLOAT_EQ(out.lightBri, 1.5f);
    EXPECT_EQ(out.hasShadowSoft, 1);
    EXPECT_FLOAT_EQ(out.shadowSoft, 0.2f);
    EXPECT_EQ(out.hasShadowParam, 1);
    EXPECT_FLOAT_EQ(out.shadowParam, 0.7f);
    EXPECT_EQ(out.hasSelfIllumination, 1);
    EXPECT_EQ(out.selfIllumination, in.selfIllumination);
    EXPECT_EQ(out.hasDiffuse, 1);
    EXPECT_EQ(out.hasShininess, 0); // mode 1 reports the light brightness instead
    EXPECT_EQ(out.hasTextureName, 1);

    // Out of range values are refused; a scene-wide change reaches the material.
    EffectAttribInfo bad;
    bad.hasShadowParam = 1;
    bad.shadowParam = 1.5f;
    ASSERT_EQ(lib->setEffectAttrib(sub, &bad), 1);
    ASSERT_EQ(lib->getEffectAttrib(sub, &out), 1);
    EXPECT_FLOAT_EQ(out.shadowParam, 0.7f);
    ASSERT_EQ(lib->setShadowParam(0.55f), 1);
    ASSERT_EQ(lib->getEffectAttrib(sub, &out), 1);
    EXPECT_FLOAT_EQ(out.shadowParam, 0.55f);
    ASSERT_EQ(lib->setShadowParam(0.4f), 1);

    // Mode 2 reports the shininess; a diffuse colour becomes a colour texture.
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_HIGHLIGHT_2), 1);
    EXPECT_EQ(lib->getEffectFlags(sub), EFFECT_HIGHLIGHT_2 | EFFECT_NO_EFFECT);
    EffectAttribInfo colour;
    colour.hasDiffuse = colour.hasShininess = 1;
    colour.diffuse = Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f);
    colour.shininess = 12.0f;
    ASSERT_EQ(lib->setEffectAttrib(sub, &colour), 1);
    out = EffectAttribInfo();
    ASSERT_EQ(lib->getEffectAttrib(sub, &out), 1);
    EXPECT_EQ(out.hasShininess, 1);
    EXPECT_FLOAT_EQ(out.shininess, 12.0f);
    EXPECT_EQ(out.hasLightBri, 0);
    EXPECT_EQ(std::string(out.textureName), lib->createColourTexture(sub, 127, 127, 127, 0));
}

// A highlight taken off and put on again after the material changed
// restores the changed material, not the one of the first highlight.
TEST_F(EffectScene, HighlightBackupFollowsTheMaterial)
{
    Ogre::SubEntity* sub = box->getSubEntity(0);
    Ogre::Pass* pass = sub->getMaterial()->getTechnique(0)->getPass(0);
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_HIGHLIGHT_1), 1);
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_NO_HIGHLIGHT), 1);
    pass = sub->getMaterial()->getTechnique(0)->getPass(0);
    pass->setDiffuse(0.1f, 0.8f, 0.3f, 1.0f);
    sub->getMaterial()->setReceiveShadows(false);
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_HIGHLIGHT_1), 1);
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_NO_HIGHLIGHT), 1);
    pass = sub->getMaterial()->getTechnique(0)->getPass(0);
    EXPECT_EQ(pass->getDiffuse(), Ogre::ColourValue(0.1f, 0.8f, 0.3f, 1.0f));
    EXPECT_FALSE(sub->getMaterial()->getReceiveShadows());
    EXPECT_EQ(sub->getMaterial()->getTechnique(0)->getNumPasses(), 1);
    EXPECT_FALSE(pass->hasVertexProgram());
}

// A picture a highlight takes from another group than its material's (a
// house's materials live in its package's group) loads with the mipmaps its
// unit asks for: the rotation texture, read texel by texel, with none.
TEST_F(EffectScene, APictureFromAnotherGroupLoadsWithTheMipmapsItsUnitAsksFor)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string package = "EffectRenderPackage";
    if (!groups.resourceGroupExists(package))
        groups.createResourceGroup(package, false);
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (const Ogre::TexturePtr loaded = textures.getByName("KernelRotation.png", Ogre::RGN_AUTODETECT))
        textures.remove(loaded);
    Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().create(uniqueName("package_mat"), package);
    mat->getTechnique(0)->getPass(0)->createTextureUnitState();
    Ogre::SubEntity* sub = box->getSubEntity(0);
    sub->setMaterial(mat);
    lib->createColourTexture(sub, 90, 90, 90, 1);
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_HIGHLIGHT_1), 1);
    Ogre::Pass* light = sub->getMaterial()->getTechnique(0)->getPass(1);
    ASSERT_GE(light->getNumTextureUnitStates(), 3u);
    const Ogre::TexturePtr rotation = light->getTextureUnitState(2)->_getTexturePtr();
    ASSERT_TRUE(rotation);
    EXPECT_EQ(rotation->getName(), "KernelRotation.png");
    EXPECT_EQ(rotation->getNumMipmaps(), 0u);
}

// A highlighted material OGRE drops while the scene stays (a merge renewing
// a house's materials) is held by the library until the scene's effects are
// cleared: every frame walks the highlighted materials.
TEST_F(EffectScene, AHighlightedMaterialOgreDropsIsHeldUntilTheEffectsAreCleared)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr mat = materials.create(uniqueName("dropped"), Ogre::RGN_DEFAULT);
    mat->getTechnique(0)->getPass(0)->createTextureUnitState();
    Ogre::SubEntity* sub = box->getSubEntity(0);
    const Ogre::MaterialPtr own = sub->getMaterial();
    sub->setMaterial(mat);
    lib->createColourTexture(sub, 60, 160, 60, 1);
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_HIGHLIGHT_1), 1);
    const std::weak_ptr<Ogre::Material> held = mat;
    sub->setMaterial(own);
    materials.remove(mat);
    mat.reset();
    EXPECT_FALSE(held.expired()) << "the library keeps a dropped material among its highlighted ones";
    view->render(2);
    lib->clearAllEffects();
    EXPECT_TRUE(held.expired()) << "the material outlives the scene's effects";
}

// A texture an effect names that no resource group holds is said once in
// the log, however often the effects set it (a highlight sets it on both of
// its passes). The unit keeps the name.
TEST_F(EffectScene, ATextureNoGroupHoldsIsReportedOnce)
{
    const std::string missing = uniqueName("nowhere") + ".png";
    ASSERT_LT(missing.size(), sizeof(EffectAttribInfo::textureName));
    const size_t start = session()->log.size();
    Ogre::SubEntity* sub = floor->getSubEntity(0);
    for (int i = 0; i < 3; ++i) {
        EffectAttribInfo info;
        info.hasTextureName = 1;
        std::memcpy(info.textureName, missing.c_str(), missing.size() + 1);
        ASSERT_EQ(lib->setEffectAttrib(sub, &info), 1);
    }
    request(lib.ptr, sub, EFFECT_HIGHLIGHT_1);
    EXPECT_EQ(session()->log.countSince(start, {missing, "is in no resource group"}), 1u);
    EXPECT_EQ(sub->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName(), missing);
}

// The two passes of a highlight run the library's per-pixel lighting.
TEST_F(EffectScene, HighlightPassesRunTheLightingPrograms)
{
    Ogre::SubEntity* sub = box->getSubEntity(0);
    const std::string texture =
        sub->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName();
    ASSERT_EQ(request(lib.ptr, sub, EFFECT_HIGHLIGHT_2), 1);
    Ogre::Technique* technique = sub->getMaterial()->getTechnique(0);
    ASSERT_EQ(technique->getNumPasses(), 2);
    Ogre::Pass* ambient = technique->getPass(0);
    Ogre::Pass* light = technique->getPass(1);
    EXPECT_EQ(ambient->getVertexProgramName(), "zel_ambient_ch_vp");
    EXPECT_EQ(ambient->getFragmentProgramName(), "zel_ambient_ch_fp");
    EXPECT_EQ(ambient->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(ambient->getTextureUnitState(0)->getTextureName(), texture);
    EXPECT_EQ(light->getVertexProgramName(), "zel_ch_vp");
    EXPECT_EQ(light->getFragmentProgramName(), "zel_ch_fp");
    ASSERT_GE(light->getNumTextureUnitStates(), 3u);
    EXPECT_EQ(light->getTextureUnitState(0)->getTextureName(), texture);
    EXPECT_EQ(light->getTextureUnitState(2)->getTextureName(), "KernelRotation.png");
    const Ogre::TexturePtr rotation = light->getTextureUnitState(2)->_getTexturePtr();
    ASSERT_TRUE(rotation);
    EXPECT_EQ(rotation->getNumMipmaps(), 0u) << "the rotation is read texel by texel: no mipmaps to make";
    const Ogre::GpuProgramParametersSharedPtr fp = light->getFragmentProgramParameters();
    EXPECT_FLOAT_EQ(*fp->getFloatPointer(fp->getConstantDefinition("useHighlight").physicalIndex), 1.0f);
    EXPECT_FLOAT_EQ(*fp->getFloatPointer(fp->getConstantDefinition("bCastShadow").physicalIndex), 1.0f);
    EXPECT_NE(Ogre::MaterialManager::getSingleton().getByName(sub->getMaterial()->getName() + "_bak"), nullptr);

    // A material with two texture units and no reflection is refused, untouched.
    Ogre::Pass* floorPass = floor->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    floorPass->createTextureUnitState("second.png");
    EXPECT_EQ(request(lib.ptr, floor->getSubEntity(0), EFFECT_HIGHLIGHT_1), 0);
    EXPECT_EQ(floor->getSubEntity(0)->getMaterial()->getTechnique(0)->getNumPasses(), 1);
}

TEST_F(EffectScene, GlowBlackFromTheMediaIsUsedAsItIs)
{
    Ogre::MaterialPtr black = Ogre::MaterialManager::getSingleton().getByName("mGlowBlack", Ogre::RGN_AUTODETECT);
    ASSERT_TRUE(black);
    EXPECT_NE(black->getGroup(), Ogre::RGN_INTERNAL);
}

// The editor's scene manager renders shadow textures every frame while its
// switch is on; a refresh through the library renders them once more and then
// keeps them until the switch goes on again. A shadow render draws the six
// faces of the cube of each point light that casts shadows.
TEST(EffectShadowSwitch, ShadowUpdateSwitchRendersShadowsOnceAfterARefresh)
{
    REQUIRE_OGRE();
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    Ogre::SceneManager* sm = root->createSceneManager(editorSceneType(), "switch_scene");
    ZelCore::ZelSceneManager* zel = ZelCore::ZelSceneManager::from(sm);
    ASSERT_NE(zel, nullptr);
    Ogre::SceneManager* plain = root->createSceneManager();
    EXPECT_EQ(ZelCore::ZelSceneManager::from(plain), nullptr);
    root->destroySceneManager(plain);

    Ogre::Camera* cam = sm->createCamera("switch_camera");
    sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 2, 6))->attachObject(cam);
    Ogre::TexturePtr rtt = Ogre::TextureManager::getSingleton().createManual(
        "switch_rtt", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 64, 64, 0, Ogre::PF_BYTE_RGBA, Ogre::TU_RENDERTARGET);
    Ogre::RenderTarget* target = rtt->getBuffer()->getRenderTarget();
    Ogre::Viewport* vp = target->addViewport(cam);
    Ogre::Light* light = sm->createLight("switch_light");
    light->setType(Ogre::Light::LT_POINT);
    sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 5, 0))->attachObject(light);
    Ogre::Entity* box = sm->createEntity("switch_box", Ogre::SceneManager::PT_CUBE);
    sm->getRootSceneNode()->createChildSceneNode()->attachObject(box);

    struct Counter : Ogre::SceneManager::Listener {
        void shadowTexturesUpdated(size_t) override { ++updates; }
        int updates = 0;
    } counter;
    sm->addListener(&counter);
    auto frames = [&](int n) {
        counter.updates = 0;
        for (int i = 0; i < n; ++i)
            target->update();
        return counter.updates;
    };
    {
        LibraryManager lib;
        ASSERT_TRUE(lib->init(sm, vp));
        ASSERT_EQ(lib->setupTextureShadows(), 1);
        ASSERT_EQ(lib->addShadowLight(light), 1);
        // Shadow textures are prepared for every scene render of a frame
        // (the glow compositor renders the scene twice).
        const int perFrame = frames(1);
        ASSERT_GE(perFrame, 1);
        EXPECT_EQ(frames(3), 3 * perFrame);
        EXPECT_EQ(lib->refreshShadows(0), 1);
        EXPECT_FALSE(zel->getShadowUpdate());
        size_t faces = zel->renderedCubeFaces();
        EXPECT_EQ(frames(3), 1);
        EXPECT_EQ(frames(2), 0);
        EXPECT_EQ(zel->renderedCubeFaces() - faces, ZelCore::ZelSceneManager::CUBE_FACES)
            << "the point light's six faces, once";
        // A light that casts no shadow costs no face.
        light->setCastShadows(false);
        EXPECT_EQ(lib->refreshShadows(0), 1);
        faces = zel->renderedCubeFaces();
        frames(2);
        EXPECT_EQ(zel->renderedCubeFaces(), faces);
        light->setCastShadows(true);
        EXPECT_EQ(lib->refreshShadows(0), 1);
        EXPECT_EQ(frames(2), 1);
        zel->setShadowUpdate(true);
        EXPECT_EQ(frames(2), 2 * perFrame);
        // Forgetting the lights drops the shadow textures; they come back
        // with the next shadow render.
        zel->setShadowUpdate(false);
        frames(2);
        lib->clearAllEffects();
        EXPECT_EQ(frames(2), 1);
        EXPECT_EQ(sm->getShadowTexture(0)->getTextureType(), Ogre::TEX_TYPE_CUBE_MAP);
        // Without cube shadows the shadow textures are OGRE's own 2D ones
        // again, one face per light.
        zel->setCubeShadows(0);
        faces = zel->renderedCubeFaces();
        EXPECT_EQ(frames(2), 1);
        EXPECT_EQ(sm->getShadowTexture(0)->getTextureType(), Ogre::TEX_TYPE_2D);
        EXPECT_EQ(zel->renderedCubeFaces(), faces);
        zel->setCubeShadows(1);
        EXPECT_EQ(frames(2), 1);
        EXPECT_EQ(sm->getShadowTexture(0)->getTextureType(), Ogre::TEX_TYPE_CUBE_MAP);
        EXPECT_EQ(zel->renderedCubeFaces() - faces, ZelCore::ZelSceneManager::CUBE_FACES);
        sm->removeListener(&counter);
        Ogre::CompositorManager::getSingleton().removeCompositorChain(vp);
    }
    target->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(rtt);
    rtt.reset();
    root->destroySceneManager(sm);
}

} // namespace

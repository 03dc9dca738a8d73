// The surface effects drawn by the real libZelEffect.so in a lit scene: each
// effect is put on a known object, the frame is read back and checked for
// what the effect must change, then the effect is removed and the frame must
// equal the frame before. Every picture goes to the build folder's gallery.
#include "EffectRenderScene.h"

#include <gtest/gtest.h>

#include <functional>

using EffectRender::meanAround;
using MediaTest::Picture;

namespace {

constexpr int kSize = 128;

// The objects' materials and pictures live in a group of their own, as a
// house's do (each house package is its own resource group, which does not
// see the others): an effect must find its render targets and pictures
// wherever they are.
const char* const kPackage = "EffectTestPackage";

class EffectRenderTest : public ::testing::Test {
public:
    void SetUp() override
    {
        REQUIRE_OGRE();
        CreateIGetZelEffectManagerFn create = EffectTest::libraryFactory();
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(&manager), 1);
        view = std::make_unique<MediaTest::OffscreenScene>(kSize, kSize);
        scene = view->scene();
        view->cameraNode()->setPosition(0, 0, 4);
        view->camera()->setFarClipDistance(100);
        view->camera()->setFOVy(Ogre::Degree(60));
        scene->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
        Ogre::Light* light = scene->createLight("sun");
        light->setType(Ogre::Light::LT_DIRECTIONAL);
        light->setDiffuseColour(1, 1, 1);
        Ogre::SceneNode* lightNode = scene->getRootSceneNode()->createChildSceneNode();
        lightNode->setDirection(0, 0, -1, Ogre::Node::TS_WORLD);
        lightNode->attachObject(light);
        ASSERT_TRUE(manager->init(scene, view->viewport()));
        manager->setGlowEnabled(false);
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists(kPackage))
            groups.createResourceGroup(kPackage, false);

        const std::string background = name("bg");
        EffectRender::flatMaterial(background, Ogre::ColourValue(0, 0, 1));
        EffectRender::placeQuad(scene, "background", 20, background, Ogre::Vector3(0, 0, -3));
    }

    void TearDown() override
    {
        if (manager) {
            manager->clearAllEffects();
            manager->release();
        }
        view.reset();
        for (const std::string& material : materials)
            Ogre::MaterialManager::getSingleton().remove(material, Ogre::RGN_DEFAULT);
        for (const std::string& material : packageMaterials)
            Ogre::MaterialManager::getSingleton().remove(material, kPackage);
    }

    // A material name unique to this test, removed afterwards.
    std::string name(const std::string& base)
    {
        const std::string unique = MediaTest::uniqueName(base);
        materials.push_back(unique);
        return unique;
    }

    // The known object: a lit orange quad facing the camera, its material
    // and picture in the package's group.
    Ogre::Entity* placeObject(const std::string& entity, const Ogre::Vector3& at, float size = 1.6f,
                              const Ogre::Quaternion& turn = Ogre::Quaternion::IDENTITY,
                              const Ogre::ColourValue& colour = Ogre::ColourValue(1, 0.5f, 0))
    {
        const std::string material = MediaTest::uniqueName(entity + "_mat");
        packageMaterials.push_back(material);
        EffectRender::litMaterial(material, colour, kPackage);
        return EffectRender::placeQuad(scene, entity, size, material, at, turn, kPackage);
    }

    // A green quad facing away from the camera (so the camera does not see
    // it) and towards a reflecting surface behind it at x.
    void placeFrontObject(const std::string& entity, float x)
    {
        const std::string material = name(entity + "_mat");
        EffectRender::flatMaterial(material, Ogre::ColourValue(0, 1, 0));
        EffectRender::placeQuad(scene, entity, 0.6f, material, Ogre::Vector3(x, 0, 2),
                                Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_Y));
    }

    // Yellow walls all round the scene, seen from inside; the blue
    // background closes the front.
    void placeSurroundings()
    {
        const std::string material = name("walls");
        EffectRender::flatMaterial(material, Ogre::ColourValue(1, 1, 0), true);
        const Ogre::Quaternion aboutY(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
        const Ogre::Quaternion aboutX(Ogre::Degree(90), Ogre::Vector3::UNIT_X);
        EffectRender::placeQuad(scene, "wall_left", 40, material, Ogre::Vector3(-8, 0, 0), aboutY);
        EffectRender::placeQuad(scene, "wall_right", 40, material, Ogre::Vector3(8, 0, 0), aboutY);
        EffectRender::placeQuad(scene, "wall_bottom", 40, material, Ogre::Vector3(0, -8, 0), aboutX);
        EffectRender::placeQuad(scene, "wall_top", 40, material, Ogre::Vector3(0, 8, 0), aboutX);
        EffectRender::placeQuad(scene, "wall_back", 40, material, Ogre::Vector3(0, 0, 8));
    }

    int apply(Ogre::Entity* entity, int kind, float value)
    {
        EffectRequest request{};
        request.kind = kind;
        request.subEntity = entity->getSubEntity(0);
        request.camera = view->camera();
        request.value = value;
        return manager->applyEffect(&request);
    }

    // Frames as the editor runs them: the effects' update, then the render.
    Picture frames(int count)
    {
        Picture picture;
        for (int i = 0; i < count; ++i) {
            manager->updateEffects(nullptr);
            picture = view->render();
        }
        return picture;
    }

    Ogre::Vector2 at(float x, float y) const { return view->project(Ogre::Vector3(x, y, 0)); }

    IZelEffectManager* manager = nullptr;
    std::unique_ptr<MediaTest::OffscreenScene> view;
    Ogre::SceneManager* scene = nullptr;
    std::vector<std::string> materials;
    std::vector<std::string> packageMaterials;
};

// What one effect must change, checked on the frames before and after.
struct EffectCase {
    const char* name;
    int kind;
    float value;
    int frames;                                     // frames rendered with the effect on
    std::function<void(EffectRenderTest&)> extras;  // more objects for the scene
    bool edgeOn;                                    // the object turned edge-on to the camera
    std::function<void(const Picture& before, const Picture& after, const Ogre::Vector2& centre,
                       const Ogre::Vector2& side)>
        check;
};

void PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << c.name;
}

class EffectKinds : public EffectRenderTest, public ::testing::WithParamInterface<EffectCase> {
public:
    static void front(EffectRenderTest& t) { t.placeFrontObject("front", 0); }
};

std::string show(const Ogre::ColourValue& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A sphere map adds its picture to the surface's colour.
void addsShine(const Picture& before, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2&)
{
    const Ogre::ColourValue b = meanAround(before, centre, 20), a = meanAround(after, centre, 20);
    EXPECT_GT(a.g + a.b, b.g + b.b + 0.05f) << show(b) << " -> " << show(a);
}

// Edge-on the quad is not seen; as a billboard it faces the camera.
void facesCamera(const Picture& before, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2&)
{
    const Ogre::ColourValue b = meanAround(before, centre), a = meanAround(after, centre);
    EXPECT_GT(b.b, 0.9f) << show(b);
    EXPECT_LT(a.b, 0.5f) << show(a);
    EXPECT_GT(a.r, 0.2f) << show(a);
}

const EffectCase kCases[] = {
    {"mirror", EFFECT_MIRROR, 0, 3, EffectKinds::front, false,
     [](const Picture&, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2&) {
         // The green object in front of the mirror shows in it.
         const Ogre::ColourValue c = meanAround(after, centre);
         EXPECT_GT(c.g, 0.5f) << show(c);
         EXPECT_LT(c.r, 0.2f) << show(c);
     }},
    {"glass", EFFECT_GLASS, 0.5f, 3, EffectKinds::front, false,
     [](const Picture&, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2& side) {
         // Half the blue background comes through, tinted by the reflection
         // of the green object at the centre.
         const Ogre::ColourValue s = meanAround(after, side);
         EXPECT_GT(s.b, 0.3f) << show(s);
         EXPECT_LT(s.b, 0.75f) << show(s);
         EXPECT_LT(s.r, 0.15f) << show(s);
         const Ogre::ColourValue c = meanAround(after, centre);
         EXPECT_GT(c.g, 0.3f) << show(c);
         EXPECT_GT(c.b, 0.3f) << show(c);
     }},
    {"reflection", EFFECT_REFLECTION, 0.5f, 2, EffectKinds::front, false,
     [](const Picture& before, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2&) {
         // Half of the green reflection over the surface's own orange.
         const Ogre::ColourValue b = meanAround(before, centre), a = meanAround(after, centre);
         EXPECT_GT(a.g, b.g + 0.1f) << show(b) << " -> " << show(a);
         EXPECT_LT(a.r, b.r - 0.2f) << show(b) << " -> " << show(a);
         EXPECT_GT(a.r, 0.2f) << show(a);
     }},
    {"transparent", EFFECT_TRANSPARENT, 0.3f, 1, nullptr, false,
     [](const Picture&, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2&) {
         // 30% orange over 70% blue background.
         const Ogre::ColourValue c = meanAround(after, centre);
         EXPECT_NEAR(c.b, 0.7f, 0.1f) << show(c);
         EXPECT_NEAR(c.r, 0.3f, 0.1f) << show(c);
     }},
    {"dark_light", EFFECT_DARK_LIGHT, 0, 1, nullptr, false,
     [](const Picture& before, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2&) {
         // The surface's own colour, dimmed, added to what lies behind it.
         const Ogre::ColourValue b = meanAround(before, centre), a = meanAround(after, centre);
         EXPECT_LT(a.r, b.r - 0.25f) << show(b) << " -> " << show(a);
         EXPECT_GT(a.r, 0.15f) << show(a);
     }},
    {"spherical_map", EFFECT_SPHERICAL_MAP, 0, 1, nullptr, false,
     addsShine},
    {"ceramics", EFFECT_CERAMICS, 0, 1, nullptr, false,
     addsShine},
    {"billboard", EFFECT_BILLBOARD, 0, 1, nullptr, true,
     facesCamera},
    {"billboard_y", EFFECT_BILLBOARD_Y, 0, 1, nullptr, true,
     facesCamera},
    {"cubemap", EFFECT_CUBEMAP, 1.0f, 6, [](EffectRenderTest& t) { t.placeSurroundings(); }, false,
     [](const Picture& before, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2&) {
         // The surface shows the yellow or blue surroundings instead of orange.
         const Ogre::ColourValue b = meanAround(before, centre), a = meanAround(after, centre);
         const bool yellow = a.r > 0.7f && a.g > 0.7f && a.b < 0.3f;
         const bool blue = a.b > 0.7f && a.r < 0.3f;
         EXPECT_TRUE(yellow || blue) << show(b) << " -> " << show(a);
     }},
    {"glass_x2", EFFECT_GLASS_X2, 0.0f, 1, nullptr, false,
     [](const Picture&, const Picture& after, const Ogre::Vector2& centre, const Ogre::Vector2&) {
         // Seen squarely the shader glass is nearly clear: the blue shows.
         const Ogre::ColourValue c = meanAround(after, centre);
         EXPECT_GT(c.b, 0.5f) << show(c);
         EXPECT_LT(c.r, 0.5f) << show(c);
     }},
};

TEST_P(EffectKinds, AppliedShownAndRemovedWithoutTrace)
{
    const EffectCase& c = GetParam();
    if (c.extras)
        c.extras(*this);
    const Ogre::Quaternion turn =
        c.edgeOn ? Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y) : Ogre::Quaternion::IDENTITY;
    Ogre::Entity* object = placeObject("object", Ogre::Vector3::ZERO, 1.6f, turn);
    const Ogre::Vector2 centre = at(0, 0), side = at(0.6f, 0.6f);

    const Picture before = frames(2);
    EffectRender::writeGallery(before, std::string("effect_") + c.name + "_before");

    ASSERT_EQ(apply(object, c.kind, c.value), 1);
    EXPECT_EQ(manager->hasEffect(object->getSubEntity(0)), 1);
    EXPECT_EQ(manager->getEffectFlags(object->getSubEntity(0)) & c.kind, c.kind);
    const Picture after = frames(c.frames);
    EffectRender::writeGallery(after, std::string("effect_") + c.name);
    c.check(before, after, centre, side);

    ASSERT_EQ(manager->removeEffect(object->getSubEntity(0)), 1);
    EXPECT_EQ(manager->hasEffect(object->getSubEntity(0)), 0);
    const Picture removed = frames(2);
    EffectRender::writeGallery(removed, std::string("effect_") + c.name + "_removed");
    EXPECT_LT(EffectRender::maxDifference(before, removed), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(EveryExclusiveEffect, EffectKinds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// Three mirrors updated in turn each frame all show what stands in front of
// them: every effect keeps its own render cadence.
TEST_F(EffectRenderTest, ThreeMirrorsAllUpdate)
{
    std::vector<Ogre::Entity*> mirrors;
    for (int i = 0; i < 3; ++i) {
        const float x = (i - 1) * 1.5f;
        // Seen from the camera, the front object shows in the middle of its mirror.
        placeFrontObject("front" + std::to_string(i), 1.5f * x);
        mirrors.push_back(placeObject("mirror" + std::to_string(i), Ogre::Vector3(x, 0, 0), 1.2f));
    }
    for (Ogre::Entity* mirror : mirrors)
        ASSERT_EQ(apply(mirror, EFFECT_MIRROR, 0), 1);
    const Picture picture = frames(3);
    EffectRender::writeGallery(picture, "effect_three_mirrors");
    for (int i = 0; i < 3; ++i) {
        const Ogre::ColourValue c = meanAround(picture, at((i - 1) * 1.5f, 0));
        EXPECT_GT(c.g, 0.5f) << "mirror " << i << " " << show(c);
    }
}

// A look pasted from a surface that shows a picture of another group (a
// library picture laid on a house's floor) shows that picture on the target
// surface, not OGRE's stand-in for a texture it cannot find.
TEST_F(EffectRenderTest, APastedLookShowsThePictureOfAnotherGroup)
{
    const char* const library = "EffectTestLibrary";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(library))
        groups.createResourceGroup(library, false);
    Ogre::Entity* from = placeObject("from", Ogre::Vector3(-1, 0, 0), 1.0f);
    const std::string picture =
        EffectRender::solidTexture(MediaTest::uniqueName("library_green"), Ogre::ColourValue(0, 1, 0), library);
    from->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTexture(
        Ogre::TextureManager::getSingleton().getByName(picture, library));
    Ogre::Entity* to = placeObject("to", Ogre::Vector3(1, 0, 0), 1.0f);

    ASSERT_EQ(manager->copyEffect(from->getSubEntity(0), to->getSubEntity(0)), 1);
    const Picture after = frames(2);
    EffectRender::writeGallery(after, "effect_paste_across_groups");
    const Ogre::ColourValue source = meanAround(after, at(-1, 0)), target = meanAround(after, at(1, 0));
    EXPECT_GT(source.g, 0.6f) << show(source);
    EXPECT_GT(target.g, 0.6f) << show(target);
    EXPECT_LT(target.r, 0.3f) << show(target);
}

// Reads back the six faces of a cube texture: how many show something.
int facesWithContent(const std::string& texture)
{
    Ogre::TexturePtr cube = Ogre::TextureManager::getSingleton().getByName(texture, Ogre::RGN_DEFAULT);
    if (!cube)
        return -1;
    int faces = 0;
    for (int face = 0; face < 6; ++face) {
        Ogre::HardwarePixelBufferSharedPtr buffer = cube->getBuffer(face, 0);
        std::vector<float> pixels(size_t(buffer->getWidth()) * buffer->getHeight() * 4);
        Ogre::PixelBox box(buffer->getWidth(), buffer->getHeight(), 1, Ogre::PF_FLOAT32_RGBA, pixels.data());
        buffer->blitToMemory(box);
        float brightest = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            brightest = std::max({brightest, pixels[i], pixels[i + 1], pixels[i + 2]});
        faces += brightest > 0.5f ? 1 : 0;
    }
    return faces;
}

// The cube textures that exist now, by name.
std::vector<std::string> cubeTextures()
{
    std::vector<std::string> names;
    auto textures = Ogre::TextureManager::getSingleton().getResourceIterator();
    while (textures.hasMoreElements()) {
        const std::string& name = textures.getNext()->getName();
        if (name.rfind("ZelCubemapTex", 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Two cube maps updated in turn each complete all six faces in six frames.
TEST_F(EffectRenderTest, TwoCubeMapsBothCompleteTheirFaces)
{
    placeSurroundings();
    Ogre::Entity* left = placeObject("left", Ogre::Vector3(-1, 0, 0), 1.0f);
    Ogre::Entity* right = placeObject("right", Ogre::Vector3(1, 0, 0), 1.0f);
    ASSERT_EQ(apply(left, EFFECT_CUBEMAP, 1.0f), 1);
    ASSERT_EQ(apply(right, EFFECT_CUBEMAP, 1.0f), 1);
    const Picture picture = frames(6);
    EffectRender::writeGallery(picture, "effect_two_cubemaps");
    const std::vector<std::string> names = cubeTextures();
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& texture : names)
        EXPECT_EQ(facesWithContent(texture), 6) << texture;
}

// The cube-map camera stands where the object is, also after it moved.
TEST_F(EffectRenderTest, CubeMapCameraFollowsItsObject)
{
    Ogre::Entity* object = placeObject("moving", Ogre::Vector3(0, 0, 0), 1.0f);
    ASSERT_EQ(apply(object, EFFECT_CUBEMAP, 0.5f), 1);
    frames(1);
    Ogre::Camera* cubeCamera = nullptr;
    for (const auto& entry : scene->getCameras())
        if (entry.first.rfind("SingleCameraCubeMap", 0) == 0)
            cubeCamera = entry.second;
    ASSERT_NE(cubeCamera, nullptr);
    EXPECT_TRUE(cubeCamera->getRealPosition().positionEquals(Ogre::Vector3::ZERO));
    object->getParentSceneNode()->setPosition(2, 1, -1);
    frames(1);
    EXPECT_TRUE(cubeCamera->getRealPosition().positionEquals(Ogre::Vector3(2, 1, -1)))
        << cubeCamera->getRealPosition();
}

// A quad of six vertices is refused as a billboard with result 0; nothing
// is thrown and the scene stays as it was.
TEST_F(EffectRenderTest, BillboardOfAMeshThatIsNotAQuadIsRefused)
{
    Ogre::ManualObject builder("hexagon builder");
    builder.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    for (int i = 0; i < 6; ++i) {
        const Ogre::Radian a(Ogre::Math::TWO_PI * i / 6);
        builder.position(Ogre::Math::Cos(a), Ogre::Math::Sin(a), 0);
        builder.normal(0, 0, 1);
    }
    for (int i = 1; i < 5; ++i)
        builder.triangle(0, i, i + 1);
    builder.end();
    builder.convertToMesh("effects_hexagon.mesh");
    Ogre::Entity* hexagon = scene->createEntity("hexagon", "effects_hexagon.mesh");
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(hexagon);
    const Picture before = frames(1);
    int result = -1;
    EXPECT_NO_THROW(result = apply(hexagon, EFFECT_BILLBOARD, 0));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(manager->hasEffect(hexagon->getSubEntity(0)), 0);
    EXPECT_TRUE(hexagon->getSubEntity(0)->isVisible());
    EXPECT_LT(EffectRender::maxDifference(before, frames(1)), 0.02f);
    scene->destroyEntity(hexagon);
    Ogre::MeshManager::getSingleton().remove("effects_hexagon.mesh", Ogre::RGN_DEFAULT);
}

} // namespace

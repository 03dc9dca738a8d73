// The media in use: frames rendered with RenderSystem_GL and read back.

#include "MediaSession.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MediaTest;

namespace {

// A material of one flat lit colour, made for a test.
Ogre::MaterialPtr plainMaterial(const Ogre::ColourValue& colour)
{
    Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().create(
        uniqueName("plain"), Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(true);
    pass->setDiffuse(colour);
    pass->setAmbient(colour);
    return mat;
}

Ogre::Entity* quadFacingCamera(Ogre::SceneManager* scene, const std::string& material, float z, float size)
{
    const std::string mesh = uniqueName("quad");
    Ogre::MeshManager::getSingleton().createPlane(mesh, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME,
                                                  Ogre::Plane(Ogre::Vector3::UNIT_Z, 0), size, size, 1, 1, true,
                                                  1, 1, 1, Ogre::Vector3::UNIT_Y);
    Ogre::Entity* e = scene->createEntity(mesh);
    e->setMaterialName(material);
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, z))->attachObject(e);
    return e;
}

struct Stats {
    double mean = 0, stddev = 0;
};

Stats luminanceStats(const Picture& pic, int y0, int y1)
{
    double s = 0, s2 = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < pic.width; ++x, ++n) {
            double l = pic.luminance(x, y);
            s += l;
            s2 += l * l;
        }
    Stats st;
    st.mean = s / n;
    st.stddev = std::sqrt(std::max(0.0, s2 / n - st.mean * st.mean));
    return st;
}

} // namespace

// The sky dome of every scene shows sky: bluer than it is red, lighter
// towards the horizon, with clouds (not one flat colour).
TEST(MediaRender, SkyDomeShowsGradientSkyWithClouds)
{
    REQUIRE_OGRE();
    OffscreenScene view(160, 120);
    view.scene()->setSkyDome(true, "CloudySky", 5, 5, 4000, true, Ogre::Quaternion::IDENTITY, 16, 16, -1,
                             Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // Looking up a little: the horizon sits low in the picture.
    view.cameraNode()->pitch(Ogre::Degree(25));
    const size_t logStart = session()->log.size();
    Picture pic = view.render(2);
    EXPECT_EQ(session()->log.errorsSince(logStart), "");

    const Stats all = luminanceStats(pic, 0, pic.height);
    EXPECT_GT(all.mean, 0.2) << "sky too dark";
    EXPECT_GT(all.stddev, 0.03) << "sky is one flat colour";
    const int h = pic.height;
    const float topBlue = pic.mean(2, 0, 0, pic.width, h / 4), topRed = pic.mean(0, 0, 0, pic.width, h / 4);
    EXPECT_GT(topBlue, topRed + 0.1f) << "top of the sky is not blue";
    const Stats top = luminanceStats(pic, 0, h / 8);
    const Stats low = luminanceStats(pic, h * 7 / 8, h);
    EXPECT_GT(low.mean, top.mean) << "sky not lighter towards the horizon";

    // Straight up, the picture is all sky and clouds: still not flat.
    view.cameraNode()->pitch(Ogre::Degree(60));
    Picture zenith = view.render();
    EXPECT_GT(luminanceStats(zenith, 0, zenith.height).stddev, 0.03);
}

// Unlit editor materials show their colours whatever the lights: the hue
// panel's cells show their diffuse colour, the glow stand-in is black, the
// gizmo's X axis red.
TEST(MediaRender, UnlitEditorMaterialsShowTheirColour)
{
    REQUIRE_OGRE();
    OffscreenScene view(32, 32);
    view.scene()->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
    Ogre::Light* light = view.scene()->createLight();
    light->setDiffuseColour(1, 1, 1);
    view.scene()->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 2))->attachObject(light);
    view.cameraNode()->setPosition(0, 0, 3);
    Ogre::Entity* quad = quadFacingCamera(view.scene(), "mGlowBlack", 0, 10);

    struct Case { std::string material; Ogre::ColourValue expected; };
    std::vector<Case> cases = {{"mGlowBlack", Ogre::ColourValue::Black}, {"Dfs_Material_Black", Ogre::ColourValue::Black}};
    Ogre::MaterialPtr x = Ogre::MaterialManager::getSingleton().getByName("MAT_GIZMO_X", Ogre::RGN_AUTODETECT);
    ASSERT_TRUE(x);
    cases.push_back({"MAT_GIZMO_X", x->getTechnique(0)->getPass(0)->getDiffuse()});
    Ogre::MeshPtr panel = Ogre::MeshManager::getSingleton().load("huePanel.mesh", Ogre::RGN_AUTODETECT);
    for (unsigned i : {0u, 5u, 20u, 43u, 71u}) {
        const std::string name = panel->getSubMesh(i)->getMaterialName();
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
        ASSERT_TRUE(m) << name;
        cases.push_back({name, m->getTechnique(0)->getPass(0)->getDiffuse()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        quad->setMaterialName(c.material);
        Picture pic = view.render();
        const float* p = pic.at(16, 16);
        EXPECT_NEAR(p[0], c.expected.r, 0.02f);
        EXPECT_NEAR(p[1], c.expected.g, 0.02f);
        EXPECT_NEAR(p[2], c.expected.b, 0.02f);
    }
}

namespace {

// Puts each shadow camera at its light, looking straight down with a 90
// degree field of view over the light's range.
class DownwardShadowCamera : public Ogre::SceneManager::Listener {
public:
    void shadowTextureCasterPreViewProj(Ogre::Light* light, Ogre::Camera* camera, size_t) override
    {
        Ogre::SceneNode* node = camera->getParentSceneNode();
        node->setFixedYawAxis(false);
        node->setPosition(light->getDerivedPosition());
        node->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
        camera->setAspectRatio(1);
        camera->setFOVy(Ogre::Radian(Ogre::Math::HALF_PI));
        camera->setNearClipDistance(0.01f);
        camera->setFarClipDistance(light->getAttenuationRange());
    }
};

} // namespace

// Texture shadows with the caster "shadow_caster": the shadow texture holds,
// for distance d to the light over its range r, d / r / 100 in red and
// (d / r) squared in green.
TEST(MediaRender, ShadowCasterWritesDistanceMoments)
{
    REQUIRE_OGRE();
    OffscreenScene view(64, 64);
    Ogre::SceneManager* scene = view.scene();
    scene->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
    scene->setShadowTextureSelfShadow(false);
    scene->setShadowCasterRenderBackFaces(false);
    scene->setShadowTextureCasterMaterial(
        Ogre::MaterialManager::getSingleton().getByName("shadow_caster", Ogre::RGN_AUTODETECT));
    scene->setShadowTextureSettings(64, 1, Ogre::PF_FLOAT16_RGB);
    DownwardShadowCamera shadowCamera;
    scene->addListener(&shadowCamera);

    const float range = 10.0f, height = 5.0f;
    Ogre::Light* light = scene->createLight();
    light->setType(Ogre::Light::LT_POINT);
    light->setAttenuation(range, 1, 0, 0);
    light->setCastShadows(true);
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, height, 0))->attachObject(light);

    const std::string ground = uniqueName("ground");
    Ogre::MeshManager::getSingleton().createPlane(ground, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME,
                                                  Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 40, 40, 1, 1, true, 1,
                                                  1, 1, Ogre::Vector3::UNIT_Z);
    Ogre::Entity* floor = scene->createEntity(ground);
    floor->setMaterial(plainMaterial(Ogre::ColourValue(0.5f, 0.5f, 0.5f)));
    floor->setCastShadows(true);
    scene->getRootSceneNode()->attachObject(floor);
    view.cameraNode()->setPosition(0, 3, 6);
    view.cameraNode()->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);

    const size_t logStart = session()->log.size();
    ASSERT_NO_THROW(view.render());
    EXPECT_EQ(session()->log.errorsSince(logStart), "");
    scene->removeListener(&shadowCamera);

    const Ogre::TexturePtr& shadow = scene->getShadowTexture(0);
    ASSERT_TRUE(shadow);
    const int size = int(shadow->getWidth());
    std::vector<float> data(size_t(size) * size * 4);
    shadow->getBuffer()->blitToMemory(Ogre::PixelBox(size, size, 1, Ogre::PF_FLOAT32_RGBA, data.data()));
    auto texel = [&](int x, int y) { return &data[(size_t(y) * size + x) * 4]; };

    // Straight below the light the floor is `height` away.
    const float d = height / range;
    const float* centre = texel(size / 2, size / 2);
    EXPECT_NEAR(centre[0], d / 100.0f, d / 100.0f * 0.03f);
    EXPECT_NEAR(centre[1], d * d, d * d * 0.03f);
    // Near a corner of the 90 degree view the floor is farther away.
    const float* corner = texel(2, 2);
    EXPECT_GT(corner[0], centre[0] * 1.4f);
    EXPECT_NEAR(corner[1], (corner[0] * 100) * (corner[0] * 100), corner[1] * 0.03f);
}

// The caster of parallel-split shadows writes window depth: between 0 and 1,
// larger for a farther surface.
TEST(MediaRender, ParallelSplitCasterWritesDepth)
{
    REQUIRE_OGRE();
    OffscreenScene view(32, 32, Ogre::PF_FLOAT32_RGBA);
    view.camera()->setFarClipDistance(100);
    Ogre::Entity* quad = quadFacingCamera(view.scene(), "PSSM/shadow_caster", -5, 40);
    Picture nearPic = view.render();
    quad->getParentSceneNode()->setPosition(0, 0, -50);
    Picture farPic = view.render();
    const float n = nearPic.at(16, 16)[0], f = farPic.at(16, 16)[0];
    EXPECT_GT(n, 0.0f);
    EXPECT_LT(f, 1.0f);
    EXPECT_GT(f, n);
}

// A copy of the per-pixel lighting template lights a surface from the light
// near it, and only the ambient term remains when the light is out of range.
TEST(MediaRender, HighlightTemplateLightsPerPixel)
{
    REQUIRE_OGRE();
    Ogre::MaterialPtr tmpl = Ogre::MaterialManager::getSingleton().getByName("hlight", Ogre::RGN_AUTODETECT);
    ASSERT_TRUE(tmpl);
    Ogre::MaterialPtr mat = tmpl->clone(uniqueName("lit"));
    for (unsigned p = 0; p < 2; ++p) {
        Ogre::Pass* pass = mat->getTechnique(0)->getPass(p);
        pass->getTextureUnitState(0)->setTextureName("zel_download.png");
        pass->setSelfIllumination(0.5f, 0.5f, 0.5f);
    }
    mat->load();

    OffscreenScene view(32, 32);
    view.scene()->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
    Ogre::Light* light = view.scene()->createLight();
    light->setType(Ogre::Light::LT_POINT);
    light->setDiffuseColour(1, 1, 1);
    light->setSpecularColour(0, 0, 0);
    light->setAttenuation(4, 1, 0, 0);
    Ogre::SceneNode* lightNode = view.scene()->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 0.5f));
    lightNode->attachObject(light);
    view.cameraNode()->setPosition(0, 0, 2);
    quadFacingCamera(view.scene(), mat->getName(), 0, 4);

    const size_t logStart = session()->log.size();
    Picture lit = view.render();
    lightNode->setPosition(0, 0, 50); // far beyond its range: attenuation below zero
    Picture unlit = view.render();
    EXPECT_EQ(session()->log.errorsSince(logStart), "");

    // The middle of the download picture is its light face colour.
    const float litL = lit.luminance(16, 8), ambientL = unlit.luminance(16, 8);
    EXPECT_GT(ambientL, 0.05f) << "ambient pass adds nothing";
    EXPECT_LT(ambientL, 0.3f);
    EXPECT_GT(litL, ambientL + 0.3f) << "light pass adds nothing";
}

// Shader glass over a red wall: mostly see-through where it faces the viewer,
// with the reflected room added.
TEST(MediaRender, ShaderGlassIsSeeThroughWithReflection)
{
    REQUIRE_OGRE();
    OffscreenScene view(32, 32);
    view.scene()->setAmbientLight(Ogre::ColourValue::White);
    view.cameraNode()->setPosition(0, 0, 3);
    Ogre::MaterialPtr red = plainMaterial(Ogre::ColourValue(1, 0, 0));
    quadFacingCamera(view.scene(), red->getName(), -1, 20);
    Picture wall = view.render();
    quadFacingCamera(view.scene(), "model_2_glassshader", 0, 4);
    Picture glass = view.render();
    const float* w = wall.at(16, 16);
    const float* g = glass.at(16, 16);
    ASSERT_GT(w[0], 0.9f);
    EXPECT_GT(g[0], 0.7f) << "glass is not see-through";
    EXPECT_GT(g[1] + g[2], 0.1f) << "no reflection on the glass";
    EXPECT_LT(g[1], g[0]);
}

namespace {

// What the 3D view does for the ambient occlusion: objects without a
// technique for the compositor's geometry scheme get the G-buffer technique.
class GBufferScheme : public Ogre::MaterialManager::Listener {
public:
    Ogre::Technique* handleSchemeNotFound(unsigned short, const Ogre::String& schemeName, Ogre::Material*,
                                          unsigned short, const Ogre::Renderable*) override
    {
        if (schemeName != "ZelSSAO/GBuffer")
            return nullptr;
        Ogre::MaterialPtr m =
            Ogre::MaterialManager::getSingleton().getByName("Zel/SSAO/GBuffer", Ogre::RGN_AUTODETECT);
        m->load();
        return m->getTechnique(0);
    }
};

// And the camera values of the pass with the identifier 42.
class SsaoCameraValues : public Ogre::CompositorInstance::Listener {
public:
    explicit SsaoCameraValues(Ogre::Camera* camera) : mCamera(camera) {}
    void notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& mat) override
    {
        if (passId != 42)
            return;
        Ogre::Pass* pass = mat->getBestTechnique()->getPass(0);
        const Ogre::Vector3 farCorner = mCamera->getViewMatrix(true) * mCamera->getWorldSpaceCorners()[4];
        auto vp = pass->getVertexProgramParameters();
        if (vp->_findNamedConstantDefinition("farCorner"))
            vp->setNamedConstant("farCorner", farCorner);
        const Ogre::Matrix4 clipToImage(0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1);
        auto fp = pass->getFragmentProgramParameters();
        if (fp->_findNamedConstantDefinition("ptMat"))
            fp->setNamedConstant("ptMat", clipToImage * mCamera->getProjectionMatrixWithRSDepth());
        if (fp->_findNamedConstantDefinition("far"))
            fp->setNamedConstant("far", mCamera->getFarClipDistance());
    }

private:
    Ogre::Camera* mCamera;
};

// A box standing on a floor, seen from the front and above.
struct BoxOnFloor {
    explicit BoxOnFloor(OffscreenScene& view)
    {
        Ogre::SceneManager* scene = view.scene();
        scene->setAmbientLight(Ogre::ColourValue(0.8f, 0.8f, 0.8f));
        Ogre::MaterialPtr grey = plainMaterial(Ogre::ColourValue(0.8f, 0.8f, 0.8f));
        const std::string ground = uniqueName("floor");
        Ogre::MeshManager::getSingleton().createPlane(
            ground, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0),
            20, 20, 1, 1, true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
        Ogre::Entity* floor = scene->createEntity(ground);
        floor->setMaterial(grey);
        scene->getRootSceneNode()->attachObject(floor);
        Ogre::Entity* box = scene->createEntity(Ogre::SceneManager::PT_CUBE); // 100 units wide
        box->setMaterial(grey);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0.5f, 0));
        node->setScale(0.01f, 0.01f, 0.01f);
        node->attachObject(box);
        view.camera()->setFarClipDistance(100);
        view.cameraNode()->setPosition(0, 2.0f, 3.5f);
        view.cameraNode()->lookAt(Ogre::Vector3(0, 0.3f, 0), Ogre::Node::TS_WORLD);
    }
};

} // namespace

// The "ssao" compositor with its geometry scheme served: the floor darkens
// where it meets the box, open floor keeps its brightness.
TEST(MediaRender, AmbientOcclusionDarkensCreases)
{
    REQUIRE_OGRE();
    OffscreenScene view(256, 192);
    BoxOnFloor setup(view);
    Picture plain = view.render();

    GBufferScheme scheme;
    Ogre::MaterialManager::getSingleton().addListener(&scheme);
    SsaoCameraValues values(view.camera());
    Ogre::CompositorInstance* ssao = Ogre::CompositorManager::getSingleton().addCompositor(view.viewport(), "ssao");
    ASSERT_NE(ssao, nullptr);
    ssao->addListener(&values);
    ssao->setEnabled(true);
    const size_t logStart = session()->log.size();
    Picture occluded = view.render();
    ssao->removeListener(&values);
    Ogre::MaterialManager::getSingleton().removeListener(&scheme);
    EXPECT_EQ(session()->log.errorsSince(logStart), "");

    // Floor just in front of the box's front face darkens.
    auto around = [](const Picture& p, const Ogre::Vector2& at) {
        return p.mean(1, int(at.x) - 3, int(at.y) - 2, int(at.x) + 4, int(at.y) + 3);
    };
    const Ogre::Vector2 crease = view.project(Ogre::Vector3(0, 0.0f, 0.56f));
    const float creasePlain = around(plain, crease), creaseAo = around(occluded, crease);
    ASSERT_GT(creasePlain, 0.3f);
    EXPECT_LT(creaseAo, creasePlain * 0.85f) << "no occlusion where floor meets box";

    // Open surfaces keep their brightness: the floor away from the box and
    // the middle of the box's top.
    std::vector<Ogre::Vector3> openPoints = {Ogre::Vector3(0, 1.0f, 0)};
    for (float x = -3.0f; x <= 3.0f; x += 0.25f)
        for (float z = -1.5f; z <= 2.5f; z += 0.25f)
            if (std::fabs(x) > 1.4f || std::fabs(z) > 1.4f)
                openPoints.emplace_back(x, 0.0f, z);
    int checked = 0, darkened = 0;
    Ogre::Vector3 firstDarkened;
    for (const Ogre::Vector3& p : openPoints) {
        const Ogre::Vector2 at = view.project(p);
        if (at.x < 4 || at.y < 4 || at.x > view.target()->getWidth() - 5 || at.y > view.target()->getHeight() - 5)
            continue;
        ++checked;
        if (around(occluded, at) < around(plain, at) * 0.93f && darkened++ == 0)
            firstDarkened = p;
    }
    EXPECT_GT(checked, 50);
    EXPECT_EQ(darkened, 0) << "open surface darkened, first at " << firstDarkened;
}

// Without the geometry scheme served the compositor leaves the scene as it is.
TEST(MediaRender, AmbientOcclusionWithoutGeometrySchemeChangesNothing)
{
    REQUIRE_OGRE();
    OffscreenScene view(128, 96);
    BoxOnFloor setup(view);
    Picture plain = view.render();
    Ogre::CompositorInstance* ssao = Ogre::CompositorManager::getSingleton().addCompositor(view.viewport(), "ssao");
    ASSERT_NE(ssao, nullptr);
    ssao->setEnabled(true);
    Picture composed = view.render();
    double diff = 0;
    for (size_t i = 0; i < plain.rgba.size(); i += 4)
        diff = std::max(diff, double(std::fabs(plain.rgba[i + 1] - composed.rgba[i + 1])));
    EXPECT_LT(diff, 0.02);
}

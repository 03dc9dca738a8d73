// What a frame of the 3D view renders beside the scene itself. The glow
// compositor does its render-to-texture work only while something glows, and
// the picture does not depend on it: with nothing glowing the view looks as
// with the full glow work. Shadow textures are rendered only for lights that
// cast shadows.
#include "ViewFixture.h"

#include <IZelEffectManager.h>

#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreControllerManager.h>
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLight.h>
#include <OgreRenderTexture.h>
#include <OgreRenderTargetListener.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <OgreSubEntity.h>

#include <algorithm>
#include <cstdlib>

using zeltest::DemoView;

namespace {

Ogre::CompositorInstance* glowOf(Ogre::Viewport* viewport)
{
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    if (!compositors.hasCompositorChain(viewport))
        return nullptr;
    Ogre::CompositorChain* chain = compositors.getCompositorChain(viewport);
    const size_t position = chain->getCompositorPosition("Glow");
    return position == Ogre::CompositorChain::NPOS ? nullptr : chain->getCompositorInstances()[position];
}

// The glow's render-to-texture passes (scene copy, glow map, blur) run.
bool doesGlowWork(Ogre::CompositorInstance* glow)
{
    return !glow->getTechnique()->getTargetPasses().empty();
}

int pixelsApart(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.pixel(x, y) != b.pixel(x, y);
    return apart;
}

// Pixels of two pictures of one size whose colour differs by more than two
// steps (of 255) in some channel; -1 when the sizes differ.
int pixelsMoved(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int moved = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            moved += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q))}) > 2;
        }
    return moved;
}

} // namespace

TEST_F(DemoView, NothingGlowingGivesTheSamePictureWithoutTheGlowWork)
{
    struct Row {
        const char* scene;
        bool demoHouse;
    };
    // The sky's clouds drift with time: stop the clock for the comparison.
    Ogre::ControllerManager& controllers = Ogre::ControllerManager::getSingleton();
    controllers.setTimeFactor(0);
    for (const Row& row : {Row{"empty scene", false}, Row{"demo house", true}}) {
        if (row.demoHouse)
            openDemoHouse();
        Ogre::CompositorInstance* glow = glowOf(engine->getViewPort());
        ASSERT_NE(glow, nullptr) << row.scene;
        // Switched on as the library's init leaves it, with no glow work.
        EXPECT_TRUE(glow->getEnabled()) << row.scene;
        EXPECT_FALSE(doesGlowWork(glow)) << row.scene;
        const QImage idle = grab();

        // The same frame through the full glow chain: scene to texture,
        // black glow map, blur, composition.
        Ogre::CompositionTechnique* light = glow->getTechnique();
        glow->setTechnique(glow->getCompositor()->getTechnique(0));
        ASSERT_TRUE(doesGlowWork(glow)) << row.scene;
        const QImage full = grab();
        glow->setTechnique(light);

        // The full chain renders the scene into a texture (upside down, as GL
        // render textures are) and reads it back: a channel can move by a
        // step where the sky's clouds change fast, and a few edge pixels of
        // touching faces can fall the other way. Anything the chain added
        // or lost would move far more.
        const int moved = pixelsMoved(idle, full);
        EXPECT_GE(moved, 0) << row.scene;
        EXPECT_LE(moved, idle.width() * idle.height() / 1000) << row.scene;
        saveToGallery(idle, std::string("glow_idle_") + (row.demoHouse ? "demo_house" : "empty_scene"));
    }
    controllers.setTimeFactor(1);
}

TEST_F(DemoView, GlowWorkComesAndGoesWithTheGlowingSurfaces)
{
    openDemoHouse();
    IZelEffectManager* effects = engine->getEffectsManager();
    ASSERT_NE(effects, nullptr);
    Ogre::SubEntity* sub = engine->getOgreSceneManager()->getEntity("house_house")->getSubEntity(0);
    Ogre::CompositorInstance* glow = glowOf(engine->getViewPort());
    ASSERT_NE(glow, nullptr);
    const QImage plain = grab();

    EffectRequest request;
    request.kind = EFFECT_GLOW;
    request.subEntity = sub;
    ASSERT_EQ(effects->applyEffect(&request), 1);
    EXPECT_TRUE(doesGlowWork(glow));
    EXPECT_GT(pixelsApart(plain, grab()), 0) << "the glow shows";

    // The caller's switch stays the caller's while glows come and go.
    effects->setGlowEnabled(false);
    EXPECT_EQ(effects->removeCompositorEffect(sub, EFFECT_GLOW), 1);
    EXPECT_FALSE(doesGlowWork(glow));
    ASSERT_EQ(effects->applyEffect(&request), 1);
    EXPECT_FALSE(glow->getEnabled());
    EXPECT_EQ(pixelsApart(plain, grab()), 0) << "switched off, the glow does not show";
    effects->setGlowEnabled(true);
    EXPECT_TRUE(glow->getEnabled());
    EXPECT_TRUE(doesGlowWork(glow));

    // A new scene forgets the glows and with them the work.
    engine->createScene(std::string());
    glow = glowOf(engine->getViewPort());
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->getEnabled());
    EXPECT_FALSE(doesGlowWork(glow));
}

TEST_F(DemoView, IdleFramesRenderShadowTexturesOnlyForCastingLights)
{
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    // Counts the renders of every shadow texture the scene has.
    struct Renders : Ogre::RenderTargetListener {
        void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { ++count; }
        int count = 0;
    } renders;
    std::vector<Ogre::RenderTarget*> targets;
    // Shadow textures can be made anew by the frames after a change:
    // listen after the change has been rendered, stop before the next.
    auto stop = [&] {
        for (Ogre::RenderTarget* target : targets)
            target->removeListener(&renders);
        targets.clear();
    };
    auto listen = [&] {
        for (size_t i = 0; i < scene->getShadowTextureConfigList().size(); ++i) {
            targets.push_back(scene->getShadowTexture(i)->getBuffer()->getRenderTarget());
            targets.back()->addListener(&renders);
        }
        renders.count = 0;
    };
    // Without a light that casts, no frame makes a shadow texture at all.
    auto textureCount = [] {
        int n = 0;
        for (auto it = Ogre::TextureManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext())
            ++n;
        return n;
    };
    const int texturesBefore = textureCount();
    grab(3);
    EXPECT_EQ(textureCount(), texturesBefore);
    listen();
    ASSERT_FALSE(targets.empty());
    grab(3);
    EXPECT_EQ(renders.count, 0) << "the empty scene's light casts no shadow";
    stop();

    // A registered point light that casts: its shadow texture is rendered.
    Ogre::Light* lamp = scene->createLight("idle_frame_lamp");
    lamp->setType(Ogre::Light::LT_POINT);
    lamp->setAttenuation(50, 1, 0, 0);
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 2, -3))->attachObject(lamp);
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0.5f, -3))
        ->attachObject(scene->createEntity("idle_frame_box", Ogre::SceneManager::PT_CUBE));
    ASSERT_EQ(engine->getEffectsManager()->addShadowLight(lamp), 1);
    grab(1);
    listen();
    grab(3);
    EXPECT_GT(renders.count, 0);

    // Switched off, it stops casting and the renders stop.
    lamp->setCastShadows(false);
    grab(1);
    renders.count = 0;
    grab(3);
    EXPECT_EQ(renders.count, 0);
    stop();
}

// Recorded surface effects reach the surfaces through the real effects
// library (libZelEffect.so), as when a scene file is opened.
#include "../effects/EffectLibraryLoader.h"
#include "SceneBuildFixture.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreRenderTexture.h>
#include <OgreTextureManager.h>

namespace scenebuild {
namespace {

// The scene read with the real effects library bound to it, drawing into a
// small target of its own; the library is let go before the scene.
class SceneBuildLibrary : public SceneBuild {
protected:
    void SetUp() override
    {
        SceneBuild::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NE(library.ptr, nullptr);
        target = Ogre::TextureManager::getSingleton().createManual("scenebuild_library_target", Ogre::RGN_DEFAULT,
                                                                   Ogre::TEX_TYPE_2D, 64, 64, 0, Ogre::PF_BYTE_RGBA,
                                                                   Ogre::TU_RENDERTARGET);
        ASSERT_TRUE(library->init(sm, target->getBuffer()->getRenderTarget()->addViewport(mainCamera)));
        access.setEffectMgr(library.ptr);
    }
    void TearDown() override
    {
        if (library.ptr)
            library->clearAllEffects();
        access.setEffectMgr(&fx);
        library.reset();
        if (target) {
            target->getBuffer()->getRenderTarget()->removeAllViewports();
            Ogre::TextureManager::getSingleton().remove(target);
        }
        SceneBuild::TearDown();
    }

    EffectTest::LibraryManager library;
    Ogre::TexturePtr target;
};

TEST_F(SceneBuildLibrary, RecordedExclusiveEffectsAreOnTheSurfacesAfterReading)
{

    // The record's type is the bit number of the effect.
    struct Case {
        int type;
        int kind;
    };
    const Case cases[] = {{1, EFFECT_CUBEMAP},   {2, EFFECT_GLASS},      {3, EFFECT_MIRROR},
                          {4, EFFECT_SPHERICAL_MAP}, {7, EFFECT_TRANSPARENT}, {8, EFFECT_REFLECTION}};
    std::vector<Ogre::Entity*> entities;
    for (const Case& c : cases) {
        const std::string name = "thing" + std::to_string(c.type) + "_2";
        entities.push_back(product(name));
        addObject(name);
        ZelCore::ZelEntityEffect* record = addEffect(name, 0);
        record->type = c.type;
        record->blend = 0.5f;
    }
    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    for (size_t i = 0; i < entities.size(); ++i) {
        Ogre::SubEntity* sub = entities[i]->getSubEntity(0);
        EXPECT_EQ(library->getEffectFlags(sub) & cases[i].kind, cases[i].kind) << cases[i].type;
        // The surface shows more than its own texture now.
        const Ogre::Pass* pass = sub->getMaterial()->getTechnique(0)->getPass(0);
        const bool changed = pass->getNumTextureUnitStates() != 1 ||
                             pass->getTextureUnitState(0)->getTextureName() != entities[i]->getName() + "_0.png" ||
                             pass->getSourceBlendFactor() != Ogre::SBF_ONE;
        EXPECT_TRUE(changed) << cases[i].type;
    }
}

// A recorded colour texture on a surface whose material lives in its
// package's own resource group (as every product's and house's does) shows
// the colour, not OGRE's stand-in for a texture its group cannot find.
TEST_F(SceneBuildLibrary, ARecordedColourTextureShowsOnAPackagesMaterial)
{
    const char* const package = "SceneBuildPackage";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(package))
        groups.createResourceGroup(package, false);
    Ogre::Entity* legs = product("legs_2");
    Ogre::MaterialPtr plain = Ogre::MaterialManager::getSingleton().create("legs_plain", package);
    legs->getSubEntity(0)->setMaterial(plain);
    addObject("legs_2");
    ZelCore::ZelEntityEffect* record = addEffect("legs_2", 0);
    record->material = "legs_plain";
    record->coltex = 1;
    record->diffuse = Ogre::ColourValue(0.2f, 0.4f, 0.6f, 1.0f);
    ASSERT_TRUE(access.createEffect(sm, access.records().effects));
    plain->load();

    Ogre::Pass* pass = pass0(legs->getSubEntity(0));
    ASSERT_GT(pass->getNumTextureUnitStates(), 0u);
    const Ogre::TexturePtr& shown = pass->getTextureUnitState(0)->_getTexturePtr();
    const Ogre::TexturePtr made = Ogre::TextureManager::getSingleton().getByName("col_51_102_153", Ogre::RGN_DEFAULT);
    ASSERT_TRUE(made) << "the library made no colour texture";
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown.get(), made.get()) << "the surface shows " << shown->getName() << " of group " << shown->getGroup();
    // The colour texture's pixels are the recorded colour.
    std::vector<unsigned char> pixels(static_cast<size_t>(made->getWidth()) * made->getHeight() * 4);
    Ogre::PixelBox box(made->getWidth(), made->getHeight(), 1, Ogre::PF_BYTE_RGBA, pixels.data());
    made->getBuffer()->blitToMemory(box);
    EXPECT_NEAR(pixels[0], 51, 1);
    EXPECT_NEAR(pixels[1], 102, 1);
    EXPECT_NEAR(pixels[2], 153, 1);
    Ogre::MaterialManager::getSingleton().remove(plain);
}

} // namespace
} // namespace scenebuild

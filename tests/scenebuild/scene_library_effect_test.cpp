// Recorded surface effects reach the surfaces through the real effects
// library (libZelEffect.so), as when a scene file is opened.
#include "../effects/EffectLibraryLoader.h"
#include "SceneBuildFixture.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreTextureManager.h>

namespace scenebuild {
namespace {

TEST_F(SceneBuild, RecordedExclusiveEffectsAreOnTheSurfacesAfterReading)
{
    EffectTest::LibraryManager library;
    ASSERT_NE(library.ptr, nullptr);
    Ogre::TexturePtr target = Ogre::TextureManager::getSingleton().createManual(
        "scenebuild_library_target", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 64, 64, 0, Ogre::PF_BYTE_RGBA,
        Ogre::TU_RENDERTARGET);
    Ogre::RenderTarget* rt = target->getBuffer()->getRenderTarget();
    ASSERT_TRUE(library->init(sm, rt->addViewport(mainCamera)));
    access.setEffectMgr(library.ptr);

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
    ASSERT_TRUE(access.createEffect(sm, access.sceneInfo.effects));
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

    library->clearAllEffects();
    access.setEffectMgr(&fx);
    library.reset();
    rt->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(target);
}

} // namespace
} // namespace scenebuild

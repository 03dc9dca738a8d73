// Second glass: the surface's material swapped for the shader glass
// "model_2_glassshader", the former look kept in a backup copy.
#pragma once

#include "ZelEffects.h"

namespace ZelCore {

class ZelEffectGlassX2 : public ZelEffects {
public:
    ZelEffectGlassX2(ZelEffectsManager* owner, Ogre::SceneManager* scene, float value)
        : ZelEffects(owner, scene)
    {
        blend = value;
    }
    ~ZelEffectGlassX2() override;

    int create() override;
    int release() override;
    int getKind() override { return EFFECT_GLASS_X2; }
    std::string getSavedMaterialName() override { return m_savedMaterialName; }
    int getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) override;
    int setTextureName(Ogre::SubEntity*, std::string) override { return 1; }
    // The shader's "blend" becomes value + 1.
    int setBlend(float value) override;

private:
    Ogre::MaterialPtr m_backup;
    std::string m_savedMaterialName;
};

} // namespace ZelCore

// Dark light: the surface drawn additive and self-lit through the shared
// material "ZelEffectDarkLightMaterial" and the dark-light programs, keeping
// its own picture; the former look kept in a backup copy.
#pragma once

#include "ZelEffects.h"

namespace ZelCore {

class ZelEffectDarkLight : public ZelEffects {
public:
    using ZelEffects::ZelEffects;
    ~ZelEffectDarkLight() override;

    int create() override;
    int release() override;
    int getKind() override { return EFFECT_DARK_LIGHT; }
    std::string getSavedMaterialName() override { return m_savedMaterialName; }
    int setTextureName(Ogre::SubEntity*, std::string) override { return 1; }

    // The shared source material, made when the resources do not define it.
    static Ogre::MaterialPtr sourceMaterial();

private:
    Ogre::MaterialPtr m_backup;
    std::string m_savedMaterialName;
};

} // namespace ZelCore

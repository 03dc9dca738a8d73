// Planar reflection: the surface keeps its own material and gets the mirrored
// scene blended over its texture.
#pragma once

#include "ZelEffects.h"
#include "ZelPlanarTarget.h"

namespace ZelCore {

class ZelEffectReflection : public ZelEffects {
public:
    using ZelEffects::ZelEffects;
    ~ZelEffectReflection() override;

    int create() override;
    int release() override;
    // Renders every frame while in view and near; once more (black) when the
    // viewer moves 10 units or more away, then idles until it comes near.
    int update(void* frameEvent) override;
    int getKind() override { return EFFECT_REFLECTION; }
    int getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) override;
    int setBlend(float value) override;

    int farRendered() const { return m_farRendered; }

private:
    // The name of the highlight's backup of this surface's material.
    std::string highlightBackupName() const;
    void setUpUnit(Ogre::Pass* pass, const std::string& unitName);

    PlanarTarget m_target;
    int m_farRendered = 0;
    bool m_secondPass = false; // pass 1 got a unit too
};

} // namespace ZelCore

// Transparency: the surface drawn see-through with a fixed alpha (the blend
// value), unlit and without depth writes.
#pragma once

#include "ZelEffects.h"

#include <OgreBlendMode.h>
#include <OgreCommon.h>

#include <vector>

namespace ZelCore {

class ZelEffectTransparent : public ZelEffects {
public:
    ZelEffectTransparent(ZelEffectsManager* owner, Ogre::SceneManager* scene, float value)
        : ZelEffects(owner, scene)
    {
        blend = value;
    }
    ~ZelEffectTransparent() override;

    int create() override;
    // Gives the pass back the blending, lighting, depth writing and alpha
    // operations it had before create.
    int release() override;
    int getKind() override { return EFFECT_TRANSPARENT; }
    int getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) override;
    int setBlend(float value) override;

private:
    struct Former {
        Ogre::SceneBlendFactor source = Ogre::SBF_ONE, dest = Ogre::SBF_ZERO;
        bool lighting = true, depthWrite = true;
        std::vector<Ogre::LayerBlendModeEx> alpha; // per texture unit
    };
    Ogre::Pass* pass() const;
    void applyAlpha(float value);

    bool m_created = false;
    Former m_former;
};

} // namespace ZelCore

// Sphere map: a fixed environment picture added to the surface's colour,
// "spherical_steel.jpg" (variant 1) or "spherical_ceramics.jpg" (variant 0).
#pragma once

#include "ZelEffects.h"

namespace ZelCore {

class ZelEffectSphericalmap : public ZelEffects {
public:
    ZelEffectSphericalmap(ZelEffectsManager* owner, Ogre::SceneManager* scene, int variant)
        : ZelEffects(owner, scene), m_variant(variant)
    {
    }
    ~ZelEffectSphericalmap() override;

    int create() override;
    // Takes the sphere-map unit off every part of the object that has one
    // above its own texture.
    int release() override;
    int getKind() override { return m_variant == 1 ? EFFECT_SPHERICAL_MAP : EFFECT_CERAMICS; }
    int getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) override;

    // True when the last unit of pass 0 of technique 0 shows a sphere map.
    static bool hasSphereUnit(Ogre::Material* material);

private:
    int m_variant;
    bool m_created = false;
};

} // namespace ZelCore

// Glass and mirror: the scene mirrored in the surface's plane, rendered into
// a texture by a reflection camera and mapped onto the surface projectively.
// The glass is drawn see-through with the blend value as alpha, the mirror
// opaque.
#pragma once

#include "ZelEffectPacing.h"
#include "ZelEffects.h"
#include "ZelPlanarTarget.h"

namespace ZelCore {

class ZelEffectGlass : public ZelEffects {
public:
    using ZelEffects::ZelEffects;
    ~ZelEffectGlass() override;

    int create() override { return setUp(true); }
    int release() override;
    // Renders the reflection on every third call of this effect, when the
    // surface is in view and the viewer within 10 units of it.
    int update(void* frameEvent) override;
    int getKind() override { return EFFECT_GLASS; }
    std::string getSavedMaterialName() override { return m_savedMaterialName; }
    int getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) override;
    int setTextureName(Ogre::SubEntity*, std::string) override { return 1; }
    int setBlend(float value) override;

    // Number of reflection renders so far (for the view's statistics).
    int renderCount() const { return m_renders; }

protected:
    int setUp(bool transparent);

    PlanarTarget m_target;
    Ogre::MaterialPtr m_renderMaterial;
    std::string m_savedMaterialName;
    Ogre::MaterialPtr m_backup;
    PlanarPacer m_pacer;
    int m_renders = 0;
};

class ZelEffectMirror : public ZelEffectGlass {
public:
    using ZelEffectGlass::ZelEffectGlass;
    ~ZelEffectMirror() override;

    int create() override { return setUp(false); }
    int getKind() override { return EFFECT_MIRROR; }
    int getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) override
    {
        return ZelEffects::getAttrib(sub, out);
    }
    int setBlend(float value) override { return ZelEffects::setBlend(value); }
};

} // namespace ZelCore

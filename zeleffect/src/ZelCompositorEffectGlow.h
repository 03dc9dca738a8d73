// The glow: a surface that shines with a soft halo through the viewport's
// "Glow" compositor. The effect gives the surface's material a technique for
// the scheme "Scheme/Glow"; the compositor renders the scene in that scheme,
// where the glow material listener draws every other surface black.
#pragma once

#include "ZelEffects.h"

#include <OgreMaterialManager.h>

namespace ZelCore {

class ZelCompositorEffectGlow : public ZelCompositorEffects {
public:
    using ZelCompositorEffects::ZelCompositorEffects;
    ~ZelCompositorEffectGlow() override;

    int create() override;
    // Removes the glow technique; 0 (nothing changed) when the material has
    // only one technique.
    int release() override;
    int getKind() override { return EFFECT_GLOW; }
    int isPresent() override;
    int ensure() override;
};

// Draws every surface without a glow technique black while the compositor
// renders the scheme "Scheme/Glow".
class CompositorMaterialListener : public Ogre::MaterialManager::Listener {
public:
    CompositorMaterialListener();
    Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                          Ogre::Material* originalMaterial, unsigned short lodIndex,
                                          const Ogre::Renderable* rend) override;

    Ogre::MaterialPtr black; // "mGlowBlack"
};

// Name of the glow scheme.
extern const char* const kGlowScheme;

} // namespace ZelCore

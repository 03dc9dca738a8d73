// The manager's construction of exclusive effects by kind.
#include "ZelEffectBillboard.h"
#include "ZelEffectCubemap.h"
#include "ZelEffectDarkLight.h"
#include "ZelEffectGlass.h"
#include "ZelEffectGlassX2.h"
#include "ZelEffectReflection.h"
#include "ZelEffectSphericalmap.h"
#include "ZelEffectTransparent.h"
#include "ZelEffectsManager.h"

namespace ZelCore {

// Only constructs the effect: the caller receives a new object, and its create must still be
// called to change the scene. An unknown kind gives null. param matters to the spherical,
// transparent and second glass kinds; the others ignore it.
ZelEffects* ZelEffectsManager::newExclusiveEffect(int kind, float param)
{
    switch (kind) {
    case EFFECT_CUBEMAP: return new ZelEffectCubemap(this, m_sceneManager);
    case EFFECT_GLASS: return new ZelEffectGlass(this, m_sceneManager);
    case EFFECT_MIRROR: return new ZelEffectMirror(this, m_sceneManager);
    // Both kinds share one class. param is an integer choice passed as a float, and the cast cuts
    // off the fraction, so 2.9 becomes 2.
    case EFFECT_SPHERICAL_MAP:
    case EFFECT_CERAMICS: return new ZelEffectSphericalmap(this, m_sceneManager, static_cast<int>(param));
    case EFFECT_TRANSPARENT: return new ZelEffectTransparent(this, m_sceneManager, param);
    case EFFECT_REFLECTION: return new ZelEffectReflection(this, m_sceneManager);
    case EFFECT_BILLBOARD: return new ZelEffectBillboard(this, m_sceneManager);
    case EFFECT_BILLBOARD_Y: return new ZelEffectBillboard_Y(this, m_sceneManager);
    case EFFECT_GLASS_X2: return new ZelEffectGlassX2(this, m_sceneManager, param);
    case EFFECT_DARK_LIGHT: return new ZelEffectDarkLight(this, m_sceneManager);
    default: return nullptr;
    }
}

// Measures are made here and have no case in the switch above.
ZelEffectMeasure* ZelEffectsManager::newMeasure()
{
    return new ZelEffectMeasure(this, m_sceneManager);
}

} // namespace ZelCore

/*
 * Puts surface effects on OGRE materials, takes them off again and copies them between surfaces,
 * with registries keyed by raw material pointer, so surfaces sharing a material share its effects.
 * A surface is layered: its restored material, then one exclusive effect, then the highlight, then
 * the glow. Code that changes a lower layer first takes off or remembers the upper ones and puts
 * them back afterwards. applyEffect dispatches a request to the creators, and these register what
 * they build. init must bind a scene manager and a viewport first, and each change of the glow
 * registry is followed by syncGlowWork.
 */
#include "ZelEffectsManager.h"

#include "ZelCompositorEffectGlow.h"
#include "ZelDfsManager.h"
#include "ZelGpuEffectManager.h"

#include <OgreCamera.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include <algorithm>
#include <array>

namespace ZelCore {

namespace {

// Entry i names the effect bit 1 << i; the empty entries take no part in
// getEffectNameIndex.
const std::array<const char*, 64> kEffectNames = {
    "no_effect", "cubemap",     "glass",      "mirror",    "spherical_map", "ceramics",
    "crystal",   "transparent", "reflection", "billboard", "billboard_y",   "no_collision",
};

// Requests of a kind below this change the material under a glow, so applyEffect lifts the glow
// off before them and puts it back after.
constexpr int kFirstCompositorKind = EFFECT_GLOW;

// Empties a registry first, then deletes its objects: an effect's destructor
// restores its material and may call back into the manager.
template <typename Registry>
void deleteAll(Registry& registry)
{
    // With the entries moved to a local map, a destructor that looks itself up finds nothing, and
    // a change it makes to the registry cannot disturb the loop.
    Registry taken;
    taken.swap(registry);
    for (auto& entry : taken)
        delete entry.second;
}

} // namespace

ZelEffectsManager::ZelEffectsManager() = default;

// The program library goes before the effects, so an effect destructor run by clearAllEffects gets
// null from getProgramLibrary. The listeners are members of this object, hence OGRE has to let go
// of them before it is gone.
ZelEffectsManager::~ZelEffectsManager()
{
    m_programs.reset();
    m_dfs.reset();
    clearAllEffects();
    // Null when no init has succeeded; there is no listener to take back then.
    if (m_sceneManager) {
        m_sceneManager->removeListener(&m_shadowListener);
        m_sceneManager->removeListener(&m_lightPasses);
    }
    // The material manager must not call a listener that is gone.
    if (m_glowListener)
        if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
            materials->removeListener(m_glowListener.get());
    shutdownRTShaderSystem();
}

// ---- Scene binding and lifecycle ------------------------------------------------

bool ZelEffectsManager::init(Ogre::SceneManager* sceneManager, Ogre::Viewport* viewport)
{
    // Refused before anything is stored, so an earlier binding stays in force after a failed call.
    if (!sceneManager || !viewport)
        return false;
    m_sceneManager = sceneManager;
    m_viewport = viewport;
    // Once per scene manager, however often the scene is bound.
    sceneManager->removeListener(&m_lightPasses);
    sceneManager->addListener(&m_lightPasses);

    // The program library also makes the "Glow" compositor and its materials.
    if (!m_programs)
        m_programs = std::make_unique<ZelGpuEffectManager>(this, sceneManager);

    // Shadow textures are set up anew for every scene.
    m_sceneManager->setShadowTextureCount(0);
    // OGRE rebuilds its shadow texture setup when the count changes. Setting 1 over an existing 1
    // would change nothing, which is why the count passes through 0.
    m_sceneManager->setShadowTextureCount(1);

    if (!m_dfs) {
        m_dfs = std::make_unique<ZelDfsManager>(sceneManager, this, viewport);
        m_dfs->setup();
    }

    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    // getCompositorChain creates the chain when the viewport has none. The position test then
    // keeps a repeated init on the same viewport from adding a second "Glow".
    Ogre::CompositorChain* chain = compositors.getCompositorChain(viewport);
    if (chain->getCompositorPosition("Glow") == Ogre::CompositorChain::NPOS)
        compositors.addCompositor(viewport, "Glow");
    // The technique first, so that switching on makes only what it needs.
    syncGlowWork();
    compositors.setCompositorEnabled(viewport, "Glow", true);

    // One listener serves the manager's whole life; a second registration would make OGRE call it
    // twice for each missing scheme.
    if (!m_glowListener) {
        m_glowListener = std::make_unique<CompositorMaterialListener>();
        Ogre::MaterialManager::getSingleton().addListener(m_glowListener.get());
    }
    return true;
}

// The object must come from new, and the caller's pointer is dead after this call.
void ZelEffectsManager::release()
{
    delete this;
}

// Effects are really undone here, since their destructors restore the materials. Highlights are
// just forgotten: their backups are dropped and the former looks are not put back, which suits a
// scene that is going away.
void ZelEffectsManager::clearAllEffects()
{
    deleteAll(m_effects);

    // Swapped out for the same reason as in deleteAll, which does not fit here because each entry
    // holds a list of effects.
    std::map<Ogre::Material*, std::vector<ZelCompositorEffects*>> compositors;
    compositors.swap(m_compositorEffects);
    for (auto& entry : compositors)
        for (ZelCompositorEffects* effect : entry.second)
            delete effect;

    removeAllMeasures();
    forgetShadowLights();
    releaseBackupMaterials();
    // The raw keys of this map are kept alive by m_highlightHeld, so the map is emptied before the
    // references are let go.
    m_highlightModes.clear();
    m_highlightHeld.clear();
    releaseColourTextures();
    // The glow registry is empty by now, so this selects the idle technique.
    syncGlowWork();
}

// A name that the texture manager no longer knows is passed over, and at shutdown, when there is
// no texture manager, just the list of names is emptied.
void ZelEffectsManager::releaseColourTextures()
{
    // Off the manager's lists only: a material of the old scene that still
    // shows one keeps it until that material goes too.
    if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr())
        for (const std::string& name : m_colourTextures)
            if (Ogre::TexturePtr texture = textures->getByName(name, Ogre::RGN_DEFAULT))
                textures->remove(texture);
    m_colourTextures.clear();
}

// This and the other reserved functions do nothing. They hold their places in the interface's slot
// order, so callers built against it still reach the right functions after them.
void ZelEffectsManager::reservedA()
{
}

int ZelEffectsManager::reservedB()
{
    return 0;
}

void ZelEffectsManager::reservedC(int)
{
}

void ZelEffectsManager::reservedD(int)
{
}

// Without a bound viewport or a "Glow" in its chain the wish is dropped, not remembered. A later
// init switches the compositor on in any case.
void ZelEffectsManager::setGlowEnabled(bool enabled)
{
    Ogre::CompositorChain* chain = nullptr;
    const size_t position = findGlow(chain);
    if (position != Ogre::CompositorChain::NPOS)
        chain->setCompositorEnabled(position, enabled);
}

// Asks for an existing chain first, because getCompositorChain would create one as a side effect.
// The chain can come back non-null together with NPOS, so callers test the position.
size_t ZelEffectsManager::findGlow(Ogre::CompositorChain*& chain) const
{
    chain = nullptr;
    Ogre::CompositorManager* compositors = Ogre::CompositorManager::getSingletonPtr();
    if (!m_viewport || !compositors || !compositors->hasCompositorChain(m_viewport))
        return Ogre::CompositorChain::NPOS;
    chain = compositors->getCompositorChain(m_viewport);
    return chain->getCompositorPosition("Glow");
}

// Looks at nothing but whether the registry is empty, so it has to run after an entry was added or
// erased, not before.
void ZelEffectsManager::syncGlowWork()
{
    Ogre::CompositorChain* chain = nullptr;
    const size_t position = findGlow(chain);
    if (position == Ogre::CompositorChain::NPOS)
        return;
    // Only the technique follows the glows; whether the compositor is on
    // stays as init and setGlowEnabled left it. A compositor without the
    // idle technique keeps doing the full glow work.
    chain->getCompositorInstances()[position]->setScheme(
        m_compositorEffects.empty() ? ZelGpuEffectManager::GLOW_IDLE_SCHEME : Ogre::BLANKSTRING);
}

// ---- Names ----------------------------------------------------------------------

int ZelEffectsManager::nameContains(std::string part, std::string text)
{
    // The comparison is case-sensitive, and an empty part is found in any text, giving 1.
    return text.find(part) != std::string::npos ? 1 : 0;
}

// The first table entry found anywhere in the text wins, not the longest or the leftmost one.
// "crystal_glass" gives 2, because "glass" stands at index 2 and is tried before "crystal" at 6. A
// text with no known name gives 1.
int ZelEffectsManager::getEffectNameIndex(std::string text)
{
    for (size_t i = 0; i < kEffectNames.size(); ++i) {
        const char* name = kEffectNames[i];
        // The table has 64 places and 12 names; the remaining 52 are null, and searching for a
        // null string is undefined. An empty name would match any text.
        if (name && *name && text.find(name) != std::string::npos)
            return static_cast<int>(i);
    }
    return 1;
}

// ---- Effects ----------------------------------------------------------------------

void ZelEffectsManager::lightPassListener::preUpdateSceneGraph(Ogre::SceneManager* source, Ogre::Camera*)
{
    ZelLightMasks::assignMasks(source);
    m_owner.syncAmbientPasses();
}

// The loops stand on the registry entries while the effects run, so an update must not remove its
// own effect or label. Compositor effects get no update here.
int ZelEffectsManager::updateEffects(void* frameEvent)
{
    for (auto& entry : m_effects)
        entry.second->update(frameEvent);
    for (auto& entry : m_measures)
        entry.second->update(frameEvent);
    return 1;
}

int ZelEffectsManager::hasEffect(Ogre::SubEntity* sub)
{
    return m_effects.count(materialOf(sub)) ? 1 : 0;
}

int ZelEffectsManager::hasHighlight(Ogre::SubEntity* sub)
{
    return m_highlightModes.count(materialOf(sub)) ? 1 : 0;
}

// Turns the stored value back into a mode: 0 is reported as 1, and 1 as 2. Without a highlight
// *mode is left as the caller set it, and a null mode just asks whether there is one.
int ZelEffectsManager::getHighlightMode(Ogre::SubEntity* sub, int* mode)
{
    auto it = m_highlightModes.find(materialOf(sub));
    if (it == m_highlightModes.end())
        return 0;
    if (mode)
        *mode = it->second + 1;
    return 1;
}

int ZelEffectsManager::hasCompositorEffects(Ogre::SubEntity* sub)
{
    return m_compositorEffects.count(materialOf(sub)) ? 1 : 0;
}

// The entry is gone before the first delete, so a destructor that asks finds no compositor
// effects. syncGlowWork is left to the callers, who may put the glow back at once; syncing here
// would switch the technique back and forth.
int ZelEffectsManager::takeCompositorEffectsOff(Ogre::Material* mat)
{
    auto it = m_compositorEffects.find(mat);
    if (it == m_compositorEffects.end())
        return 0;
    std::vector<ZelCompositorEffects*> list;
    list.swap(it->second);
    m_compositorEffects.erase(it);
    int bits = 0;
    for (ZelCompositorEffects* effect : list) {
        bits |= effect->getKind();
        delete effect;
    }
    return bits;
}

int ZelEffectsManager::reapplyCompositorEffects(Ogre::SubEntity* sub, int bits)
{
    return (bits & EFFECT_GLOW) ? createGlow(sub) : 0;
}

int ZelEffectsManager::applyEffect(EffectRequest* request)
{
    if (!request || !request->subEntity)
        return 0;
    Ogre::SubEntity* sub = request->subEntity;
    Ogre::Material* mat = materialOf(sub);

    // A glow request skips this step, since createGlow itself deals with a glow that is already
    // there.
    const bool hadCompositors = request->kind < kFirstCompositorKind && m_compositorEffects.count(mat);
    const int compositorBits = hadCompositors ? takeCompositorEffectsOff(mat) : 0;

    int result = 0;
    // The request's value has two readings: a blend for cubemap, glass and reflection, and the
    // constructor parameter for transparent and the second glass. The other kinds ignore it.
    switch (request->kind) {
    case EFFECT_CUBEMAP: result = createCubemap(sub, request->camera, request->value); break;
    case EFFECT_GLASS: result = createGlass(sub, request->camera, request->value); break;
    case EFFECT_MIRROR: result = createMirror(sub, request->camera); break;
    case EFFECT_SPHERICAL_MAP: result = createSphericalMap(sub, 1); break;
    case EFFECT_CERAMICS: result = createSphericalMap(sub, 0); break;
    case EFFECT_TRANSPARENT: result = createTransparent(sub, request->value); break;
    case EFFECT_REFLECTION: result = createReflection(sub, request->camera, request->value); break;
    case EFFECT_BILLBOARD: result = createBillboard(sub); break;
    case EFFECT_BILLBOARD_Y: result = createBillboardY(sub); break;
    case EFFECT_NO_HIGHLIGHT: result = setHighlight(sub, 0); break;
    case EFFECT_HIGHLIGHT_1: result = setHighlight(sub, 1); break;
    case EFFECT_HIGHLIGHT_2: result = setHighlight(sub, 2); break;
    case EFFECT_GLASS_X2: result = createGlassX2(sub, request->value); break;
    case EFFECT_DARK_LIGHT: result = createDarkLight(sub); break;
    case EFFECT_GLOW: result = createGlow(sub); break;
    default: result = 0; break; // no effect behind this kind
    }

    if (hadCompositors)
        result = reapplyCompositorEffects(sub, compositorBits);
    syncGlowWork();
    return result;
}

ZelCompositorEffects* ZelEffectsManager::newCompositorEffect(int kind)
{
    if (kind == EFFECT_GLOW)
        return new ZelCompositorEffectGlow(this, m_sceneManager);
    return nullptr;
}

// The highlight has to go first. removeEffect puts a highlight it finds back on the restored
// material, so in the other order the surface would be highlighted again.
bool ZelEffectsManager::clearWayForEffect(Ogre::SubEntity* sub)
{
    if (hasHighlight(sub) && !removeHighlight(sub))
        return false;
    if (hasEffect(sub) && !removeEffect(sub))
        return false;
    return true;
}

// The way must be clear already: registering overwrites the pointer under the material without
// deleting the old effect. With Keep, an effect whose create failed still counts for hasEffect and
// is deleted by a later removeEffect. The material is looked up after create, so the entry is
// filed under the one the surface carries then.
int ZelEffectsManager::createAndRegister(Ogre::SubEntity* sub, ZelEffects* effect,
                                         FailedCreate onFailure)
{
    effect->subEntity = sub;
    const int result = effect->create();
    if (!result && onFailure == FailedCreate::Delete) {
        delete effect;
        return 0;
    }
    m_effects[materialOf(sub)] = effect;
    return result;
}

int ZelEffectsManager::createBillboardKind(Ogre::SubEntity* sub, int kind)
{
    // Billboards do not clear the way: an occupied material refuses them.
    if (hasHighlight(sub) || hasEffect(sub))
        return 0;
    ZelEffects* effect = newExclusiveEffect(kind, 0.0f);
    return effect ? (createAndRegister(sub, effect, FailedCreate::Delete) ? 1 : 0) : 0;
}

int ZelEffectsManager::createBillboard(Ogre::SubEntity* sub)
{
    return createBillboardKind(sub, EFFECT_BILLBOARD);
}

int ZelEffectsManager::createBillboardY(Ogre::SubEntity* sub)
{
    return createBillboardKind(sub, EFFECT_BILLBOARD_Y);
}

// What was cleared is not put back when this or the following create fails.
ZelEffects* ZelEffectsManager::newClearedEffect(Ogre::SubEntity* sub, int kind, float param)
{
    return clearWayForEffect(sub) ? newExclusiveEffect(kind, param) : nullptr;
}

void ZelEffectsManager::setViewCamera(ZelEffects* effect, Ogre::Camera* camera)
{
    effect->camera = camera;
    effect->useCameraNode = 0;
}

int ZelEffectsManager::createCubemap(Ogre::SubEntity* sub, Ogre::Camera* camera, float blend)
{
    ZelEffects* effect = newClearedEffect(sub, EFFECT_CUBEMAP, 0.0f);
    if (!effect)
        return 0;
    setViewCamera(effect, camera);
    // Scene node, camera and blend are set before createAndRegister, because that call already
    // runs create.
    effect->sceneNode = sub->getParent()->getParentSceneNode();
    effect->blend = blend;
    return createAndRegister(sub, effect, FailedCreate::Delete) ? 1 : 0;
}

// Returns create's own result. A 0 here does not mean that the surface is free, as the failed
// effect stays registered.
int ZelEffectsManager::createGlass(Ogre::SubEntity* sub, Ogre::Camera* camera, float blend)
{
    ZelEffects* effect = newClearedEffect(sub, EFFECT_GLASS, 0.0f);
    if (!effect)
        return 0;
    setViewCamera(effect, camera);
    effect->blend = blend;
    return createAndRegister(sub, effect, FailedCreate::Keep);
}

int ZelEffectsManager::createMirror(Ogre::SubEntity* sub, Ogre::Camera* camera)
{
    ZelEffects* effect = newClearedEffect(sub, EFFECT_MIRROR, 0.0f);
    if (!effect)
        return 0;
    setViewCamera(effect, camera);
    return createAndRegister(sub, effect, FailedCreate::Keep);
}

// Any variant but 1 chooses the ceramics kind, while the number itself is passed on to the effect
// as its parameter.
int ZelEffectsManager::createSphericalMap(Ogre::SubEntity* sub, int variant)
{
    const int kind = variant == 1 ? EFFECT_SPHERICAL_MAP : EFFECT_CERAMICS;
    ZelEffects* effect = newClearedEffect(sub, kind, static_cast<float>(variant));
    return effect && createAndRegister(sub, effect, FailedCreate::Delete) ? 1 : 0;
}

int ZelEffectsManager::createGlassX2(Ogre::SubEntity* sub, float value)
{
    ZelEffects* effect = newClearedEffect(sub, EFFECT_GLASS_X2, value);
    return effect ? createAndRegister(sub, effect, FailedCreate::Keep) : 0;
}

// Registering first means that code called from create already sees this effect through hasEffect.
int ZelEffectsManager::createTransparent(Ogre::SubEntity* sub, float value)
{
    ZelEffects* effect = newClearedEffect(sub, EFFECT_TRANSPARENT, value);
    if (!effect)
        return 0;
    // The transparency is registered before its create runs and stays
    // registered whatever create reports.
    effect->subEntity = sub;
    m_effects[materialOf(sub)] = effect;
    return effect->create();
}

int ZelEffectsManager::createDarkLight(Ogre::SubEntity* sub)
{
    ZelEffects* effect = newClearedEffect(sub, EFFECT_DARK_LIGHT, 0.0f);
    return effect && createAndRegister(sub, effect, FailedCreate::Delete) ? 1 : 0;
}

int ZelEffectsManager::createReflection(Ogre::SubEntity* sub, Ogre::Camera* camera, float blend)
{
    // A reflection keeps the highlight: it is rebuilt with the reflection.
    int mode = 0;
    // The mode is read before anything changes. With a stored 1, for example, it becomes 2, and
    // setHighlight(sub, 2) below rebuilds the same highlight over the new reflection.
    const bool highlighted = getHighlightMode(sub, &mode) != 0;
    // The earlier exclusive effect goes, also on a highlighted material (where
    // it can only be an earlier reflection), so no material ever has two.
    if (hasEffect(sub) && !removeEffect(sub))
        return 0;
    ZelEffects* effect = newExclusiveEffect(EFFECT_REFLECTION, 0.0f);
    if (!effect)
        return 0;
    setViewCamera(effect, camera);
    effect->blend = blend;
    if (!createAndRegister(sub, effect, FailedCreate::Delete))
        return 0;
    if (highlighted)
        setHighlight(sub, mode);
    // Given again after setHighlight, so that the blend reaches the look the surface ends up with.
    effect->setBlend(blend);
    return 1;
}

// A material takes one glow at most; a repeated request reports 1 and builds nothing.
int ZelEffectsManager::createGlow(Ogre::SubEntity* sub)
{
    Ogre::Material* mat = materialOf(sub);
    if (!mat)
        return 0;
    auto it = m_compositorEffects.find(mat);
    if (it != m_compositorEffects.end()) {
        for (ZelCompositorEffects* effect : it->second)
            if (effect->getKind() == EFFECT_GLOW)
                return 1;
    }
    ZelCompositorEffects* glow = newCompositorEffect(EFFECT_GLOW);
    int result = 0;
    if (glow) {
        glow->subEntity = sub;
        result = glow->create();
    }
    // Covers both a missing effect class and a failed create. In the first case glow is null and
    // the delete does nothing.
    if (!result) {
        zelLog(mat->getName() + " create glow effect failed.");
        delete glow;
        return 0;
    }
    m_compositorEffects[mat].push_back(glow);
    syncGlowWork();
    return result;
}

// Works from the top layer down and then back up. For a reflection with highlight mode 1 and a
// glow, it deletes the glow, notes mode 1, deletes the reflection, whose destructor restores the
// material, and then builds highlight and glow anew on the restored material.
int ZelEffectsManager::removeEffect(Ogre::SubEntity* sub)
{
    Ogre::Material* mat = materialOf(sub);
    auto it = m_effects.find(mat);
    if (it == m_effects.end())
        return 0;
    const int compositorBits = takeCompositorEffectsOff(mat);
    int mode = 0;
    const bool highlighted = getHighlightMode(sub, &mode) != 0;

    ZelEffects* effect = it->second;
    // Erased before the delete, so that calls from the destructor no longer find an effect that is
    // being destroyed.
    m_effects.erase(it);
    delete effect;

    if (highlighted)
        setHighlight(sub, mode);
    if (compositorBits)
        reapplyCompositorEffects(sub, compositorBits);
    syncGlowWork();
    return 1;
}

int ZelEffectsManager::removeHighlight(Ogre::SubEntity* sub)
{
    return setHighlight(sub, 0);
}

// Returns 1 when the material had compositor effects, whether or not one of this kind was among
// them.
int ZelEffectsManager::removeCompositorEffect(Ogre::SubEntity* sub, int kind)
{
    auto it = m_compositorEffects.find(materialOf(sub));
    if (it == m_compositorEffects.end())
        return 0;
    std::vector<ZelCompositorEffects*>& list = it->second;
    auto found = std::find_if(list.begin(), list.end(),
                              [kind](ZelCompositorEffects* e) { return e->getKind() == kind; });
    if (found != list.end()) {
        ZelCompositorEffects* effect = *found;
        // An empty list may not stay in the map: hasCompositorEffects and syncGlowWork go by the
        // presence of entries and would still see a glow. Erasing the map entry also ends the life
        // of list, so the effect pointer is taken out beforehand.
        list.erase(found);
        if (list.empty())
            m_compositorEffects.erase(it);
        delete effect;
        syncGlowWork();
    }
    return 1;
}

// With the glow gone first, removeEffect has none to rebuild. It does put a highlight back on the
// restored material, which is why the highlight is taken off last.
int ZelEffectsManager::removeAllFromSubEntity(Ogre::SubEntity* sub)
{
    removeCompositorEffect(sub, EFFECT_GLOW);
    if (hasEffect(sub))
        removeEffect(sub);
    if (hasHighlight(sub))
        removeHighlight(sub);
    return 1;
}

// When sub-entities share a material, the first one clears it and the others find nothing left to
// do.
int ZelEffectsManager::removeAllEffects(Ogre::Entity* entity)
{
    if (!entity)
        return 1;
    for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
        removeAllFromSubEntity(entity->getSubEntity(i));
    return 1;
}

// Changes the effects registered now; view-dependent ones created later start again from
// setViewCamera, with useCameraNode at 0.
int ZelEffectsManager::setEffectCamera(Ogre::Camera* camera, int useNode)
{
    for (auto& entry : m_effects) {
        entry.second->camera = camera;
        entry.second->useCameraNode = useNode;
    }
    return 1;
}

// Has a highlight part and an effect part, each with its own bit for "none". A bare surface gives
// EFFECT_NO_HIGHLIGHT | EFFECT_NO_EFFECT; a transparent one with stored highlight value 1 gives
// EFFECT_HIGHLIGHT_2 | EFFECT_TRANSPARENT. applyEachEffect takes the result as its input and skips
// the "none" bits.
int ZelEffectsManager::getEffectFlags(Ogre::SubEntity* sub)
{
    Ogre::Material* mat = materialOf(sub);
    int flags = EFFECT_NO_HIGHLIGHT;
    auto highlight = m_highlightModes.find(mat);
    if (highlight != m_highlightModes.end()) {
        if (highlight->second == 0)
            flags = EFFECT_HIGHLIGHT_1;
        else if (highlight->second == 1)
            flags = EFFECT_HIGHLIGHT_2;
        else
            flags = 0;
    }
    auto effect = m_effects.find(mat);
    flags |= effect != m_effects.end() ? effect->second->getKind() : EFFECT_NO_EFFECT;
    auto compositors = m_compositorEffects.find(mat);
    if (compositors != m_compositorEffects.end())
        for (ZelCompositorEffects* e : compositors->second)
            flags |= e->getKind();
    return flags;
}

int ZelEffectsManager::applyEachEffect(Ogre::SubEntity* sub, int flags)
{
    int result = 1;
    // Glow is the highest bit tried, so it comes after the effects it lies over. A failed request
    // does not stop the loop.
    for (int bit = 1; bit <= EFFECT_GLOW; bit <<= 1) {
        if (!(flags & bit) || bit == EFFECT_NO_EFFECT || bit == EFFECT_NO_HIGHLIGHT)
            continue;
        EffectRequest request;
        request.kind = bit;
        request.subEntity = sub;
        request.camera = m_viewport ? m_viewport->getCamera() : nullptr;
        request.value = 0.0f;
        result = applyEffect(&request);
    }
    return result;
}

int ZelEffectsManager::copyEffect(Ogre::SubEntity* from, Ogre::SubEntity* to)
{
    if (!from || !to)
        return 0;
    Ogre::Material* source = materialOf(from);
    Ogre::Material* target = materialOf(to);
    // The copy strips the target's techniques, which on a shared material would destroy the source
    // as well.
    if (source == target) {
        setLastError(ErrorSameMaterial);
        return 0;
    }
    // Read before the removal below, which wipes the registries this comes from. The clone is made
    // after it, so it holds the plain material without effects.
    const int formerFlags = getEffectFlags(to);
    removeAllFromSubEntity(to);

    // The target's look as it stands, kept aside: a copy that fails puts it
    // back, with the effects it had, instead of leaving a half-built material
    // (which other surfaces may share).
    static int copyNumber = 0;
    // OGRE refuses a second material of the same name in a group; the running number keeps the
    // clones apart.
    Ogre::MaterialPtr former = target->clone(target->getName() + "_copy_" + std::to_string(++copyNumber));

    int result = 0;
    // An OGRE exception leads to the same restoring path as a failed effect. Exceptions of other
    // types pass through and skip it.
    try {
        // The target keeps one technique with one pass showing the source's texture.
        std::string textureName;
        // Without a pass or a texture unit in the source, the name stays empty and the colours
        // below are not taken from a pass.
        Ogre::Pass* sourcePass = firstPass(source);
        if (sourcePass && sourcePass->getNumTextureUnitStates() > 0)
            textureName = sourcePass->getTextureUnitState(0)->getTextureName();
        target->removeAllTechniques();
        putTexture(target->createTechnique()->createPass()->createTextureUnitState(), textureName);

        result = applyEachEffect(to, getEffectFlags(from));

        EffectAttribInfo attribs;
        attribs.colourTexture = 0;
        getEffectAttrib(from, &attribs);
        // The colours of the source's first pass replace whatever getEffectAttrib put in those
        // fields.
        if (sourcePass) {
            attribs.hasAmbient = attribs.hasSelfIllumination = attribs.hasDiffuse = 1;
            attribs.hasSpecular = attribs.hasShininess = 1;
            attribs.ambient = sourcePass->getAmbient();
            attribs.selfIllumination = sourcePass->getSelfIllumination();
            attribs.diffuse = sourcePass->getDiffuse();
            attribs.specular = sourcePass->getSpecular();
            attribs.shininess = sourcePass->getShininess();
        }
        // A source without effects makes no requests, so the result is 1 and the colours are still
        // copied.
        if (result)
            setEffectAttrib(to, &attribs);
    } catch (const Ogre::Exception& e) {
        zelLog(target->getName() + " copy failed: " + e.getDescription());
        result = 0;
    }

    if (!result) {
        // Effects that did get built are taken off before the old details are written back;
        // otherwise their later removal would act on the restored material.
        removeAllFromSubEntity(to);
        Ogre::MaterialPtr restored = to->getMaterial();
        former->copyDetailsTo(restored);
        if (target->isLoaded())
            target->reload();
        applyEachEffect(to, formerFlags);
    }
    // Done on both paths, or each copy would leave one more material in the manager.
    Ogre::MaterialManager::getSingleton().remove(former);
    return result;
}

// ---- Dimension labels ---------------------------------------------------------------

int ZelEffectsManager::createMeasure(Ogre::SubEntity* sub, int showDistance, int showSize)
{
    if (!sub)
        return 0;
    Ogre::Entity* entity = sub->getParent();
    if (measureOf(sub))
        return 1;
    ZelEffectMeasure* measure = newMeasure();
    if (!measure)
        return 0;
    measure->subEntity = sub;
    measure->sceneNode = entity->getParentSceneNode();
    measure->setShowDistance(showDistance);
    measure->setShowSize(showSize);
    if (!measure->create()) {
        delete measure;
        return 0;
    }
    m_measures[entity] = measure;
    return 1;
}

ZelEffectMeasure* ZelEffectsManager::measureOf(Ogre::SubEntity* sub) const
{
    if (!sub)
        return nullptr;
    auto it = m_measures.find(sub->getParent());
    return it == m_measures.end() ? nullptr : it->second;
}

// Flag B is the size label and flag A the distance label. Both setters return 0 when the entity
// has no labels.
int ZelEffectsManager::setMeasureFlagB(Ogre::SubEntity* sub, int show)
{
    ZelEffectMeasure* measure = measureOf(sub);
    if (measure)
        measure->setShowSize(show);
    return measure ? 1 : 0;
}

int ZelEffectsManager::setMeasureFlagA(Ogre::SubEntity* sub, int show)
{
    ZelEffectMeasure* measure = measureOf(sub);
    if (measure)
        measure->setShowDistance(show);
    return measure ? 1 : 0;
}

void ZelEffectsManager::removeMeasure(Ogre::SubEntity* sub)
{
    if (ZelEffectMeasure* measure = measureOf(sub)) {
        m_measures.erase(sub->getParent());
        delete measure;
    }
}

void ZelEffectsManager::removeAllMeasures()
{
    deleteAll(m_measures);
}

// ---- Own helpers ------------------------------------------------------------------------

int ZelEffectsManager::hasSingleTextureUnit(Ogre::SubEntity* sub)
{
    Ogre::Material* mat = materialOf(sub);
    Ogre::Pass* pass = firstPass(mat);
    if (pass && pass->getNumTextureUnitStates() == 1)
        return 1;
    zelLog((mat ? mat->getName() : std::string()) + "has error number of texture unites");
    return 0;
}

void ZelEffectsManager::releaseBackupMaterials()
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    for (auto& entry : m_backupNames) {
        if (!materials)
            break;
        Ogre::MaterialPtr backup = materials->getByName(entry.second, Ogre::RGN_AUTODETECT);
        if (backup) {
            // Unloaded explicitly, because remove just takes the material off the manager's lists
            // and a pointer held elsewhere would keep its resources loaded.
            backup->unload();
            materials->remove(backup);
        }
    }
    m_backupNames.clear();
}

int ZelEffectsManager::getLastError()
{
    return m_lastError;
}

void ZelEffectsManager::setLastError(int code)
{
    m_lastError = code;
}

} // namespace ZelCore

/*
 * Adds a fixed environment picture on top of a surface's colour through one extra texture unit at
 * the end of its first pass. create appends that unit, and release finds it again by its place and
 * texture name, searching the whole entity and not just this surface. m_created links the two, so
 * release touches materials only once after a successful create.
 */
#include "ZelEffectSphericalmap.h"

#include "ZelEffectsManager.h"

#include <OgreEntity.h>
#include <OgreSubEntity.h>

namespace ZelCore {

ZelEffectSphericalmap::~ZelEffectSphericalmap()
{
    ZelEffectSphericalmap::release();
}

// Compares the first nine characters, so both the steel and the ceramics picture match. A missing
// pass or one without units gives false.
bool ZelEffectSphericalmap::hasSphereUnit(Ogre::Material* material)
{
    Ogre::Pass* pass = firstPass(material);
    const size_t count = pass ? pass->getNumTextureUnitStates() : 0;
    return count && pass->getTextureUnitState(count - 1)->getTextureName().compare(0, 9, "spherical") == 0;
}

int ZelEffectSphericalmap::create()
{
    if (!subEntity || manager->getHighlightMode(subEntity, nullptr))
        return 0;
    Ogre::Pass* pass = firstPass(subEntity->getMaterial().get());
    if (!pass)
        return 0;
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    putTexture(unit, m_variant == 1 ? "spherical_steel.jpg" : "spherical_ceramics.jpg");
    unit->setColourOperationEx(Ogre::LBX_ADD, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT, Ogre::ColourValue::White,
                               Ogre::ColourValue::White, 0);
    // When the units do not fit in one pass, the extra pass is added as well (one, one), which
    // keeps the result equal to LBX_ADD.
    unit->setColourOpMultipassFallback(Ogre::SBF_ONE, Ogre::SBF_ONE);
    unit->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_CURVED);
    m_created = true;
    return 1;
}

int ZelEffectSphericalmap::release()
{
    if (!m_created)
        return 1;
    // Cleared first, so the destructor's call after an explicit release does nothing.
    m_created = false;
    zelLog("begin release SphericalMap");
    Ogre::Entity* entity = subEntity->getParent();
    Ogre::Material* own = subEntity->getMaterial().get();
    for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
        Ogre::Material* material = entity->getSubEntity(i)->getMaterial().get();
        Ogre::Pass* pass = firstPass(material);
        // The surface's own unit goes also when it is the pass's only one, so
        // the surface gets its former look back.
        if (pass && (material == own || pass->getNumTextureUnitStates() > 1) && hasSphereUnit(material))
            pass->removeTextureUnitState(pass->getNumTextureUnitStates() - 1);
    }
    zelLog("end release SphericalMap");
    return 1;
}

int ZelEffectSphericalmap::getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    const int result = ZelEffects::getAttrib(sub, out);
    Ogre::Pass* pass = firstPass(materialOf(sub));
    // Texture attributes are read only if the pass has a unit besides a possible sphere map; with
    // a single unit the base result stands alone.
    if (result && out && pass && pass->getNumTextureUnitStates() > 1)
        manager->readTextureAttribs(sub, out);
    return result;
}

} // namespace ZelCore

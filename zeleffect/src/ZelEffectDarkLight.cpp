/*
 * Swaps a surface's material for an additive, self-lit one while keeping its own picture. create
 * remembers the material name, lets replaceLook exchange the look, applies the shader programs and
 * copies the former first texture across; release hands the backup to restoreLook.
 */
#include "ZelEffectDarkLight.h"

#include "ZelEffectSupport.h"
#include "ZelGpuEffectManager.h"

#include <OgreMaterialManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

namespace ZelCore {

namespace {
const char kSourceName[] = "ZelEffectDarkLightMaterial";
}

ZelEffectDarkLight::~ZelEffectDarkLight()
{
    ZelEffectDarkLight::release();
}

// A material of this name defined by the resources wins; otherwise it is built once here and found
// by name on later calls.
Ogre::MaterialPtr ZelEffectDarkLight::sourceMaterial()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr source = materials.getByName(kSourceName, Ogre::RGN_AUTODETECT);
    if (source)
        return source;
    source = materials.create(kSourceName, Ogre::RGN_DEFAULT);
    Ogre::Technique* technique = source->getNumTechniques() ? source->getTechnique(0) : source->createTechnique();
    Ogre::Pass* pass = technique->getNumPasses() ? technique->getPass(0) : technique->createPass();
    // Additive blending brightens what lies behind the surface, and without depth writes the
    // surface does not block things drawn after it.
    pass->setSceneBlending(Ogre::SBT_ADD);
    pass->setDepthWriteEnabled(false);
    pass->setSelfIllumination(126 / 255.0f, 126 / 255.0f, 126 / 255.0f);
    if (pass->getNumTextureUnitStates() == 0)
        pass->createTextureUnitState();
    putTexture(pass->getTextureUnitState(0), "darklight.jpg");
    return source;
}

int ZelEffectDarkLight::create()
{
    if (!subEntity)
        return 0;
    // Read before the swap, since afterwards the sub-entity reports the new material.
    m_savedMaterialName = subEntity->getMaterialName();
    Ogre::MaterialPtr source = sourceMaterial();
    m_backup = replaceLook(subEntity, source, m_savedMaterialName + "_dark_light");
    Ogre::MaterialPtr surface = subEntity->getMaterial();

    Ogre::Pass* pass = firstPass(surface.get());
    // The look has already been swapped at this point; m_backup is kept, so release can still undo
    // it.
    if (!pass) {
        zelLog("error while create dark light effects");
        return 0;
    }
    ZelGpuEffectManager::applyDarkLightPrograms(pass);
    // The source material brings a placeholder picture, so the surface's own texture is taken from
    // unit 0 of the backup.
    Ogre::Pass* former = firstPass(m_backup.get());
    if (former && former->getNumTextureUnitStates() > 0 && pass->getNumTextureUnitStates() > 0)
        putTexture(pass->getTextureUnitState(0), former->getTextureUnitState(0)->getTextureName());
    else
        zelLog("error while create dark light effects and modify texture");
    surface->compile();
    surface->load();
    return 1;
}

int ZelEffectDarkLight::release()
{
    if (!m_backup)
        return 1; // create changed nothing
    restoreLook(subEntity, m_backup);
    zelLog(m_savedMaterialName + " release dark light");
    return 1;
}

} // namespace ZelCore

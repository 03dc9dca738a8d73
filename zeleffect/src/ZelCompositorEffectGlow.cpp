/*
 * Marks a material as glowing by adding one technique under the glow scheme, and takes that
 * technique off again. Presence is read from the material each time rather than from a flag, so
 * creating twice adds nothing. The listener covers the other side: when OGRE finds no technique
 * for the glow scheme, it hands back a shared black one.
 */
#include "ZelCompositorEffectGlow.h"

#include <OgreEntity.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

namespace ZelCore {

const char* const kGlowScheme = "Scheme/Glow";

namespace {

Ogre::Technique* glowTechnique(Ogre::Material* mat)
{
    if (!mat)
        return nullptr;
    for (unsigned short i = 0; i < mat->getNumTechniques(); ++i)
        if (mat->getTechnique(i)->getSchemeName() == kGlowScheme)
            return mat->getTechnique(i);
    return nullptr;
}

} // namespace

ZelCompositorEffectGlow::~ZelCompositorEffectGlow()
{
    // Release goes through the sub-entity, so one that is set must still exist when the effect is
    // destroyed.
    release();
}

int ZelCompositorEffectGlow::isPresent()
{
    Ogre::Material* mat = materialOf(subEntity);
    // Two techniques are the minimum because release refuses to remove a material's last one.
    return mat && mat->getNumTechniques() >= 2 && glowTechnique(mat) ? 1 : 0;
}

int ZelCompositorEffectGlow::ensure()
{
    return isPresent() ? 1 : create();
}

int ZelCompositorEffectGlow::create()
{
    if (isPresent())
        return 1;
    Ogre::Material* mat = materialOf(subEntity);
    if (!mat)
        return 0;
    Ogre::Technique* technique = mat->createTechnique();
    technique->setSchemeName(kGlowScheme);
    Ogre::Pass* pass = technique->getNumPasses() ? technique->getPass(0) : technique->createPass();
    pass->setAmbient(0.1f, 0.1f, 0.1f);
    pass->setDiffuse(0.1f, 0.1f, 0.1f, 0.1f);
    pass->setSpecular(0.1f, 0.1f, 0.1f, 0.1f);
    pass->setSelfIllumination(0.1f, 0.1f, 0.1f);
    // OGRE picks techniques from its compiled list, so the new one counts only after this.
    mat->compile();
    return 1;
}

int ZelCompositorEffectGlow::release()
{
    Ogre::Material* mat = materialOf(subEntity);
    if (!mat || mat->getNumTechniques() <= 1)
        return 0;
    for (unsigned short i = 0; i < mat->getNumTechniques(); ++i) {
        if (mat->getTechnique(i)->getSchemeName() == kGlowScheme) {
            mat->removeTechnique(i);
            // Removal shifts the later indices, so the loop stops here.
            break;
        }
    }
    // This acts on the parent entity, and so on its other sub-entities too.
    subEntity->getParent()->setRenderQueueGroup(50);
    mat->compile();
    return 1;
}

CompositorMaterialListener::CompositorMaterialListener()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // Creating a name that exists would throw, so a second listener reuses the first one's
    // material.
    black = materials.getByName("mGlowBlack", Ogre::RGN_AUTODETECT);
    if (black)
        return;
    black = materials.create("mGlowBlack", Ogre::RGN_INTERNAL);
    Ogre::Pass* pass = black->getTechnique(0)->getPass(0);
    pass->setDiffuse(0, 0, 0, 0);
    pass->setSpecular(0, 0, 0, 0);
    pass->setAmbient(0, 0, 0);
    pass->setSelfIllumination(0, 0, 0);
}

Ogre::Technique* CompositorMaterialListener::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName,
                                                                  Ogre::Material*, unsigned short,
                                                                  const Ogre::Renderable*)
{
    if (schemeName != kGlowScheme || !black)
        return nullptr;
    // OGRE renders with the returned technique directly, so its material must be loaded first.
    black->load();
    return black->getTechnique(0);
}

} // namespace ZelCore

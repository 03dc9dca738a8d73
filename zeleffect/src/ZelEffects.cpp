#include "ZelEffects.h"

#include "ZelEffectsManager.h"

#include <OgreLogManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace ZelCore {

void zelLog(const std::string& text)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(text, Ogre::LML_NORMAL);
}

Ogre::Material* materialOf(Ogre::SubEntity* sub)
{
    return sub ? sub->getMaterial().get() : nullptr;
}

Ogre::Pass* firstPass(Ogre::Material* material)
{
    if (!material || material->getNumTechniques() == 0)
        return nullptr;
    Ogre::Technique* technique = material->getTechnique(0);
    return technique->getNumPasses() ? technique->getPass(0) : nullptr;
}

ZelEffects::ZelEffects(ZelEffectsManager* owner, Ogre::SceneManager* scene)
    : manager(owner), sceneManager(scene)
{
}

ZelEffects::~ZelEffects() = default;

int ZelEffects::update(void*)
{
    return 1;
}

std::string ZelEffects::getSavedMaterialName()
{
    return std::string();
}

int ZelEffects::getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    subEntity = sub;
    Ogre::Material* mat = materialOf(sub);
    if (!mat) {
        if (manager)
            manager->setLastError(ZelEffectsManager::ErrorNoMaterial);
        return 0;
    }
    if (Ogre::Pass* pass = firstPass(mat); pass && out) {
        out->hasSelfIllumination = 1;
        out->selfIllumination = pass->getSelfIllumination();
    }
    return 1;
}

int ZelEffects::setTextureName(Ogre::SubEntity* sub, std::string name)
{
    Ogre::Pass* pass = firstPass(materialOf(sub));
    if (pass && pass->getNumTextureUnitStates() > 0)
        pass->getTextureUnitState(0)->setTextureName(name, Ogre::TEX_TYPE_2D);
    return 1;
}

int ZelEffects::setBlend(float value)
{
    blend = value;
    return 1;
}

} // namespace ZelCore

/*
 * Serves the G-buffer scheme of materials: it registers a listener for the scheme, copies
 * attribute values into the matching techniques and removes such a technique on request. The
 * manager owns the listener while OGRE's material manager holds only a raw pointer to it, so setup
 * and the destructor pair registration with removal. The attribute and removal calls work on the
 * material alone and do not need setup to have run.
 */
#include "ZelDfsManager.h"

#include "ZelEffects.h"

#include <OgreGpuProgramParams.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <cstring>

namespace ZelCore {

namespace {
const char* const kGBufferScheme = "GBuffer";
}

ZelDfsManager::DfsMaterialListener::DfsMaterialListener()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // The material outlives a listener in the material manager, so a later one finds it by name
    // instead of creating a duplicate, which would throw.
    black = materials.getByName("Dfs_Material_Black", Ogre::RGN_AUTODETECT);
    if (black)
        return;
    black = materials.create("Dfs_Material_Black", Ogre::RGN_INTERNAL);
    Ogre::Pass* pass = black->getTechnique(0)->getPass(0);
    pass->setDiffuse(0, 0, 0, 0);
    pass->setSpecular(0, 0, 0, 0);
    pass->setAmbient(0, 0, 0);
    pass->setSelfIllumination(0, 0, 0);
}

Ogre::Technique* ZelDfsManager::DfsMaterialListener::handleSchemeNotFound(unsigned short, const Ogre::String&,
                                                                         Ogre::Material*, unsigned short,
                                                                         const Ogre::Renderable*)
{
    return nullptr;
}

ZelDfsManager::ZelDfsManager(Ogre::SceneManager* sceneManager, ZelEffectsManager* effects, Ogre::Viewport* viewport)
    : m_sceneManager(sceneManager), m_effects(effects), m_viewport(viewport)
{
}

ZelDfsManager::~ZelDfsManager()
{
    // The listener is null when setup never ran, and the material manager is gone if OGRE was shut
    // down first. Unregistering happens in the body, before the member's destruction frees the
    // listener.
    if (m_listener)
        if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
            materials->removeListener(m_listener.get(), kGBufferScheme);
}

void ZelDfsManager::setup()
{
    // A second call would replace the listener and free one that OGRE still points to.
    if (m_listener)
        return;
    m_listener = std::make_unique<DfsMaterialListener>();
    Ogre::MaterialManager::getSingleton().addListener(m_listener.get(), kGBufferScheme);
}

int ZelDfsManager::applyAttribs(Ogre::SubEntity* sub, const EffectAttribInfo* in)
{
    Ogre::Material* mat = materialOf(sub);
    if (!mat || !in)
        return 1;
    for (unsigned short t = 0; t < mat->getNumTechniques(); ++t) {
        Ogre::Technique* technique = mat->getTechnique(t);
        // Only the first pass is written to, so a technique without passes is skipped.
        if (technique->getSchemeName() != kGBufferScheme || technique->getNumPasses() == 0)
            continue;
        Ogre::Pass* pass = technique->getPass(0);
        if (pass->hasFragmentProgram()) {
            const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
            auto set = [&](int present, const char* name, float value) {
                // A value is written only if the record flags it and the program declares the
                // constant; setting an undeclared name would throw. The false argument makes the
                // lookup return null instead of throwing.
                if (present && fp->_findNamedConstantDefinition(name, false))
                    fp->setNamedConstant(name, value);
            };
            set(in->hasLightBri, "lightBri", in->lightBri);
            set(in->hasShadowSoft, "shadowSoft", in->shadowSoft);
            set(in->hasShadowParam, "shadowParam", in->shadowParam);
        }
        if (in->hasTextureName && pass->getNumTextureUnitStates() > 0) {
            // One zeroed byte more than the field: a name that fills the field without a
            // terminator still ends properly.
            char name[sizeof(in->textureName) + 1] = {};
            std::memcpy(name, in->textureName, sizeof(in->textureName));
            pass->getTextureUnitState(0)->setTextureName(name, Ogre::TEX_TYPE_2D);
        }
    }
    return 1;
}

int ZelDfsManager::removeGBufferTechnique(Ogre::Material* mat)
{
    if (!mat)
        return 1;
    for (unsigned short t = 0; t < mat->getNumTechniques(); ++t) {
        if (mat->getTechnique(t)->getSchemeName() == kGBufferScheme) {
            // Later techniques move down one index after this, so the loop ends with the first
            // match.
            mat->removeTechnique(t);
            break;
        }
    }
    return 1;
}

} // namespace ZelCore

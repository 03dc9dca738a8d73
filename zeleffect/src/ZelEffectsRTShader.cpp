// The run-time shader generator of the effects manager: started on demand
// for the parallel-split shadows and per-pixel lighting of single materials.
#include "ZelEffectsManager.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>
#include <RTShaderSystem/OgreRTShaderSystem.h>

namespace ZelCore {

using Ogre::RTShader::ShaderGenerator;

namespace {

// Looks for "RTShaderLib" anywhere in an archive's name, in every location of every resource
// group, and stops at the first hit. A full path to the folder therefore matches as well as the
// bare name.
bool hasShaderLibraryLocation()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& group : groups.getResourceGroups())
        for (const auto& location : groups.getResourceLocationList(group))
            if (location.archive && location.archive->getName().find("RTShaderLib") != std::string::npos)
                return true;
    return false;
}

} // namespace

// Needs both a scene manager and a viewport. Only when it returns true has the viewport been
// switched to the generator's scheme.
bool ZelEffectsManager::initRTShaderSystem()
{
    if (!m_sceneManager || !m_viewport)
        return false;
    if (!ShaderGenerator::initialize())
        return false;
    m_shaderGenerator = ShaderGenerator::getSingletonPtr();
    m_shaderGenerator->addSceneManager(m_sceneManager);
    if (!hasShaderLibraryLocation())
        return false;
    // The resolver is made and registered once, so a repeated call doesn't leave a second listener
    // on the material manager.
    if (!m_techniqueResolver) {
        m_techniqueResolver = std::make_unique<ShaderGeneratorTechniqueResolverListener>(m_shaderGenerator);
        Ogre::MaterialManager::getSingleton().addListener(m_techniqueResolver.get());
    }
    // From here on, rendering asks for the generator's scheme, and materials without a technique
    // in it come to handleSchemeNotFound. That is why the listener is registered first.
    m_viewport->setMaterialScheme(ShaderGenerator::DEFAULT_SCHEME_NAME);
    m_shaderGenerator->invalidateScheme(ShaderGenerator::DEFAULT_SCHEME_NAME);
    return true;
}

void ZelEffectsManager::shutdownRTShaderSystem()
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (materials)
        materials->setActiveScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
    if (m_techniqueResolver) {
        // The manager holds only a raw pointer to the listener, so it must be unregistered before
        // the reset destroys it.
        if (materials)
            materials->removeListener(m_techniqueResolver.get());
        m_techniqueResolver.reset();
    }
    // Tested apart from the resolver, because initialization can end with a generator but no
    // resolver when the shader library isn't found.
    if (m_shaderGenerator) {
        ShaderGenerator::destroy();
        m_shaderGenerator = nullptr;
    }
}

// Builds the missing technique on demand from the material's default-scheme one and hands it back.
// Returning null leaves the choice to other listeners or Ogre's own fallback.
Ogre::Technique* ZelEffectsManager::ShaderGeneratorTechniqueResolverListener::handleSchemeNotFound(
    unsigned short, const Ogre::String& schemeName, Ogre::Material* material, unsigned short,
    const Ogre::Renderable*)
{
    if (schemeName != ShaderGenerator::DEFAULT_SCHEME_NAME)
        return nullptr;
    if (!m_generator->createShaderBasedTechnique(*material, Ogre::MaterialManager::DEFAULT_SCHEME_NAME,
                                                 schemeName))
        return nullptr;
    // Creating the shader-based technique only registers it with the generator; validation builds
    // the real one, which the loop below then finds by its scheme name.
    m_generator->validateMaterial(schemeName, material->getName(), material->getGroup());
    for (unsigned short i = 0; i < material->getNumTechniques(); ++i)
        if (material->getTechnique(i)->getSchemeName() == schemeName)
            return material->getTechnique(i);
    return nullptr;
}

// Returns 1 when the change took effect and 0 otherwise, including when the generator isn't
// running or the material is unknown.
int ZelEffectsManager::setPerPixelLighting(std::string materialName, bool enable, bool specular, float shininess)
{
    if (!m_shaderGenerator)
        return 0;
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(materialName, Ogre::RGN_AUTODETECT);
    if (!material)
        return 0;
    if (!enable) {
        for (unsigned short i = 0; i < material->getNumTechniques(); ++i) {
            const Ogre::Technique* technique = material->getTechnique(i);
            if (technique->getSchemeName() == Ogre::MaterialManager::DEFAULT_SCHEME_NAME)
                return m_shaderGenerator->removeShaderBasedTechnique(technique, ShaderGenerator::DEFAULT_SCHEME_NAME)
                           ? 1
                           : 0;
        }
        return 0;
    }
    if (!m_shaderGenerator->createShaderBasedTechnique(*material, Ogre::MaterialManager::DEFAULT_SCHEME_NAME,
                                                       ShaderGenerator::DEFAULT_SCHEME_NAME))
        return 0;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    if (specular) {
        pass->setSpecular(Ogre::ColourValue::White);
        pass->setShininess(shininess);
    } else {
        // Without specular the shininess argument is ignored; black and 0 remove the highlight.
        pass->setSpecular(Ogre::ColourValue::Black);
        pass->setShininess(0);
    }
    Ogre::RTShader::RenderState* state = m_shaderGenerator->getRenderState(
        ShaderGenerator::DEFAULT_SCHEME_NAME, material->getName(), material->getGroup(), 0);
    // Drops what an earlier call added, so that repeated calls don't pile up lighting states.
    state->reset();
    state->addTemplateSubRenderState(
        m_shaderGenerator->createSubRenderState(Ogre::RTShader::PerPixelLighting::Type));
    // The pass and render state have changed, so the shaders already generated for this material
    // must be rebuilt.
    m_shaderGenerator->invalidateMaterial(ShaderGenerator::DEFAULT_SCHEME_NAME, material->getName(),
                                          material->getGroup());
    return 1;
}

} // namespace ZelCore

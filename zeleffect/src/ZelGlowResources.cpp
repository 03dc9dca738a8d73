// The "Glow" compositor and the two full-screen materials of its blur.
//
// The compositor renders the scene in the scheme "Scheme/Glow" (where only
// glowing surfaces have a technique; everything else is drawn black by the
// glow material listener), blurs that glow map horizontally and vertically
// and adds the blurred halo around the glowing surfaces on top of the scene.
#include "ZelGpuEffectManager.h"

#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorManager.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace {

// A quad material running one blur program, unless a material of that name
// exists already (from a script): that one is used unchanged.
void createBlurMaterial(const std::string& name, const std::string& program, int textureUnits,
                        const std::vector<const char*>& samplers)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.getByName(name, Ogre::RGN_AUTODETECT))
        return;
    Ogre::MaterialPtr material = materials.create(name, Ogre::RGN_DEFAULT);
    Ogre::Technique* technique = material->getNumTechniques() ? material->getTechnique(0)
                                                               : material->createTechnique();
    Ogre::Pass* pass = technique->getNumPasses() ? technique->getPass(0) : technique->createPass();
    if (pass->getNumTextureUnitStates() == 0)
        for (int i = 0; i < textureUnits; ++i)
            pass->createTextureUnitState();
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setDepthFunction(Ogre::CMPF_ALWAYS_PASS);
    for (int i = 0; i < textureUnits && i < static_cast<int>(pass->getNumTextureUnitStates()); ++i) {
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(i);
        unit->setTextureCoordSet(0);
        unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
        unit->setTextureFiltering(Ogre::TFO_TRILINEAR);
    }
    pass->setFragmentProgram(program, true);
    const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    ZelGpuParams::setAuto(fp, "invTexSize", Ogre::GpuProgramParameters::ACT_INVERSE_TEXTURE_SIZE, 0);
    for (size_t i = 0; i < samplers.size(); ++i)
        ZelGpuParams::setSampler(fp, samplers[i], static_cast<int>(i));
}

Ogre::CompositionPass* renderQuad(Ogre::CompositionTargetPass* target, const std::string& material)
{
    Ogre::CompositionPass* pass = target->createPass(Ogre::CompositionPass::PT_RENDERQUAD);
    pass->setMaterialName(material);
    return pass;
}

} // namespace

void ZelGpuEffectManager::createGlowResources()
{
    createBlurMaterial("GlowCompositorMat/GlowA", "zel_glow_fp_a", 1, {"scene"});
    createBlurMaterial("GlowCompositorMat/GlowB", "zel_glow_fp_b", 3, {"scene", "blurX", "glowMap"});

    // A second library object in the process finds the compositor made by
    // the first and uses it as it is.
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    if (compositors.resourceExists("Glow", Ogre::RGN_DEFAULT))
        return;
    Ogre::CompositorPtr compositor = compositors.create("Glow", Ogre::RGN_DEFAULT);
    Ogre::CompositionTechnique* technique = compositor->getNumTechniques() ? compositor->getTechnique(0)
                                                                           : compositor->createTechnique();
    for (const char* texture : {"rt0", "glowMap", "AtoB"}) {
        Ogre::CompositionTechnique::TextureDefinition* def = technique->createTextureDefinition(texture);
        def->formatList.push_back(Ogre::PF_A8R8G8B8);
        def->width = 0;
        def->height = 0;
    }

    Ogre::CompositionTargetPass* scene = technique->createTargetPass();
    scene->setOutputName("rt0");
    scene->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);

    Ogre::CompositionTargetPass* glowMap = technique->createTargetPass();
    glowMap->setOutputName("glowMap");
    glowMap->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
    glowMap->setMaterialScheme("Scheme/Glow");
    glowMap->createPass(Ogre::CompositionPass::PT_CLEAR);
    glowMap->createPass(Ogre::CompositionPass::PT_RENDERSCENE);

    Ogre::CompositionTargetPass* blurX = technique->createTargetPass();
    blurX->setOutputName("AtoB");
    blurX->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
    blurX->createPass(Ogre::CompositionPass::PT_CLEAR);
    renderQuad(blurX, "GlowCompositorMat/GlowA")->setInput(0, "glowMap");

    Ogre::CompositionTargetPass* output = technique->getOutputTargetPass();
    output->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
    Ogre::CompositionPass* combine = renderQuad(output, "GlowCompositorMat/GlowB");
    combine->setInput(0, "rt0");
    combine->setInput(1, "AtoB");
    combine->setInput(2, "glowMap");

    // While nothing glows the glow map is black and the composition gives the
    // scene back unchanged: the instance then runs this technique, which hands
    // the scene straight to the output and costs nothing.
    Ogre::CompositionTechnique* idle = compositor->createTechnique();
    idle->setSchemeName(GLOW_IDLE_SCHEME);
    idle->getOutputTargetPass()->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);

    compositor->load();
}

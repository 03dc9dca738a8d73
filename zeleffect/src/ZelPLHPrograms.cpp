// Per-pixel lighting set-up of the two passes of a highlight material: the
// ambient pass (index 0) and the light pass (index 1), in one of four program
// variants chosen by the surface's texture layout. The lights split between
// the two by their light masks (ZelLightMasks): the light pass runs once
// per light that casts shadows, with its soft shadow; the ambient pass adds
// the lights that cast none, up to kOtherLightsPerPass, in the same pixel
// (a pass per light drawn over the whole surface for each of them costs the
// software renderer more than the light itself).
#include "ZelGpuEffectManager.h"

#include "ZelEffectsManager.h"
#include "ZelLightMasks.h"

#include <OgreGpuProgramParams.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

using namespace ZelGpuParams;
using Auto = Ogre::GpuProgramParameters;

namespace {

// The ambient programs' OTHER_LIGHTS.
constexpr unsigned short kOtherLightsPerPass = 4;

struct Variant {
    const char* name; // program name part: "ch", "chr", "chn", "chrn"
    bool reflection;
    bool normalMap;
};

Variant variantOf(unsigned flags)
{
    const bool normalMap = (flags & ZEL_PLH_NORMAL_MAP) != 0;
    const bool reflection = (flags & ZEL_PLH_REFLECTION) != 0;
    if (normalMap && reflection)
        return {"chrn", true, true};
    if (normalMap)
        return {"chn", false, true};
    if (reflection)
        return {"chr", true, false};
    return {"ch", false, false};
}

// Texture unit `index` of the pass, created when the pass has fewer units.
Ogre::TextureUnitState* unitAt(Ogre::Pass* pass, size_t index)
{
    while (pass->getNumTextureUnitStates() <= index)
        pass->createTextureUnitState();
    return pass->getTextureUnitState(index);
}

// Copies texture unit `from` of the source pass into unit `to` of the pass,
// as a 2D texture; nothing when the source has no such unit.
void copyTexture(Ogre::Pass* pass, size_t to, Ogre::Pass* source, size_t from)
{
    if (source && from < source->getNumTextureUnitStates())
        ZelCore::putTexture(unitAt(pass, to), source->getTextureUnitState(from)->getTextureName());
}

bool programExists(const std::string& name)
{
    return Ogre::HighLevelGpuProgramManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT);
}

} // namespace

void ZelGpuEffectManager::applyPLHPrograms(unsigned flags, Ogre::Pass* pass, int passIndex,
                                           Ogre::MaterialPtr sourceMaterial)
{
    if (!pass || (passIndex != 0 && passIndex != 1))
        return;
    const Variant variant = variantOf(flags);
    Ogre::Pass* source = sourceMaterial ? ZelCore::firstPass(sourceMaterial.get()) : nullptr;
    const std::string name = variant.name;

    if (passIndex == 0) {
        const std::string vertex = "zel_ambient_" + name + "_vp";
        const std::string fragment = "zel_ambient_" + name + "_fp";
        // The normal-map variant keeps the pass's programs when its own are missing.
        if (!variant.normalMap || programExists(vertex))
            pass->setVertexProgram(vertex, true);
        if (!variant.normalMap || programExists(fragment))
            pass->setFragmentProgram(fragment, true);
        if (!variant.reflection && !variant.normalMap && pass->getNumTextureUnitStates() > 1)
            pass->removeTextureUnitState(1);
        copyTexture(pass, 0, source, 0);
        if (variant.reflection)
            copyTexture(pass, 1, source, variant.normalMap ? 2 : 1);
        else if (variant.normalMap) {
            // Read as the light pass reads it (its rotation unit's settings).
            copyTexture(pass, 1, source, 1);
            unitAt(pass, 1)->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
            unitAt(pass, 1)->setTextureFiltering(Ogre::TFO_NONE);
        }
        pass->setLightMask(ZelLightMasks::OTHER_LIGHTS);
        pass->setMaxSimultaneousLights(kOtherLightsPerPass);

        if (pass->hasVertexProgram()) {
            const Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
            setAuto(vp, "ambient", Auto::ACT_AMBIENT_LIGHT_COLOUR);
            setAuto(vp, "wvp", Auto::ACT_WORLDVIEWPROJ_MATRIX);
            setAuto(vp, "texturemat", Auto::ACT_TEXTURE_MATRIX);
            setAuto(vp, "wMat", Auto::ACT_WORLD_MATRIX);
        }
        if (pass->hasFragmentProgram()) {
            const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
            setAuto(fp, "subemissive", Auto::ACT_SURFACE_EMISSIVE_COLOUR);
            setAuto(fp, "subambient", Auto::ACT_SURFACE_AMBIENT_COLOUR);
            setAuto(fp, "subdiffuse", Auto::ACT_SURFACE_DIFFUSE_COLOUR);
            setFloat(fp, "exponent0", 0.2f);
            setSampler(fp, "diffuseTex", 0);
            setSampler(fp, "ssaoTex", 1);
            setSampler(fp, "NormalMap", 1);
            setAuto(fp, "lightDif", Auto::ACT_LIGHT_DIFFUSE_COLOUR_ARRAY, kOtherLightsPerPass);
            setAuto(fp, "lightSpec", Auto::ACT_LIGHT_SPECULAR_COLOUR_ARRAY, kOtherLightsPerPass);
            setAuto(fp, "lightPos", Auto::ACT_LIGHT_POSITION_ARRAY, kOtherLightsPerPass);
            setAuto(fp, "lightAtt", Auto::ACT_LIGHT_ATTENUATION_ARRAY, kOtherLightsPerPass);
            setAuto(fp, "lightDir", Auto::ACT_LIGHT_DIRECTION_ARRAY, kOtherLightsPerPass);
            setAuto(fp, "spotlightParams", Auto::ACT_SPOTLIGHT_PARAMS_ARRAY, kOtherLightsPerPass);
            setAuto(fp, "lightCount", Auto::ACT_LIGHT_COUNT);
            setAuto(fp, "camPos", Auto::ACT_CAMERA_POSITION);
            setAuto(fp, "shininess", Auto::ACT_SURFACE_SHININESS);
            setFloat(fp, "useHighlight", 0.0f);
            setFloat(fp, "lightBri", 1.0f);
        }
        return;
    }

    pass->setVertexProgram("zel_" + name + "_vp", true);
    pass->setFragmentProgram("zel_" + name + "_fp", true);
    copyTexture(pass, 0, source, 0);
    if (variant.normalMap)
        copyTexture(pass, 2, source, 1);
    else
        ZelCore::putTexture(unitAt(pass, 2), "KernelRotation.png");
    pass->setLightMask(ZelLightMasks::CASTING_LIGHTS);

    const Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
    setAuto(vp, "wMat", Auto::ACT_WORLD_MATRIX);
    setAuto(vp, "wvpMat", Auto::ACT_WORLDVIEWPROJ_MATRIX);
    setAuto(vp, "tvpMat", Auto::ACT_TEXTURE_VIEWPROJ_MATRIX);
    setAuto(vp, "spotlightDir", Auto::ACT_LIGHT_DIRECTION_OBJECT_SPACE);
    setAuto(vp, "texturemat", Auto::ACT_TEXTURE_MATRIX);

    const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    setAuto(fp, "lightDif0", Auto::ACT_LIGHT_DIFFUSE_COLOUR);
    setAuto(fp, "lightSpec0", Auto::ACT_LIGHT_SPECULAR_COLOUR);
    setAuto(fp, "camPos", Auto::ACT_CAMERA_POSITION);
    setAuto(fp, "shininess", Auto::ACT_SURFACE_SHININESS);
    setAuto(fp, "lightPos0", Auto::ACT_LIGHT_POSITION);
    setAuto(fp, "lightAtt0", Auto::ACT_LIGHT_ATTENUATION);
    setAuto(fp, "spotlightParams", Auto::ACT_SPOTLIGHT_PARAMS);
    // Only a light that casts shadows has a shadow map of its own on unit 1.
    setAuto(fp, "lightCastShadows0", Auto::ACT_LIGHT_CASTS_SHADOWS);
    setFloat(fp, "useHighlight", 0.0f);
    setFloat(fp, "lightBri", 1.0f);
    setFloat(fp, "shadowParam", m_owner ? m_owner->getShadowParam() : 0.4f);
    setFloat(fp, "shadowSoft", m_owner ? m_owner->getShadowSoft() : 0.04f);
    // A material that receives shadows takes the light's soft shadow.
    Ogre::Material* material = pass->getParent() ? pass->getParent()->getParent() : nullptr;
    setFloat(fp, "bCastShadow", material && material->getReceiveShadows() ? 1.0f : 0.0f);
    setSampler(fp, "dMap", 0);
    setSampler(fp, "shadowMap", 1);
    setSampler(fp, "relMap", 2);
    setSampler(fp, "NormalMap", 2);
}

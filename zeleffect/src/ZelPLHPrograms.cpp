// Per-pixel lighting set-up of the two passes of a highlight material: the
// ambient pass (index 0) and the light pass (index 1), in one of four program
// variants chosen by the surface's texture layout.
#include "ZelGpuEffectManager.h"

#include "ZelEffectsManager.h"

#include <OgreGpuProgramParams.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

using namespace ZelGpuParams;
using Auto = Ogre::GpuProgramParameters;

namespace {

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

        if (pass->hasVertexProgram()) {
            const Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
            setAuto(vp, "ambient", Auto::ACT_AMBIENT_LIGHT_COLOUR);
            setAuto(vp, "wvp", Auto::ACT_WORLDVIEWPROJ_MATRIX);
            setAuto(vp, "texturemat", Auto::ACT_TEXTURE_MATRIX);
        }
        if (pass->hasFragmentProgram()) {
            const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
            setAuto(fp, "subemissive", Auto::ACT_SURFACE_EMISSIVE_COLOUR);
            setAuto(fp, "subambient", Auto::ACT_SURFACE_AMBIENT_COLOUR);
            setAuto(fp, "subdiffuse", Auto::ACT_SURFACE_DIFFUSE_COLOUR);
            setFloat(fp, "exponent0", 0.2f);
            setSampler(fp, "diffuseTex", 0);
            setSampler(fp, "ssaoTex", 1);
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

#include "ZelGpuEffectManager.h"

#include "ZelEffects.h"

#include <OgreGpuProgramParams.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>

namespace ZelGpuParams {

bool exposes(const Ogre::GpuProgramParametersSharedPtr& params, const char* name)
{
    return params && params->_findNamedConstantDefinition(name, false) != nullptr;
}

void setAuto(const Ogre::GpuProgramParametersSharedPtr& params, const char* name, int constantType,
             size_t extra)
{
    if (exposes(params, name))
        params->setNamedAutoConstant(name, static_cast<Ogre::GpuProgramParameters::AutoConstantType>(constantType),
                                     extra);
}

void setFloat(const Ogre::GpuProgramParametersSharedPtr& params, const char* name, float value)
{
    if (exposes(params, name))
        params->setNamedConstant(name, value);
}

void setSampler(const Ogre::GpuProgramParametersSharedPtr& params, const char* name, int unit)
{
    if (exposes(params, name))
        params->setNamedConstant(name, unit);
}

} // namespace ZelGpuParams

using namespace ZelGpuParams;
using Auto = Ogre::GpuProgramParameters;

ZelGpuEffectManager::ZelGpuEffectManager(ZelCore::ZelEffectsManager* owner, Ogre::SceneManager* sceneManager)
    : m_owner(owner), m_sceneManager(sceneManager)
{
    buildSnippets();
    for (const ProgramSpec& spec : programTable())
        createGpuProgram(spec.name, spec.type, spec.entryPoint, sourceOf(spec));
    createGlowResources();
}

ZelGpuEffectManager::~ZelGpuEffectManager() = default;

void ZelGpuEffectManager::createGpuProgram(const std::string& name, int type, const std::string& entryPoint,
                                           const std::string& source)
{
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    if (programs.resourceExists(name, Ogre::RGN_DEFAULT)) {
        ZelCore::zelLog("Warnning in bool ZelGpuEffectManager::createGpuProgram(): " + name + " exists.");
        return;
    }
    Ogre::HighLevelGpuProgramPtr program = programs.createProgram(
        name, Ogre::RGN_DEFAULT, "glsl", type == 0 ? Ogre::GPT_VERTEX_PROGRAM : Ogre::GPT_FRAGMENT_PROGRAM);
    // GLSL always starts at main(); the entry point names the program's role.
    // A program reading the cube shadow map beside 2D textures fixes the
    // cube's unit where the driver offers it: samplers all start on unit 0,
    // and a cube and a 2D sampler on one unit fail the driver's check of the
    // freshly linked program.
    const bool cubeBeside2D = source.find("samplerCube shadowMap") != std::string::npos;
    program->setSource("#version 120\n"
                       + std::string(cubeBeside2D ? "#extension GL_ARB_shading_language_420pack : enable\n" : "")
                       + "// " + entryPoint + "\n" + source);
    try {
        program->load();
    } catch (const Ogre::Exception&) {
        // Reported below through the compile-error flag.
    }
    if (program->hasCompileError())
        ZelCore::zelLog(name + "shader has compile error");
}

namespace {

// Puts both programs on the pass (parameters reset) and binds the shared
// surface-shading parameters.
void applySurfacePrograms(Ogre::Pass* pass, const char* vertex, const char* fragment)
{
    pass->setVertexProgram(vertex, true);
    pass->setFragmentProgram(fragment, true);
    const Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
    setAuto(vp, "world", Auto::ACT_WORLD_MATRIX);
    setAuto(vp, "viewProj", Auto::ACT_VIEWPROJ_MATRIX);
    setAuto(vp, "eyePositionWorld", Auto::ACT_CAMERA_POSITION);
}

} // namespace

void ZelGpuEffectManager::applyGlassX2Programs(Ogre::Pass* pass)
{
    if (!pass)
        return;
    applySurfacePrograms(pass, "zel_glass_x2_vp", "zel_glass_x2_fp");
    const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    setFloat(fp, "blend", 1.2f);
    setSampler(fp, "ReflectTex", 0);
}

void ZelGpuEffectManager::applyDarkLightPrograms(Ogre::Pass* pass)
{
    if (!pass)
        return;
    applySurfacePrograms(pass, "zel_dark_light_vp", "zel_dark_light_fp");
    const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    setAuto(fp, "emissive", Auto::ACT_SURFACE_EMISSIVE_COLOUR);
    setFloat(fp, "blend", 1.2f);
    setSampler(fp, "ReflectTex", 0);
}

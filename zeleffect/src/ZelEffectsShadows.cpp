// Texture shadows of the effects manager: one shadow texture per registered
// point light (a cube map of six faces), the shadow camera of each face, the
// scene-wide shadow brightness and softness pushed into the highlight
// shaders, and the parallel-split alternative for a directional light.
#include "ZelEffectsManager.h"

#include "ZelSceneManager.h"

#include <OgreCamera.h>
#include <OgreGpuProgramParams.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreShadowCameraSetupPSSM.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>
#include <RTShaderSystem/OgreRTShaderSystem.h>

namespace ZelCore {

namespace {

// Shared by the setup and each later change in the number of textures, so that resizing the list
// keeps the same resolution.
constexpr unsigned short kShadowTextureSize = 512;

bool isPointLight(const Ogre::Light* light)
{
    return light && light->getType() == Ogre::Light::LT_POINT;
}

} // namespace

// Starts with a single shadow texture; addShadowLight raises the number as lights are registered.
// Returns 1 even without a scene manager, so the result doesn't tell whether anything was set.
int ZelEffectsManager::setupTextureShadows()
{
    if (!m_sceneManager)
        return 1;
    m_sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
    // The scene manager's further setting: point lights shadow in all six
    // directions through cube shadow maps.
    if (ZelSceneManager* zel = ZelSceneManager::from(m_sceneManager))
        zel->setCubeShadows(1);
    m_sceneManager->setShadowTextureSelfShadow(false);
    m_sceneManager->setShadowTextureCasterMaterial(
        Ogre::MaterialManager::getSingleton().getByName("shadow_caster", Ogre::RGN_AUTODETECT));
    m_sceneManager->setShadowTextureSize(kShadowTextureSize);
    m_sceneManager->setShadowTextureCount(1);
    m_sceneManager->setShadowTexturePixelFormat(Ogre::PF_FLOAT16_RGB);
    m_sceneManager->setShadowCasterRenderBackFaces(false);
    m_sceneManager->addListener(&m_shadowListener);
    return 1;
}

// Without a viewport the camera is passed as null, which is harmless because refreshShadowTextures
// uses none of its arguments.
int ZelEffectsManager::refreshShadows(int ignored)
{
    return refreshShadowTextures(m_viewport ? m_viewport->getCamera() : nullptr, m_viewport, ignored);
}

int ZelEffectsManager::refreshShadowTextures(Ogre::Camera*, Ogre::Viewport*, int)
{
    if (ZelSceneManager* zel = ZelSceneManager::from(m_sceneManager))
        zel->setShadowUpdate(false);
    return 1;
}

// Accepts values from 0 to 1 that differ from the stored one. With 0.5 stored, 0.5 and 1.2 both
// give 0 and change nothing, while 0.7 is stored and gives 1. Callers push to the shaders only
// after a 1.
int ZelEffectsManager::setSceneShadowValue(float& stored, float value)
{
    if (value < 0.0f || value > 1.0f || value == stored)
        return 0;
    stored = value;
    return 1;
}

void ZelEffectsManager::pushShadowValue(const char* name, float value)
{
    for (const auto& entry : m_highlightModes) {
        Ogre::Material* mat = entry.first;
        for (unsigned short t = 0; t < mat->getNumTechniques(); ++t) {
            Ogre::Technique* technique = mat->getTechnique(t);
            // Only techniques of exactly two passes with a fragment program on the second take the
            // value; others are passed over.
            if (technique->getNumPasses() != 2 || !technique->getPass(1)->hasFragmentProgram())
                continue;
            const Ogre::GpuProgramParametersSharedPtr fp = technique->getPass(1)->getFragmentProgramParameters();
            // Passing false makes the lookup return null instead of throwing, so programs that
            // lack this constant are skipped.
            if (fp->_findNamedConstantDefinition(name, false))
                fp->setNamedConstant(name, value);
        }
    }
}

int ZelEffectsManager::setShadowParam(float value)
{
    if (!setSceneShadowValue(m_shadowParam, value))
        return 0;
    pushShadowValue("shadowParam", value);
    return 1;
}

float ZelEffectsManager::getShadowParam()
{
    return m_shadowParam;
}

int ZelEffectsManager::setShadowSoft(float value)
{
    if (!setSceneShadowValue(m_shadowSoft, value))
        return 0;
    pushShadowValue("shadowSoft", value);
    return 1;
}

float ZelEffectsManager::getShadowSoft()
{
    return m_shadowSoft;
}

// Refuses null, lights of other types and lights already registered. The count and the map grow
// together, and the count becomes the number of textures: a third light asks for three.
int ZelEffectsManager::addShadowLight(Ogre::Light* light)
{
    if (!isPointLight(light) || m_shadowLights.count(light))
        return 0;
    m_shadowLights[light] = 1;
    ++m_shadowLightCount;
    if (m_sceneManager)
        m_sceneManager->setShadowTextureSettings(kShadowTextureSize, static_cast<unsigned short>(m_shadowLightCount),
                                                 Ogre::PF_FLOAT16_RGB);
    return 1;
}

// A null or non-point light gives 1, as there is nothing to remove; a point light that was never
// registered gives 0.
int ZelEffectsManager::removeShadowLight(Ogre::Light* light)
{
    if (!isPointLight(light))
        return 1;
    auto it = m_shadowLights.find(light);
    if (it == m_shadowLights.end())
        return 0;
    --m_shadowLightCount;
    m_shadowLights.erase(it);
    if (m_sceneManager) {
        // The new number comes from the scene manager's own list: three textures become two, but
        // the last one is kept, so the list never shrinks to zero here.
        const size_t count = m_sceneManager->getShadowTextureConfigList().size();
        if (count > 1)
            m_sceneManager->setShadowTextureSettings(kShadowTextureSize, static_cast<unsigned short>(count - 1),
                                                     Ogre::PF_FLOAT16_RGB);
    }
    return 1;
}

// Clears the registrations even without a scene manager, though it then returns 0. The light
// pointers are dropped without being followed. The texture list is cut to one before the textures
// are released.
int ZelEffectsManager::forgetShadowLights()
{
    m_shadowLightCount = 0;
    m_shadowLights.clear();
    if (!m_sceneManager)
        return 0;
    if (m_sceneManager->getShadowTextureConfigList().size() > 1)
        m_sceneManager->setShadowTextureSettings(kShadowTextureSize, 1, Ogre::PF_FLOAT16_RGB);
    if (ZelSceneManager* zel = ZelSceneManager::from(m_sceneManager))
        zel->releaseShadowTextures();
    return 1;
}

// Sets up the camera for one cube face, chosen by the iteration number. An Ogre camera looks along
// -Z, so faces 0 to 5 look along +X, -X, +Y, -Y, -Z and +Z; face 4 needs no turn and falls to the
// default case.
void ZelEffectsManager::shadowListener::shadowTextureCasterPreViewProj(Ogre::Light* light, Ogre::Camera* camera,
                                                                       size_t iteration)
{
    // Shadow cameras hang on their own scene nodes: the node is placed and
    // turned, the camera sits at its origin.
    camera->setAspectRatio(1.0f);
    // A right angle with a square aspect lets the six views meet edge to edge, without gaps or
    // overlap.
    camera->setFOVy(Ogre::Radian(Ogre::Math::HALF_PI));
    camera->setNearClipDistance(0.01f);
    // Nothing beyond the attenuation range is lit, so no caster there matters.
    camera->setFarClipDistance(light->getAttenuationRange());
    Ogre::SceneNode* node = camera->getParentSceneNode();
    if (!node)
        return;
    Ogre::Quaternion turn = Ogre::Quaternion::IDENTITY;
    switch (iteration) {
    case 0: turn = Ogre::Quaternion(Ogre::Radian(-Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y); break;
    case 1: turn = Ogre::Quaternion(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y); break;
    case 2: turn = Ogre::Quaternion(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_X); break;
    case 3: turn = Ogre::Quaternion(Ogre::Radian(-Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_X); break;
    case 5: turn = Ogre::Quaternion(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y); break;
    default: break;
    }
    node->setFixedYawAxis(false, Ogre::Vector3::UNIT_Y);
    // A world position goes into the node's local one; the two agree only while the node's parent
    // is untransformed, like the root node.
    node->setPosition(light->getDerivedPosition());
    node->setOrientation(turn);
}

// Does nothing unless the shader generator is already running, so initRTShaderSystem must come
// first. It replaces the technique, caster, size and format chosen by setupTextureShadows.
void ZelEffectsManager::setupPSSMShadows()
{
    if (!m_sceneManager || !m_viewport || !m_shaderGenerator)
        return;
    // Asked for without a material name, this is the state of the whole scheme, unlike the
    // per-material one in setPerPixelLighting.
    Ogre::RTShader::RenderState* state =
        m_shaderGenerator->getRenderState(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
    m_sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE_INTEGRATED);
    // The split shadows of the directional light are three 2D textures.
    if (ZelSceneManager* zel = ZelSceneManager::from(m_sceneManager))
        zel->setCubeShadows(0);
    // The three here must match the texture count in the next call, the number of splits below and
    // the three-split shader state.
    m_sceneManager->setShadowTextureCountPerLightType(Ogre::Light::LT_DIRECTIONAL, 3);
    m_sceneManager->setShadowTextureSettings(1024, 3, Ogre::PF_FLOAT32_R);
    m_sceneManager->setShadowTextureSelfShadow(false);
    m_sceneManager->setShadowTextureFadeStart(1.0f);
    m_sceneManager->setShadowTextureFadeEnd(1.0f);
    Ogre::MaterialPtr caster = Ogre::MaterialManager::getSingleton().getByName("PSSM/shadow_caster", Ogre::RGN_AUTODETECT);
    m_sceneManager->setShadowTextureCasterMaterial(caster);
    // Overrides the scene's fog with none, since fog would alter the values the caster writes into
    // the shadow texture.
    if (caster && caster->getNumTechniques() && caster->getTechnique(0)->getNumPasses())
        caster->getTechnique(0)->getPass(0)->setFog(true, Ogre::FOG_NONE, Ogre::ColourValue::White, 0.001f, 0.0f,
                                                     1.0f);

    Ogre::Camera* camera = m_viewport->getCamera();
    auto setup = std::make_shared<Ogre::PSSMShadowCameraSetup>();
    // The last argument blends even spacing (0) with logarithmic (1). For clip distances 1 and
    // 1000, the first split ends at 0.95 * 10 + 0.05 * 334 = 26.2 and the second near 128, so most
    // detail goes close to the viewer. The distances are read once, here.
    setup->calculateSplitPoints(3, camera->getNearClipDistance(), camera->getFarClipDistance(), 0.95f);
    setup->setSplitPadding(3.0f);
    setup->setOptimalAdjustFactor(0, 2.0f);
    setup->setOptimalAdjustFactor(1, 1.0f);
    setup->setOptimalAdjustFactor(2, 0.5f);
    m_sceneManager->setShadowCameraSetup(setup);

    Ogre::RTShader::SubRenderState* pssm =
        m_shaderGenerator->createSubRenderState(Ogre::RTShader::IntegratedPSSM3::Type);
    // The shader must get the same split points as the camera setup, or pixels would look up the
    // wrong texture. The cast holds because the state was created by this very type.
    static_cast<Ogre::RTShader::IntegratedPSSM3*>(pssm)->setSplitPoints(setup->getSplitPoints());
    state->addTemplateSubRenderState(pssm);
    // Comes last, so that shaders generated earlier are rebuilt with the shadow state included.
    m_shaderGenerator->invalidateScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
}

} // namespace ZelCore

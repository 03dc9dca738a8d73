/*
 * Attaches an ambient-occlusion compositor to a camera's viewport, prepares the scene's texture
 * shadows, and then works through callbacks from Ogre. The constructor sets up the shadows and the
 * scene listener before it tries the compositor, so both stay in place when the compositor is
 * missing. While the compositor renders, one callback supplies a technique for the geometry scheme
 * and another refreshes the shader constants from the camera. Teardown goes through one function,
 * reached from the destructor or from the scene manager's end, whichever comes first.
 */
#include "PFXSSAO.h"
#include "EngineLog.h"

#include <OgreCamera.h>
#include <OgreCompositorManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreRenderTexture.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

namespace {

const char* const kGeometryScheme = "ZelSSAO/GBuffer";
const char* const kGeometryMaterial = "Zel/SSAO/GBuffer";

} // namespace

// Ogre asks here when a material has no technique for the active scheme; a null result leaves the
// choice to Ogre's own fallback.
Ogre::Technique* PFXSSAO::GeometryScheme::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName,
                                                               Ogre::Material*, unsigned short,
                                                               const Ogre::Renderable*)
{
    if (schemeName != kGeometryScheme)
        return nullptr;
    Ogre::MaterialPtr geometry =
        Ogre::MaterialManager::getSingleton().getByName(kGeometryMaterial, Ogre::RGN_AUTODETECT);
    if (!geometry)
        return nullptr;
    // Loading compiles the material, so its technique is ready to render with; on a loaded
    // material the call returns at once.
    geometry->load();
    return geometry->getNumTechniques() ? geometry->getTechnique(0) : nullptr;
}

PFXSSAO::PFXSSAO(Ogre::RenderWindow* window, Ogre::Camera* camera)
    : m_window(window)
{
    // This default belongs to the material manager, not to this view, and is set even when the
    // camera turns out to be unusable.
    Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_ANISOTROPIC);
    m_camera = camera;
    m_sceneMgr = camera ? camera->getSceneManager() : nullptr;
    m_viewport = camera ? camera->getViewport() : nullptr;
    // A null camera ends up here too, as both pointers are then null. No listener is registered
    // yet at this point.
    if (!m_sceneMgr || !m_viewport) {
        ZelCore::logLine("ERROR:SSAO: the camera has no scene or viewport; the view runs without SSAO", Ogre::LML_CRITICAL);
        return;
    }
    setUpShadows();
    m_sceneMgr->addListener(this);

    // A missing compositor gives null and other failures may throw; both leave m_compositor null,
    // which the other methods test for.
    try {
        m_compositor = Ogre::CompositorManager::getSingleton().addCompositor(m_viewport, "ssao", -1);
    } catch (const Ogre::Exception& e) {
        ZelCore::logLine("ERROR:SSAO: " + e.getDescription(), Ogre::LML_CRITICAL);
        m_compositor = nullptr;
    }
    if (!m_compositor) {
        ZelCore::logLine("ERROR:SSAO: the compositor \"ssao\" is missing; the view runs without SSAO", Ogre::LML_CRITICAL);
        return;
    }
    Ogre::MaterialManager::getSingleton().addListener(&m_scheme, kGeometryScheme);
    // Remembers the registration so that detach() takes the scheme listener off only if it was put
    // on.
    m_schemeListening = true;
    // The effect starts switched off, as a new instance is: its targets and
    // programs are made the first time it is switched on, not at start-up.
    m_compositor->addListener(this);
}

PFXSSAO::~PFXSSAO()
{
    detach();
}

// Count, size and format are set before getShadowTexture() first has the textures made. Changing
// them after the loop would make Ogre build new textures without the viewport settings applied
// there.
void PFXSSAO::setUpShadows()
{
    m_sceneMgr->setShadowTextureSelfShadow(true);
    m_sceneMgr->setShadowTextureCasterMaterial(
        Ogre::MaterialManager::getSingleton().getByName("shadow_caster", Ogre::RGN_AUTODETECT));
    m_sceneMgr->setShadowTextureCount(4);
    m_sceneMgr->setShadowTextureSize(256);
    m_sceneMgr->setShadowTexturePixelFormat(Ogre::PF_FLOAT16_RGB);
    m_sceneMgr->setShadowCasterRenderBackFaces(false);
    try {
        m_sceneMgr->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
        for (size_t i = 0; i < m_sceneMgr->getShadowTextureConfigList().size(); ++i) {
            const Ogre::TexturePtr& texture = m_sceneMgr->getShadowTexture(i);
            if (!texture)
                continue;
            Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
            if (target && target->getNumViewports() > 0) {
                Ogre::Viewport* vp = target->getViewport(0);
                // Texels that no caster covers keep the clear colour, so empty areas of a shadow
                // texture read as white.
                vp->setBackgroundColour(Ogre::ColourValue::White);
                vp->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
            }
        }
    } catch (const Ogre::Exception& e) {
        ZelCore::logLine("ERROR:SSAO: texture shadows: " + e.getDescription(), Ogre::LML_CRITICAL);
    }
}

void PFXSSAO::toggle()
{
    if (m_compositor)
        m_compositor->setEnabled(!m_compositor->getEnabled());
}

bool PFXSSAO::isEnabled() const
{
    return m_compositor && m_compositor->getEnabled();
}

// Runs each time the compositor is about to draw a pass with this material, so the constants
// follow a moving camera. Each name is looked up first because setting an unknown constant throws.
void PFXSSAO::notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& material)
{
    if (passId != kPassId || !material || !m_camera)
        return;
    Ogre::Technique* technique = material->getBestTechnique(0, nullptr);
    if (!technique || technique->getNumPasses() == 0)
        return;
    Ogre::Pass* pass = technique->getPass(0);
    if (pass->hasVertexProgram()) {
        Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
        if (vp->_findNamedConstantDefinition("farCorner")) {
            // Corner 4 is the far plane's top right one. The view matrix brings it into view
            // space, where the camera looks along -z: with a far distance of 1000 its z is -1000.
            const Ogre::Vector3 corner = m_camera->getViewMatrix(true) * m_camera->getWorldSpaceCorners()[4];
            vp->setNamedConstant("farCorner", corner);
        }
    }
    if (pass->hasFragmentProgram()) {
        Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
        // Takes a view-space position to image coordinates once the shader divides by w. Clip
        // point (-1, 1) with w = 1 gives (0, 0), the top left, and (1, -1) gives (1, 1).
        if (fp->_findNamedConstantDefinition("ptMat"))
            fp->setNamedConstant("ptMat", m_clipToImage * m_camera->getProjectionMatrixWithRSDepth());
        if (fp->_findNamedConstantDefinition("far"))
            fp->setNamedConstant("far", m_camera->getFarClipDistance());
    }
}

// Ogre has already placed this camera for the light, so the range set here replaces the one it
// came with just before the casters are drawn.
void PFXSSAO::shadowTextureCasterPreViewProj(Ogre::Light*, Ogre::Camera* camera, size_t)
{
    camera->setNearClipDistance(0.01f);
    camera->setFarClipDistance(99990.0f);
}

void PFXSSAO::sceneManagerDestroyed(Ogre::SceneManager* source)
{
    if (source == m_sceneMgr)
        detach();
}

// Each step clears its pointer or flag, so a second call, such as the destructor's after the scene
// has gone, does nothing. The compositor instance belongs to Ogre's chain and is only let go here.
void PFXSSAO::detach()
{
    if (m_compositor) {
        m_compositor->removeListener(this);
        m_compositor = nullptr;
    }
    if (m_schemeListening) {
        // The material manager may already be gone at shutdown, hence the pointer that can be
        // null.
        if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
            materials->removeListener(&m_scheme, kGeometryScheme);
        m_schemeListening = false;
    }
    if (m_sceneMgr) {
        m_sceneMgr->removeListener(this);
        m_sceneMgr = nullptr;
    }
    m_camera = nullptr;
    m_viewport = nullptr;
}

/*
 * Shows a planar reflection on a surface. setUp creates the reflection target and a material that
 * projects it, then swaps that material in; update gives the reflection camera the viewer's pose
 * and renders when the pacer, visibility and distance allow; release undoes it all. Glass and
 * mirror differ in setUp by the transparent flag alone.
 */
#include "ZelEffectGlass.h"

#include "ZelEffectSupport.h"
#include "ZelPlanarTarget.h"
#include "ZelEffectsManager.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMovablePlane.h>
#include <OgreRenderTexture.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

namespace ZelCore {

namespace {

// Takes the alpha from the given number and ignores the texture's own, so 0.4 makes the glass 40%
// opaque.
void setManualAlpha(Ogre::TextureUnitState* unit, float alpha)
{
    if (unit)
        unit->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha, 1.0, 0.0);
}

} // namespace

// ---- Glass and mirror --------------------------------------------------------------------------

ZelEffectGlass::~ZelEffectGlass()
{
    ZelEffectGlass::release();
}

ZelEffectMirror::~ZelEffectMirror()
{
    // Only logs; the base destructor runs next and does the release.
    zelLog("begin release mirror");
}

int ZelEffectGlass::setUp(bool transparent)
{
    if (!subEntity || manager->getHighlightMode(subEntity, nullptr))
        return 0;
    const std::string n = surfaceNumber(subEntity);
    m_target = makePlanarTarget(*this, subEntity);

    m_renderMaterial = Ogre::MaterialManager::getSingleton().create("RttMat/" + n, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = m_renderMaterial->getTechnique(0)->getPass(0);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState("RttTex/" + n, 0);
    unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    // Projects the texture from the reflection camera, so the image lines up with the view instead
    // of following the mesh's texture coordinates.
    unit->setProjectiveTexturing(true, m_target.camera);
    if (transparent) {
        pass->setLightingEnabled(false);
        pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        pass->setDepthWriteEnabled(false);
        setManualAlpha(unit, blend);
    }
    mirrorAboutPlane(m_target);

    m_savedMaterialName = subEntity->getMaterialName();
    m_backup = replaceLook(subEntity, m_renderMaterial, "RttMat/" + n + "_bak");
    // OGRE draws lower queue groups first, so at 75 the surface comes after the entities in group
    // 50, the group release puts it back into.
    subEntity->getParent()->setRenderQueueGroup(75);
    return 1;
}

int ZelEffectGlass::update(void*)
{
    // The pacer is asked before the other tests, so its count advances even while the surface is
    // out of view.
    const bool turn = m_pacer.turn();
    if (!turn || !camera || !m_target.camera || !camera->isVisible(boundingBox))
        return 1;
    // A viewer at exactly 10 units already counts as too far, and the last rendered picture stays
    // on the surface.
    if (viewerPosition(camera, useCameraNode).distance(centre) >= 10)
        return 1;
    copyCameraPose(m_target.camera, camera);
    m_target.render();
    ++m_renders;
    return 1;
}

int ZelEffectGlass::release()
{
    zelLog("begin release glass");
    if (!m_target.texture || !m_renderMaterial)
        return 0;
    // The former look returns before the render material is removed, as the surface is still using
    // it until then.
    restoreLook(subEntity, m_backup);
    if (subEntity)
        subEntity->getParent()->setRenderQueueGroup(50);
    m_renderMaterial->unload();
    Ogre::MaterialManager::getSingleton().remove(m_renderMaterial);
    m_renderMaterial.reset();
    destroyPlanarTarget(sceneManager, m_target);
    zelLog("end release glass");
    return 1;
}

int ZelEffectGlass::getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    if (out) {
        out->hasBlend = 1;
        out->blend = blend;
    }
    return ZelEffects::getAttrib(sub, out);
}

int ZelEffectGlass::setBlend(float value)
{
    blend = value;
    if (subEntity)
        setManualAlpha(firstPassUnit(subEntity->getMaterial().get(), 0), value);
    return 1;
}

} // namespace ZelCore

/*
 * Blends a mirrored view of the scene over a surface by adding a texture unit to the surface's own
 * material. create makes the render target with its camera, hooks both into the material and
 * brings the highlight's backup into step; update then redraws the target while the surface is in
 * view and near. release takes the units out again before it destroys the target. m_target ties
 * these together: while it is empty, update and release return at once.
 */
#include "ZelEffectReflection.h"

#include "ZelEffectSupport.h"
#include "ZelEffectsManager.h"

#include <OgreCamera.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreRenderTarget.h>
#include <OgreRenderTexture.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include <algorithm>

namespace ZelCore {

ZelEffectReflection::~ZelEffectReflection()
{
    ZelEffectReflection::release();
}

// A material named room/wall gives room_wall_bak. The name follows the material, not the surface,
// so surfaces that share a material share the backup.
std::string ZelEffectReflection::highlightBackupName() const
{
    std::string name = subEntity->getMaterialName() + "_bak";
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Reuses a unit that already has this name, else appends one. The manual blend yields texture *
// blend + current * (1 - blend): a blend of 0.3 shows 30% reflection over 70% of the colour below.
void ZelEffectReflection::setUpUnit(Ogre::Pass* pass, const std::string& unitName)
{
    Ogre::TextureUnitState* unit = pass->getTextureUnitState(unitName);
    if (!unit) {
        unit = pass->createTextureUnitState();
        unit->setTextureCoordSet(0);
        unit->setName(unitName);
    }
    putTexture(unit, m_target.texture->getName());
    unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    // Texture coordinates come from the mirror camera's projection, so the picture lines up on the
    // surface only if it was drawn with this same camera.
    unit->setProjectiveTexturing(true, m_target.camera);
    unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                               Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO, blend);
}

int ZelEffectReflection::create()
{
    m_farRendered = 0;
    if (!subEntity || sceneManager->hasCamera("ReflectCam/" + surfaceNumber(subEntity)))
        return 0;
    m_target = makePlanarTarget(*this, subEntity);
    if (manager->getHighlightMode(subEntity, nullptr))
        manager->setHighlight(subEntity, 0);

    Ogre::Material* mat = subEntity->getMaterial().get();
    if (Ogre::Pass* pass = firstPass(mat)) {
        setUpUnit(pass, "ambient_rel_tex");
        Ogre::Technique* technique = mat->getTechnique(0);
        // Pass 1 gets a unit only with three or more passes; the flag tells release whether to
        // take one off there.
        m_secondPass = technique->getNumPasses() > 2;
        if (m_secondPass)
            setUpUnit(technique->getPass(1), "diffuse_rel_tex");
    }
    mirrorAboutPlane(m_target);

    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // An existing highlight backup must hold the new units too, or copying it back would drop the
    // reflection.
    if (Ogre::MaterialPtr backup = materials.getByName(highlightBackupName(), Ogre::RGN_AUTODETECT))
        subEntity->getMaterial()->copyDetailsTo(backup);
    return 1;
}

int ZelEffectReflection::update(void*)
{
    if (!m_target || !camera || !camera->isVisible(boundingBox))
        return 1;
    Ogre::Viewport* viewport = m_target.texture->getBuffer()->getRenderTarget()->getViewport(0);
    if (viewerPosition(camera, useCameraNode).distance(centre) < 10) {
        m_farRendered = 0;
        // Undoes the 0.1 far clip that a far render leaves on the mirror camera.
        m_target.camera->setFarClipDistance(camera->getFarClipDistance());
        copyCameraPose(m_target.camera, camera);
        viewport->setMaterialScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
        m_target.render();
    } else if (!m_farRendered) {
        // From exactly 10 units on, one render with almost no depth range wipes the old picture;
        // the flag then stops further renders until the viewer has been near again.
        m_target.camera->setFarClipDistance(0.1f);
        m_target.render();
        m_farRendered = 1;
    }
    return 1;
}

int ZelEffectReflection::setBlend(float value)
{
    blend = value;
    Ogre::Pass* pass = subEntity ? firstPass(subEntity->getMaterial().get()) : nullptr;
    if (!pass)
        return 1;
    // With a fragment program the strength goes through its exponent0 constant, if it has one;
    // otherwise the last unit's blend factor is set. blend is stored in either case, so a later
    // create uses it.
    if (pass->hasFragmentProgram()) {
        Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
        if (params->_findNamedConstantDefinition("exponent0")) {
            params->setNamedConstant("exponent0", value);
            pass->setFragmentProgramParameters(params);
        }
    } else if (pass->getNumTextureUnitStates() > 0) {
        pass->getTextureUnitState(pass->getNumTextureUnitStates() - 1)
            ->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                                   Ogre::ColourValue::White, Ogre::ColourValue::White, value);
    }
    return 1;
}

int ZelEffectReflection::release()
{
    if (!m_target)
        return 0; // create made nothing
    zelLog("begin release Reflection");
    if (manager->getHighlightMode(subEntity, nullptr))
        manager->setHighlight(subEntity, 0);
    Ogre::Material* mat = subEntity->getMaterial().get();
    if (Ogre::Pass* pass = firstPass(mat)) {
        // Units are taken off by position, not by name: whatever sits last in the pass goes.
        if (pass->getNumTextureUnitStates() > 0)
            pass->removeTextureUnitState(pass->getNumTextureUnitStates() - 1);
        Ogre::Technique* technique = mat->getTechnique(0);
        if (m_secondPass && technique->getNumPasses() > 1) {
            Ogre::Pass* second = technique->getPass(1);
            if (second->getNumTextureUnitStates() > 0)
                second->removeTextureUnitState(second->getNumTextureUnitStates() - 1);
        }
    }
    // Must follow the unit removal, since the units use this target's texture and camera.
    destroyPlanarTarget(sceneManager, m_target);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (Ogre::MaterialPtr backup = materials.getByName(highlightBackupName(), Ogre::RGN_AUTODETECT))
        subEntity->getMaterial()->copyDetailsTo(backup);
    zelLog("end release Reflection");
    return 1;
}

int ZelEffectReflection::getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    if (out) {
        out->hasBlend = 1;
        out->blend = blend;
    }
    const int result = ZelEffects::getAttrib(sub, out);
    if (out)
        manager->readTextureAttribs(sub, out);
    return result;
}

} // namespace ZelCore

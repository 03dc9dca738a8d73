/*
 * Answers the scene writer's questions from the live OGRE scene and the effects interface. Each
 * answer is read afresh from the scene manager, the camera or the effects bridge, and nothing is
 * cached between calls. Calls that fill a record return false when the thing asked for is not
 * there, so the caller can keep what it has. The two shadow values have no such result and fall
 * back to constants when there is no effects interface.
 */
#include "ZelSceneProbe.h"

#include "ZelFileAccess.h"
#include "ZelSceneEffects.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <cmath>

namespace ZelCore {

namespace {

// Default scene-wide shadow values of the effects library.
constexpr float kDefaultShadowParam = 0.4f;
constexpr float kDefaultShadowSoft = 0.04f;

// One value of a named fragment-program constant of a pass, when the pass
// has a fragment program that exposes it.
bool fragmentConstant(Ogre::Pass* pass, const char* name, float& value)
{
    // Leaves value as it was whenever it returns false, so the caller's starting value acts as the
    // default.
    if (!pass->hasFragmentProgram())
        return false;
    Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    if (!params)
        return false;
    const Ogre::GpuConstantDefinition* def = params->_findNamedConstantDefinition(name);
    if (!def)
        return false;
    if (def->isFloat()) {
        // physicalIndex is where the constant begins in the float buffer, so a vector or an array
        // gives its first component here.
        value = *params->getFloatPointer(def->physicalIndex);
        return true;
    }
    if (def->isInt()) {
        value = static_cast<float>(*params->getIntPointer(def->physicalIndex));
        return true;
    }
    return false;
}

// A value rounded to whole thousandths.
float wholeThousandths(float value)
{
    // Works in double so that the scaling adds no float error of its own: 44.9994 becomes 44999.4,
    // rounds to 44999 and gives 44.999.
    return static_cast<float>(std::round(static_cast<double>(value) * 1000.0) / 1000.0);
}

} // namespace

// The three pointers are borrowed: they must outlive the probe, which deletes none of them.
OgreSceneProbe::OgreSceneProbe(Ogre::SceneManager* sceneMgr, SceneEffects* effects, Ogre::Camera* camera)
    : m_sceneMgr(sceneMgr), m_effects(effects), m_camera(camera)
{
}

bool OgreSceneProbe::hasEntity(const std::string& name)
{
    return m_sceneMgr && m_sceneMgr->hasEntity(name);
}

bool OgreSceneProbe::subEntityLook(const std::string& entityName, int index, SubEntityLook& look)
{
    // The index is tested for a negative value here, because the cast to size_t below would turn
    // one into a huge number. None of the early returns touches look.
    if (!hasEntity(entityName) || index < 0)
        return false;
    Ogre::Entity* entity = m_sceneMgr->getEntity(entityName);
    if (static_cast<std::size_t>(index) >= entity->getNumSubEntities())
        return false;
    // A placeholder's look is no look of the object it stands in for.
    if (entity->getMesh() && entity->getMesh()->getName() == kDownloadPlaceholderMesh)
        return false;
    Ogre::SubEntity* sub = entity->getSubEntity(static_cast<std::size_t>(index));

    look = SubEntityLook();
    if (m_effects) {
        float soft = 0.0f, param = 0.0f;
        if (m_effects->getShadowAttribs(sub, soft, param)) {
            look.ssoft = soft;
            look.slight = param;
        }
    }
    // The material values are read from a technique of exactly two passes: shininess and
    // anisotropy from the first, the lighting constants from the second. With any other pass count
    // the defaults stay, including lighttype 0.
    Ogre::Technique* tech = sub->getMaterial() ? sub->getTechnique() : nullptr;
    if (tech && tech->getNumPasses() == 2) {
        Ogre::Pass* pass0 = tech->getPass(0);
        Ogre::Pass* pass1 = tech->getPass(1);
        look.shininess = pass0->getShininess();
        if (pass0->getNumTextureUnitStates() > 0)
            look.anisotropy = static_cast<int>(pass0->getTextureUnitState(0)->getTextureAnisotropy());
        float brightness = 0.0f, highlight = 0.0f;
        if (fragmentConstant(pass1, "lightBri", brightness))
            look.brightness = brightness;
        // The result is ignored on purpose of the default: without the constant highlight stays 0
        // and lighttype becomes 1, while a value of 1 gives 2. A lighttype of 0 therefore means
        // that the two-pass branch was not taken.
        fragmentConstant(pass1, "useHighlight", highlight);
        look.lighttype = static_cast<int>(highlight) + 1;
    }
    if (m_effects)
        look.halo = (m_effects->getEffectFlags(sub) & kEffectGlow) != 0;
    return true;
}

bool OgreSceneProbe::lightRecord(const std::string& name, ZelLight& light)
{
    if (!m_sceneMgr || !m_sceneMgr->hasLight(name))
        return false;
    Ogre::Light* l = m_sceneMgr->getLight(name);
    light = ZelLight();
    // The names come from the node tree, not from the light: nodeName is the node the light hangs
    // on, name is that node's parent. A light without a node leaves both at their defaults.
    if (Ogre::SceneNode* node = l->getParentSceneNode()) {
        setNameCut(light.nodeName, node->getName());
        if (Ogre::Node* parent = node->getParent())
            setNameCut(light.name, parent->getName());
    }
    light.type = static_cast<int>(l->getType());
    light.castShadows = l->getCastShadows();
    light.on = l->getVisible();
    // OGRE keeps the angles in radians: to a thousandth of a degree they
    // are the degrees they were given (40 comes back as 39.999996).
    light.innerAngle = wholeThousandths(l->getSpotlightInnerAngle().valueDegrees());
    light.outerAngle = wholeThousandths(l->getSpotlightOuterAngle().valueDegrees());
    light.range = l->getAttenuationRange();
    light.constant = l->getAttenuationConstant();
    light.linear = l->getAttenuationLinear();
    light.quadratic = l->getAttenuationQuadric();
    light.diffuse = l->getDiffuseColour();
    light.specular = l->getSpecularColour();
    return true;
}

float OgreSceneProbe::shadowParam()
{
    return m_effects ? m_effects->getShadowParam() : kDefaultShadowParam;
}

float OgreSceneProbe::shadowSoft()
{
    return m_effects ? m_effects->getShadowSoft() : kDefaultShadowSoft;
}

bool OgreSceneProbe::viewCamera(ZelCamera& record)
{
    // A name that setName does not accept ends the call before the other fields are written.
    if (!m_camera || !setName(record.name, m_camera->getName()))
        return false;
    // The position and orientation below are derived, which means they already include the parent
    // nodes. A parent name kept beside them would apply that transform twice.
    record.parent[0] = '\0';
    record.fovY = m_camera->getFOVy().valueRadians();
    record.nearClip = m_camera->getNearClipDistance();
    record.farClip = m_camera->getFarClipDistance();
    // Where it stands in the world: a scene opened from the file puts the
    // camera's node there.
    record.position = m_camera->getDerivedPosition();
    record.orientation = m_camera->getDerivedOrientation();
    record.scale = Ogre::Vector3::UNIT_SCALE;
    record.hasAnimation = false;
    // The caller may pass a record that was used before, so an old animation is dropped together
    // with its flag.
    record.animation.reset();
    return true;
}

} // namespace ZelCore

/*
 * Keeps raw OGRE pointers to an entity, its sub-entity, first pass and first texture unit, and
 * reads or changes them for a property panel. initSubEntInfo() fills them and leaves a numbered
 * mark on the entity; whatever uses those pointers later goes through isBound(), which checks
 * scene count, name, address and mark first. Rotation works differently from position and scale:
 * the three angles are kept here, and turn() passes differences to the scene's editing controller.
 * Once the binding is lost, initSubEntInfo() must be called again.
 */
#include "MaterialAttributeInfo.h"

#include "OgreEditorSystem.h"
#include "ZelFileAccess.h"

#include <OgreAny.h>
#include <OgreEntity.h>
#include <OgreUserObjectBindings.h>
#include <OgreGpuProgramParams.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace ZelCore {

namespace {

const char* const kBindMarkKey = "zel.materialInfo";

Ogre::Technique* techniqueOf(Ogre::SubEntity* sub)
{
    if (!sub)
        return nullptr;
    if (Ogre::Technique* t = sub->getTechnique())
        return t;
    // getTechnique() can come back null; the material's first technique then stands in, if it has
    // one.
    const Ogre::MaterialPtr& material = sub->getMaterial();
    return material && material->getNumTechniques() > 0 ? material->getTechnique(0) : nullptr;
}

} // namespace

int MaterialAttributeInfo::initSubEntInfo(Ogre::Entity* entity, int index)
{
    // Cleared before the checks, so a failed bind cannot leave the previous object's angles or
    // pointers behind.
    m_xRoll = m_yRoll = m_zRoll = 0;
    drop();
    if (!entity || index < 0 || static_cast<unsigned>(index) >= entity->getNumSubEntities())
        return 0;
    m_entity = entity;
    m_subEntity = entity->getSubEntity(static_cast<unsigned>(index));
    m_subidx = index;
    m_objName = entity->getName();
    m_sceneGeneration = m_engine.getSceneGeneration();
    // One counter serves all instances, and the first mark is 1. Binding the same entity through a
    // second instance overwrites the mark: if the first wrote 7 and the second 8, the first is no
    // longer bound.
    static unsigned long marks = 0;
    m_bindMark = ++marks;
    entity->getUserObjectBindings().setUserAny(kBindMarkKey, Ogre::Any(m_bindMark));
    Ogre::Technique* technique = techniqueOf(m_subEntity);
    // Returning 0 here leaves the entity bound: position and scale still work, while the pass and
    // texture unit stay null and their getters answer neutral values.
    if (!technique || technique->getNumPasses() == 0)
        return 0;
    m_pass = technique->getPass(0);
    // A pass without texture units gets an empty one, so binding can change the material, which
    // other objects may share.
    m_texUnit = m_pass->getNumTextureUnitStates() > 0 ? m_pass->getTextureUnitState(0)
                                                      : m_pass->createTextureUnitState();
    if (SceneEditing* controller = m_engine.getSceneEditing()) {
        const Ogre::Vector3 angles = controller->getRotateAngle(m_objName);
        m_xRoll = angles.x;
        m_yRoll = angles.y;
        m_zRoll = angles.z;
    }
    return 1;
}

void MaterialAttributeInfo::drop()
{
    m_entity = nullptr;
    m_pass = nullptr;
    m_subEntity = nullptr;
    m_texUnit = nullptr;
}

bool MaterialAttributeInfo::isBound() const
{
    if (!m_entity)
        return false;
    if (m_engine.getSceneGeneration() != m_sceneGeneration)
        return false;
    // The order matters: m_entity may already be destroyed, so it is first only compared with what
    // the scene holds under that name, and read once the two match. hasEntity() comes first
    // because getEntity() throws on an unknown name.
    Ogre::SceneManager* scene = m_engine.getOgreSceneManager();
    if (!scene || !scene->hasEntity(m_objName) || scene->getEntity(m_objName) != m_entity)
        return false;
    // An entity made again under the same name, even at the same address,
    // does not carry the mark.
    const Ogre::Any& mark = m_entity->getUserObjectBindings().getUserAny(kBindMarkKey);
    if (mark.isEmpty() || Ogre::any_cast<unsigned long>(mark) != m_bindMark)
        return false;
    return static_cast<unsigned>(m_subidx) < m_entity->getNumSubEntities()
        && m_entity->getSubEntity(static_cast<unsigned>(m_subidx)) == m_subEntity;
}

Ogre::Entity* MaterialAttributeInfo::getEntity() const
{
    return isBound() ? m_entity : nullptr;
}

Ogre::TextureUnitState* MaterialAttributeInfo::getTexUnit() const
{
    return isBound() ? m_texUnit : nullptr;
}

Ogre::SubEntity* MaterialAttributeInfo::getSubEntity() const
{
    return isBound() ? m_subEntity : nullptr;
}

Ogre::SceneNode* MaterialAttributeInfo::node() const
{
    return isBound() ? m_entity->getParentSceneNode() : nullptr;
}

Ogre::Pass* MaterialAttributeInfo::pass() const
{
    return isBound() ? m_pass : nullptr;
}

float MaterialAttributeInfo::getUScale() const
{
    const Ogre::TextureUnitState* unit = getTexUnit();
    return unit ? unit->getTextureUScale() : 1.0f;
}

float MaterialAttributeInfo::getVScale() const
{
    const Ogre::TextureUnitState* unit = getTexUnit();
    return unit ? unit->getTextureVScale() : 1.0f;
}

float MaterialAttributeInfo::getUScroll() const
{
    const Ogre::TextureUnitState* unit = getTexUnit();
    return unit ? unit->getTextureUScroll() : 0.0f;
}

float MaterialAttributeInfo::getVScroll() const
{
    const Ogre::TextureUnitState* unit = getTexUnit();
    return unit ? unit->getTextureVScroll() : 0.0f;
}

float MaterialAttributeInfo::getUVRotate() const
{
    const Ogre::TextureUnitState* unit = getTexUnit();
    return unit ? unit->getTextureRotate().valueDegrees() : 0.0f;
}

float MaterialAttributeInfo::getXPos() const { return node() ? node()->getPosition().x : 0.0f; }
float MaterialAttributeInfo::getYPos() const { return node() ? node()->getPosition().y : 0.0f; }
float MaterialAttributeInfo::getZPos() const { return node() ? node()->getPosition().z : 0.0f; }
float MaterialAttributeInfo::getXScale() const { return node() ? node()->getScale().x : 1.0f; }
float MaterialAttributeInfo::getYScale() const { return node() ? node()->getScale().y : 1.0f; }
float MaterialAttributeInfo::getZScale() const { return node() ? node()->getScale().z : 1.0f; }

float MaterialAttributeInfo::getShininess() const
{
    return pass() ? pass()->getShininess() : 0.0f;
}

int MaterialAttributeInfo::getAnisotropy() const
{
    Ogre::Pass* p = pass();
    return p && p->getNumTextureUnitStates() > 0
        ? static_cast<int>(p->getTextureUnitState(0)->getTextureAnisotropy())
        : 1;
}

Ogre::ColourValue MaterialAttributeInfo::getEmissive() const
{
    return pass() ? pass()->getSelfIllumination() : Ogre::ColourValue::Black;
}

Ogre::ColourValue MaterialAttributeInfo::getDiffuse() const
{
    return pass() ? pass()->getDiffuse() : Ogre::ColourValue::Black;
}

Ogre::ColourValue MaterialAttributeInfo::getAmbient() const
{
    return pass() ? pass()->getAmbient() : Ogre::ColourValue::Black;
}

Ogre::ColourValue MaterialAttributeInfo::getSpecular() const
{
    return pass() ? pass()->getSpecular() : Ogre::ColourValue::Black;
}

float MaterialAttributeInfo::getBrightness() const
{
    if (!isBound())
        return 1.0f;
    Ogre::Technique* technique = techniqueOf(m_subEntity);
    // Brightness is the live value of the shader constant lightBri in the second pass. A technique
    // without exactly two passes, or without that constant, answers 1.
    if (!technique || technique->getNumPasses() != 2)
        return 1.0f;
    Ogre::Pass* second = technique->getPass(1);
    if (!second->hasFragmentProgram())
        return 1.0f;
    Ogre::GpuProgramParametersSharedPtr params = second->getFragmentProgramParameters();
    const Ogre::GpuConstantDefinition* def = params->_findNamedConstantDefinition("lightBri");
    if (!def || !def->isFloat())
        return 1.0f;
    // physicalIndex is the constant's place in the float buffer; for a vector constant this reads
    // the first component.
    return *params->getFloatPointer(def->physicalIndex);
}

void MaterialAttributeInfo::setPositionAxis(int axis, float value)
{
    if (Ogre::SceneNode* n = node()) {
        Ogre::Vector3 p = n->getPosition();
        // The axis is not range-checked, so callers must pass 0 to 2. The other two components are
        // written back unchanged.
        p[static_cast<size_t>(axis)] = value;
        n->setPosition(p);
    }
}

void MaterialAttributeInfo::setScaleAxis(int axis, float value)
{
    if (Ogre::SceneNode* n = node()) {
        Ogre::Vector3 s = n->getScale();
        s[static_cast<size_t>(axis)] = value;
        n->setScale(s);
    }
}

void MaterialAttributeInfo::setXPos(float value) { setPositionAxis(0, value); }
void MaterialAttributeInfo::setYPos(float value) { setPositionAxis(1, value); }
void MaterialAttributeInfo::setZPos(float value) { setPositionAxis(2, value); }
void MaterialAttributeInfo::setXScale(float value) { setScaleAxis(0, value); }
void MaterialAttributeInfo::setYScale(float value) { setScaleAxis(1, value); }
void MaterialAttributeInfo::setZScale(float value) { setScaleAxis(2, value); }

void MaterialAttributeInfo::turn(float& kept, float degrees, int axis)
{
    Ogre::SceneNode* n = node();
    if (!n)
        return;
    static const Ogre::Vector3 axes[3] = {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z};
    // The caller gives an absolute angle, but the node is turned by the difference: going from 30
    // to 45 degrees gives 15. Multiplying on the right turns about the object's own axis, not its
    // parent's.
    const float change = degrees - kept;
    const Ogre::Quaternion turned = n->getOrientation() * Ogre::Quaternion(Ogre::Degree(change), axes[axis]);
    SceneEditing* controller = m_engine.getSceneEditing();
    if (controller)
        controller->setDerivedOrientation(turned);
    kept = degrees;
    if (controller) {
        Ogre::Vector3 added = Ogre::Vector3::ZERO;
        // The controller gets the difference on this axis alone, (15, 0, 0) for that turn about X,
        // while kept holds the total, 45.
        added[static_cast<size_t>(axis)] = change;
        controller->setRotateAngle(m_objName, added, true);
    }
    // Turns about different axes do not commute: X to 90, Y to 90, X to 0, Y to 0 leaves a
    // rotation although all angles read 0. Setting identity removes that remainder and any
    // rounding drift; kept must be updated before this test.
    if (m_xRoll == 0 && m_yRoll == 0 && m_zRoll == 0)
        n->setOrientation(Ogre::Quaternion::IDENTITY);
}

void MaterialAttributeInfo::setXRoll(float degrees) { turn(m_xRoll, degrees, 0); }
void MaterialAttributeInfo::setYRoll(float degrees) { turn(m_yRoll, degrees, 1); }
void MaterialAttributeInfo::setZRoll(float degrees) { turn(m_zRoll, degrees, 2); }

void MaterialAttributeInfo::setAnisotropy(int value)
{
    Ogre::SubEntity* sub = getSubEntity();
    ZelFileAccess* loader = m_engine.getSceneLoader();
    // The value is handed to the scene loader as an EK_ANISOTROPY effect instead of being set on
    // the texture unit here.
    if (sub && loader)
        loader->setEffectValue(sub, static_cast<float>(value), EK_ANISOTROPY);
}

void MaterialAttributeInfo::setLightCount(int count)
{
    // A negative count must stop here: cast to unsigned short, -1 would become 65535 lights.
    if (!isBound() || count < 0)
        return;
    Ogre::Technique* technique = techniqueOf(m_subEntity);
    if (!technique)
        return;
    // The limit is stored on each pass of the material, so other objects drawn with the same
    // material change too.
    for (unsigned short i = 0; i < technique->getNumPasses(); ++i)
        technique->getPass(i)->setMaxSimultaneousLights(static_cast<unsigned short>(count));
}

} // namespace ZelCore

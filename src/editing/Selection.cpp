/*
 * Keeps the selected objects in the order they were picked, a centre node placed from them, and a
 * separate current entity and node. toggle is where objects enter the list: it gives them a
 * measure box and recomputes the centre, and selectNames and selectPart clear the list and then go
 * through it. The list holds plain pointers that are read again on clear, so an object must leave
 * the selection before it is destroyed. Clearing the list changes neither the current entity and
 * node nor the centre.
 */
#include "Selection.h"

#include "OgreEditorSystem.h"

#include <IZelEffectManager.h>

#include <OgreEntity.h>
#include <OgreMovableObject.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <algorithm>

namespace ZelCore {

namespace {

const char* const kCentreNode = "scbn_Gizmo";

// Sub-entity 0 of an entity, the one its measure box is kept for.
Ogre::SubEntity* labelledSubEntity(Ogre::MovableObject* object)
{
    // The type check makes the static_cast below valid. Lights, other movable objects and entities
    // without sub-entities give null, and callers then skip the measure box.
    if (!object || object->getMovableType() != "Entity")
        return nullptr;
    Ogre::Entity* entity = static_cast<Ogre::Entity*>(object);
    return entity->getNumSubEntities() > 0 ? entity->getSubEntity(0) : nullptr;
}

} // namespace

Selection::Selection(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager)
    : m_engine(engine), m_sceneMgr(sceneManager)
{
    // Ogre node names are unique within a scene manager, so a second Selection on the same one
    // would throw here.
    m_centre = m_sceneMgr->getRootSceneNode()->createChildSceneNode(kCentreNode, Ogre::Vector3::ZERO,
                                                                    Ogre::Quaternion::IDENTITY);
}

Selection::~Selection()
{
    clear();
}

void Selection::toggle(Ogre::MovableObject* object)
{
    if (!object)
        return;
    const std::string& name = object->getName();
    auto same = std::find_if(m_objects.begin(), m_objects.end(),
                             [&](const Ogre::MovableObject* o) { return o->getName() == name; });
    // Objects match by name, not by address. The held pointer is passed on instead of the
    // argument, because remove compares pointers.
    if (same != m_objects.end()) {
        remove(*same);
    } else {
        m_objects.push_back(object);
        IZelEffectManager* const effects = m_engine.getEffectsManager();
        Ogre::SubEntity* sub = labelledSubEntity(object);
        if (effects && sub)
            effects->createMeasure(sub, m_showDistance ? 1 : 0, m_showSize ? 1 : 0);
    }
    recomputeCentre();
}

void Selection::remove(Ogre::MovableObject* object)
{
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end())
        return;
    IZelEffectManager* const effects = m_engine.getEffectsManager();
    Ogre::SubEntity* sub = labelledSubEntity(object);
    if (effects && sub)
        effects->removeMeasure(sub);
    m_objects.erase(it);
}

bool Selection::contains(Ogre::MovableObject* object) const
{
    if (!object)
        return false;
    const std::string& name = object->getName();
    return std::any_of(m_objects.begin(), m_objects.end(),
                       [&](const Ogre::MovableObject* o) { return o->getName() == name; });
}

void Selection::clear()
{
    IZelEffectManager* const effects = m_engine.getEffectsManager();
    for (Ogre::MovableObject* object : m_objects) {
        // A detached object is dropped from the list without touching its measure box.
        if (effects && object->isAttached()) {
            if (Ogre::SubEntity* sub = labelledSubEntity(object))
                effects->removeMeasure(sub);
        }
    }
    m_objects.clear();
}

std::vector<std::string> Selection::names() const
{
    std::vector<std::string> names;
    names.reserve(m_objects.size());
    for (const Ogre::MovableObject* object : m_objects)
        names.push_back(object->getName());
    return names;
}

void Selection::selectNames(const std::vector<std::string>& names)
{
    clear();
    // Names without an entity in the scene are skipped. The names should be distinct, since a
    // second toggle takes the object out again.
    for (const std::string& name : names)
        if (m_sceneMgr->hasMovableObject(name, "Entity"))
            toggle(m_sceneMgr->getMovableObject(name, "Entity"));
    if (names.empty())
        return;
    m_currentEntity = m_sceneMgr->hasEntity(names.front()) ? m_sceneMgr->getEntity(names.front()) : nullptr;
    m_currentNode = firstNode();
}

void Selection::selectPart(Ogre::Entity* entity, int subIndex)
{
    clear();
    // Must come before toggle, which recomputes the centre: with an old current entity still set,
    // a single selection would put the centre at that entity's node instead of the new one's.
    forgetCurrent();
    m_currentSubIndex = subIndex;
    if (!entity)
        return;
    toggle(entity);
    m_currentEntity = entity;
    m_currentNode = entity->getParentSceneNode();
}

Ogre::SceneNode* Selection::firstNode() const
{
    return m_objects.empty() ? nullptr : m_objects.front()->getParentSceneNode();
}

void Selection::recomputeCentre()
{
    if (!m_centre)
        return;
    Ogre::Vector3 positionSum = Ogre::Vector3::ZERO;
    Ogre::Vector3 axisSum[3] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    int n = 0;
    for (const Ogre::MovableObject* object : m_objects) {
        const Ogre::SceneNode* node = object->getParentSceneNode();
        if (!node)
            continue;
        ++n;
        const Ogre::Vector3 p = node->_getDerivedPosition();
        const Ogre::Vector3 s = node->getScale();
        const Ogre::AxisAlignedBox& box = object->getBoundingBox();
        // A null or infinite box has no centre, so the node's origin stands in for it.
        const Ogre::Vector3 c = box.isFinite() ? box.getCenter() : Ogre::Vector3::ZERO;
        const Ogre::Quaternion o = node->_getDerivedOrientation();
        // The box centre is scaled, then turned, then moved into world space: centre (1,0,0),
        // scale 2, no turn and a node at (10,0,0) add (12,0,0) to the sum.
        positionSum += o * (c * s) + p;
        axisSum[0] += o * Ogre::Vector3::UNIT_X;
        axisSum[1] += o * Ogre::Vector3::UNIT_Y;
        axisSum[2] += o * Ogre::Vector3::UNIT_Z;
    }

    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    if (n == 0) {
        m_centre->setPosition(Ogre::Vector3::ZERO);
    } else {
        const float count = static_cast<float>(n);
        orientation.FromAxes(axisSum[0] / count, axisSum[1] / count, axisSum[2] / count);
        // A single object puts the centre at a node's position, not at the middle of its box. With
        // no finite world box and no current node the centre stays where it was.
        if (n == 1) {
            Ogre::SceneNode* first = firstNode();
            const bool finite = first && first->_getWorldAABB().isFinite();
            if (finite || m_currentNode) {
                // The object just picked is the current entity; without one
                // the selected object's own node stands in.
                Ogre::SceneNode* source = m_currentEntity ? m_currentEntity->getParentSceneNode() : nullptr;
                if (!source)
                    source = first;
                if (source)
                    m_centre->setPosition(source->getPosition());
            }
        } else {
            m_centre->setPosition(positionSum / count);
        }
    }
    m_centre->setOrientation(orientation);
    m_centre->setScale(Ogre::Vector3::UNIT_SCALE);
}

void Selection::forgetCurrent()
{
    m_currentNode = nullptr;
    m_currentEntity = nullptr;
}

void Selection::placeCurrent(Ogre::Vector3 position, Ogre::Vector3 scale, Ogre::Quaternion orientation)
{
    // Position, scale and orientation are relative to the parent node. The centre is not
    // recomputed here.
    if (!m_currentNode)
        return;
    m_currentNode->setPosition(position);
    m_currentNode->setScale(scale);
    m_currentNode->setOrientation(orientation);
}

void Selection::setShowDistance(bool on)
{
    switchMeasure(&IZelEffectManager::setMeasureFlagA, on);
    // Stored even when there is no effects manager, because toggle and hideMeasures pass it on for
    // the boxes they create later.
    m_showDistance = on;
}

void Selection::setShowSize(bool on)
{
    switchMeasure(&IZelEffectManager::setMeasureFlagB, on);
    m_showSize = on;
}

void Selection::switchMeasure(MeasureFlag flag, bool on)
{
    IZelEffectManager* effects = m_engine.getEffectsManager();
    if (!effects)
        return;
    for (const std::string& name : names()) {
        if (!m_sceneMgr->hasEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        // The flag points to one of two setters of the manager, so that both switches share this
        // loop; only sub-entity 0 carries a box.
        if (entity->getNumSubEntities() > 0)
            (effects->*flag)(entity->getSubEntity(0), on ? 1 : 0);
    }
}

void Selection::hideMeasures(bool hidden)
{
    IZelEffectManager* const effects = m_engine.getEffectsManager();
    for (Ogre::MovableObject* object : m_objects) {
        Ogre::SubEntity* sub = labelledSubEntity(object);
        if (!effects || !sub)
            continue;
        // Hiding leaves the two show flags alone, so the boxes come back with whatever settings
        // are then in force.
        if (hidden)
            effects->removeMeasure(sub);
        else
            effects->createMeasure(sub, m_showDistance ? 1 : 0, m_showSize ? 1 : 0);
    }
}

} // namespace ZelCore

// The selected objects of a scene, in the order they were picked; the
// current object (its node, entity and picked sub-entity); the centre node
// the gizmo stands on; and the measure boxes the selected objects show.
// Belongs to the editing controller of the scene. No Qt.
#pragma once

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

struct IZelEffectManager;

namespace ZelCore {

class OgreEditorSystem;

class Selection
{
public:
    // Makes the centre node "scbn_Gizmo" under the scene's root.
    Selection(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager);
    // Takes the measure boxes off the selected objects still in the scene.
    ~Selection();
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    // Adds the object, or takes it out when one of its name is selected;
    // then the centre is recomputed. A newly selected object shows its
    // measure box.
    void toggle(Ogre::MovableObject* object);
    // Takes the object out (no recompute of the centre).
    void remove(Ogre::MovableObject* object);
    // Whether an object of that name is selected.
    bool contains(Ogre::MovableObject* object) const;
    void clear();
    bool empty() const { return m_objects.empty(); }
    const std::vector<Ogre::MovableObject*>& objects() const { return m_objects; }
    // Names of the selected objects, in the order they were selected.
    std::vector<std::string> names() const;
    // The named entities that exist become the selection; with names, the
    // first is the current object (an empty list only clears the selection).
    void selectNames(const std::vector<std::string>& names);
    // The entity alone becomes the selection and the current object, with
    // the sub-entity index (-1: none), as a click with the select tool.
    void selectPart(Ogre::Entity* entity, int subIndex = -1);
    // The node of the first selected object; null when none.
    Ogre::SceneNode* firstNode() const;
    // A click adds to the selection instead of replacing it.
    void setMultiSelect(bool on) { m_multiSelect = on; }
    bool multiSelect() const { return m_multiSelect; }

    // The centre node (where the gizmo stands): the current object's place
    // for one object, the mean of the objects' box centres for more; turned
    // as the mean of their axes.
    Ogre::SceneNode* centre() const { return m_centre; }
    void recomputeCentre();

    // The current object: the one last picked, dragged or placed.
    Ogre::SceneNode* currentNode() const { return m_currentNode; }
    void setCurrentNode(Ogre::SceneNode* node) { m_currentNode = node; }
    Ogre::Entity* currentEntity() const { return m_currentEntity; }
    void setCurrentEntity(Ogre::Entity* entity) { m_currentEntity = entity; }
    int currentSubIndex() const { return m_currentSubIndex; }
    void setCurrentSubIndex(int index) { m_currentSubIndex = index; }
    // No current node nor entity (the sub-entity index stays).
    void forgetCurrent();
    // Puts the current object's node at the place, scale and turn given.
    void placeCurrent(Ogre::Vector3 position, Ogre::Vector3 scale, Ogre::Quaternion orientation);

    // The measure boxes of the selected objects: their distance and size
    // labels switched for the objects selected now and later.
    void setShowSize(bool on);
    void setShowDistance(bool on);
    bool showSize() const { return m_showSize; }
    bool showDistance() const { return m_showDistance; }
    // The selected objects' measure boxes taken away (hidden true) or shown
    // again; the selection stays.
    void hideMeasures(bool hidden);

private:
    // One measure label (distance: flag A, size: flag B) switched on the
    // first part of each selected entity.
    using MeasureFlag = int (IZelEffectManager::*)(Ogre::SubEntity*, int);
    void switchMeasure(MeasureFlag flag, bool on);

    OgreEditorSystem& m_engine;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    std::vector<Ogre::MovableObject*> m_objects;
    bool m_multiSelect = false;
    Ogre::SceneNode* m_centre = nullptr;
    Ogre::SceneNode* m_currentNode = nullptr;
    Ogre::Entity* m_currentEntity = nullptr;
    int m_currentSubIndex = -1;
    bool m_showSize = false;
    bool m_showDistance = false;
};

} // namespace ZelCore

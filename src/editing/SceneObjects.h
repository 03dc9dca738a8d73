// The objects of a scene as the editing controller adds and takes them
// away: a product's entity and node put in, an object taken out with its
// scene records, effects and light (and the undo record that brings taken
// objects back, or takes added ones away again), a free object name, and
// whether a name is one of the open house's own parts. No Qt.
#pragma once

#include "Operate.h"

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreStringVector.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace ZelCore {

class OgreEditorSystem;
class Selection;
class UndoPlayer;

class SceneObjects
{
public:
    SceneObjects(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, Selection& selection,
                 UndoPlayer& player);
    SceneObjects(const SceneObjects&) = delete;
    SceneObjects& operator=(const SceneObjects&) = delete;

    // An entity of the mesh on a node of the same name under the root,
    // placed, scaled and (unless orientation is ZERO) turned. False, with
    // the reason in the log, when the mesh cannot be had.
    bool add(const std::string& name, const std::string& mesh, Ogre::Quaternion orientation, Ogre::Vector3 scale,
             Ogre::Vector3 position);
    // Takes one object out of the scene without an undo record: its scene
    // records, effects (unless its materials are shared), light and node;
    // the selection is cleared. True also when there is no such node.
    bool remove(const std::string& name);
    // Takes the named objects out of the scene (never the house's own
    // parts) and returns the record that brings them back.
    std::unique_ptr<OperateEntities> removedRecord(const Ogre::StringVector& names);
    // The record of objects that are in the scene now (added by a drop, a
    // clone, a download or a merge), under the record's name.
    std::unique_ptr<OperateEntities> addedRecord(const std::string& name, const std::vector<std::string>& names) const;
    // base + "_" + n for the first n from 2 that names no scene node.
    std::string freeName(const std::string& base) const;
    // Whether a name is one of the open house's own parts.
    bool isHouseEntity(const std::string& name) const;

private:
    OgreEditorSystem& m_engine;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    Selection& m_selection;
    UndoPlayer& m_player;
};

} // namespace ZelCore

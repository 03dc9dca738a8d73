// Clones of the selected objects, made by a drag with Shift (each clone with
// its own material copies) or Alt (sharing the source's materials): the
// clones become the selection and are one undo record. No Qt.
#pragma once

#include <OgrePrerequisites.h>

namespace ZelCore {

class OgreEditorSystem;
class OperateObject;
class UndoList;
class UndoPlayer;

class ObjectCloner
{
public:
    ObjectCloner(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, OperateObject& controller, UndoList& undo,
                 const UndoPlayer& player);
    ObjectCloner(const ObjectCloner&) = delete;
    ObjectCloner& operator=(const ObjectCloner&) = delete;

    // Clones every selected object; with own materials each clone gets
    // copies. The drag that follows moves the clones without a record of
    // its own.
    bool cloneSelection(bool ownMaterials);
    // A clone was made since the last drag ended.
    bool justCloned() const { return m_cloned; }
    void dragEnded() { m_cloned = false; }

private:
    OgreEditorSystem& m_engine;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    OperateObject& m_controller;
    UndoList& m_undo;
    const UndoPlayer& m_player;
    bool m_cloned = false;
};

} // namespace ZelCore

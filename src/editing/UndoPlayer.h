// Applies the records of the undo list to the scene: a record's
// before-state when it is undone, its after-state when it is redone. Objects
// that an undo takes out of the scene keep their scene records, effects and
// lights in the record and come back with them. No Qt.
#pragma once

#include "Operate.h"

#include <OgrePrerequisites.h>

#include <functional>
#include <string>
#include <vector>

struct IZelEffectManager;

namespace ZelCore {

class OgreEditorSystem;
class ZelFileAccess;

class UndoPlayer
{
public:
    // objectsLeaving runs before objects leave the scene (the controller
    // lets go of its selection and current object).
    UndoPlayer(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, std::function<void()> objectsLeaving);
    UndoPlayer(const UndoPlayer&) = delete;
    UndoPlayer& operator=(const UndoPlayer&) = delete;

    void apply(Operate& record, bool undoing);

    // Entity snapshot from a scene entity record and the live entity.
    void saveEntityInfo(const ZelEntityFix* entity, OSM_Entity_Info& out) const;
    // Copies the scene's entity and effect records of the named objects, with
    // their places in the lists, into the record; they go back with the
    // objects.
    void captureSceneRecords(OperateEntities* record, const std::vector<std::string>& names);
    // Puts a sub-entity's material and effects back from a snapshot. With
    // lookKept the sub-entity wears again the material it wore when the
    // snapshot was taken, with its colours and textures: only the effects
    // are asked for again; otherwise the look is made again from the
    // snapshot too.
    void createUndoRedoEffect(const std::string& entityName, const OSM_Effect_Info& info, bool lookKept);

private:
    IZelEffectManager* effects() const;
    ZelFileAccess* sceneLoader() const;
    void takeOutEntities(OperateEntities* record);
    void putBackEntities(OperateEntities* record, bool withEffects);
    void restoreSceneRecords(OperateEntities* record, const std::vector<std::string>& names);
    void applyLightBlock(Ogre::Light* light, const OSM_Light_Info& block);

    OgreEditorSystem& m_engine;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    std::function<void()> m_objectsLeaving;
};

} // namespace ZelCore

// Floor and wall skins: named sets of finishes (picture and its layout) of
// the house's sub-entities, applied to the scene and reverted to the house's
// own pictures.
#pragma once

#include "OwnedList.h"
#include "ZelSceneEffects.h"
#include "ZelSceneText.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class Entity;
class SceneManager;
class SubEntity;
} // namespace Ogre

namespace ZelCore {

class ZelSceneInfo;

// The finish of one sub-entity.
struct FloorWallSkin {
    int subidx = 0;
    char name[kLongNameRoom] = {};      // entity name
    char texture[kLongNameRoom] = {};   // picture file name
    float uscroll = 0.0f;
    float vscroll = 0.0f;
    float uscale = 0.0f;
    float vscale = 0.0f;
    float uvrotate = 0.0f;   // degrees
};

// One skin: a name and its finishes, which it owns.
struct House {
    char name[kShortNameRoom] = {};
    OwnedList<FloorWallSkin> skins;
};

// The picture a sub-entity showed before a skin changed it.
struct ChangedPic {
    int index = 0;
    std::string texture;
};

class CHouseSkin {
public:
    CHouseSkin() = default;
    virtual ~CHouseSkin();
    CHouseSkin(const CHouseSkin&) = delete;
    CHouseSkin& operator=(const CHouseSkin&) = delete;

    // The scene the skins act on: its scene manager, the scene records
    // (picture sizes) and the effects library. Set by the engine for every
    // scene; any may be null, and then nothing is laid on the scene.
    void setSceneMgr(Ogre::SceneManager* sceneMgr) { m_sceneMgr = sceneMgr; }
    void setSceneInfo(ZelSceneInfo* sceneInfo) { m_sceneInfo = sceneInfo; }
    template <class Manager>
    void setEffectMgr(Manager* manager) { m_effects = makeSceneEffects(manager); }
    void setSceneEffects(std::unique_ptr<SceneEffects> effects) { m_effects = std::move(effects); }

    std::string getCurrentSkinName() const { return m_currentSkinName; }
    OwnedList<House>& getHouseInfo() { return m_houseInfo; }

    // Moves the skin iterator to the first skin of that name (or the end).
    OwnedList<House>::iterator& getSkinInfo(const char* skinName);
    // Replaces the records of the skin of that name and returns true, or
    // appends a new skin (which becomes current) and returns false. Takes
    // ownership of the records either way.
    bool writeSkinInfo(const char* skinName, OwnedList<FloorWallSkin> records);
    // Appends one record per sub-entity from its current material.
    void entityToSkin(Ogre::Entity* entity, OwnedList<FloorWallSkin>& records);
    // The records a save keeps under the scheme `schemeName`: of every
    // object the scene knows but does not show with its own product (its
    // placeholder stands in: its package did not load), the records the
    // scheme has for it, as they were read; then, of every object whose
    // finish a skin changed and that the scene shows, its sub-entities as
    // they are now (entityToSkin).
    OwnedList<FloorWallSkin> recordShownSkins(const std::string& schemeName);
    std::vector<std::string> getSkinAlias() const;

    bool replaceFloorWall(std::string skinName);
    // Lays the records (the current skin's when none are given) on the
    // scene. Records of the current skin whose object is gone are dropped
    // from it; records the caller owns are only skipped. An object that shows
    // the placeholder in place of its product gets nothing and keeps its
    // records (its sub-entities are the placeholder's, not the product's).
    void changeSkinPic(const std::vector<FloorWallSkin*>& records);
    void changeSkinPic(const OwnedList<FloorWallSkin>& records) { changeSkinPic(records.view()); }
    void setSkin(std::string entityName);
    void setImgSkin(std::string textureName);
    void scaleImage(Ogre::Entity* entity, Ogre::SubEntity* sub, FloorWallSkin* record);
    bool saveChangePic(std::string entityName, std::string textureName, int index);
    void initSkin();
    OwnedList<FloorWallSkin>::iterator removeEntitySkin(OwnedList<FloorWallSkin>& records,
                                                          std::string entityName, int index);
    void removeHouseSkin(std::string skinName);
    void clearHouseInfo();
    // Forgets the remembered pictures without restoring them (the scene
    // they belonged to is gone).
    void clearChangedPics();

    const std::map<std::string, OwnedList<ChangedPic>>& changedPics() const
    {
        return m_changedPics;
    }
    // Replaces the remembered pictures of an entity's sub-entities.
    void setChangedPics(const std::string& entityName, const std::vector<ChangedPic>& pictures);
    // Keeps, of each entity's remembered pictures, those of the sub-entities
    // it still has: subEntityCount gives their number, or -1 when the
    // entity is gone (then all of its pictures are forgotten).
    void keepChangedPics(const std::function<int(const std::string& entityName)>& subEntityCount);

private:
    friend class TemporarySkin;
    House* currentSkin();
    Ogre::Entity* sceneEntity(const std::string& name) const;
    // The object when the scene shows it with its own product; null when it
    // is not there or shows the placeholder.
    Ogre::Entity* shownEntity(const std::string& name) const;

    std::map<std::string, OwnedList<ChangedPic>> m_changedPics;
    std::string m_currentSkinName;
    OwnedList<House> m_houseInfo;
    OwnedList<House>::iterator m_skinIter = m_houseInfo.end();

    Ogre::SceneManager* m_sceneMgr = nullptr;
    ZelSceneInfo* m_sceneInfo = nullptr;
    std::unique_ptr<SceneEffects> m_effects;
};

} // namespace ZelCore

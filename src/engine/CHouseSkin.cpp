/*
 * Keeps named schemes of texture records and lays them on the sub-entities of the scene. A switch
 * of scheme first puts back the remembered textures, then looks up the new scheme and lays its
 * records one by one, each sub-entity's texture being remembered before it is replaced. Two stores
 * carry this: the scheme list, and a map from entity name to the textures first seen there. The
 * lookup also leaves its result in a shared iterator that the laying step reads, so the order of
 * these calls matters.
 */
#include "CHouseSkin.h"

#include "PlaceholderLook.h"
#include "ZelSceneLog.h"
#include "ZelSceneRecords.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cstring>

namespace ZelCore {

namespace {

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Pass 0 of the sub-entity's technique, or null when it has none.
Ogre::Pass* firstPass(Ogre::SubEntity* sub)
{
    // The material is checked first because SubEntity::getTechnique reads through it.
    if (!sub || !sub->getMaterial())
        return nullptr;
    Ogre::Technique* tech = sub->getTechnique();
    if (!tech || tech->getNumPasses() == 0)
        return nullptr;
    return tech->getPass(0);
}

// Texture unit 0 of pass 0, created when the pass has none.
Ogre::TextureUnitState* firstUnit(Ogre::SubEntity* sub)
{
    Ogre::Pass* pass = firstPass(sub);
    if (!pass)
        return nullptr;
    // This changes the material itself, which other sub-entities may share, so code that only
    // reads a finish goes through existingFirstUnit.
    if (pass->getNumTextureUnitStates() == 0)
        pass->createTextureUnitState();
    return pass->getTextureUnitState(0);
}

// Texture unit 0 of pass 0 when the pass has one. Reading a finish leaves
// the material alone: an empty unit added to a plain-coloured pass moves
// the units its shaders sample (the shadow map among them), and the
// surface shows blotches.
Ogre::TextureUnitState* existingFirstUnit(Ogre::SubEntity* sub)
{
    Ogre::Pass* pass = firstPass(sub);
    return pass && pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0) : nullptr;
}

Ogre::SubEntity* subEntityAt(Ogre::Entity* entity, int index)
{
    // The negative test has to come before the cast: -1 as a size_t would be a huge index.
    if (!entity || index < 0 || static_cast<std::size_t>(index) >= entity->getNumSubEntities())
        return nullptr;
    return entity->getSubEntity(static_cast<std::size_t>(index));
}

} // namespace

CHouseSkin::~CHouseSkin()
{
    clearHouseInfo();
    clearChangedPics();
}

Ogre::Entity* CHouseSkin::sceneEntity(const std::string& name) const
{
    if (!m_sceneMgr || !m_sceneMgr->hasEntity(name))
        return nullptr;
    return m_sceneMgr->getEntity(name);
}

// Null covers two cases, no such entity and one that shows a placeholder, so callers that must
// tell them apart use sceneEntity with showsPlaceholder.
Ogre::Entity* CHouseSkin::shownEntity(const std::string& name) const
{
    Ogre::Entity* entity = sceneEntity(name);
    return showsPlaceholder(entity) ? nullptr : entity;
}

// Returns a reference to m_skinIter itself, not a copy: the next lookup, even one made through
// currentSkin, moves the iterator a caller still holds. A null or unknown name gives end().
OwnedList<House>::iterator& CHouseSkin::getSkinInfo(const char* skinName)
{
    m_skinIter = m_houseInfo.end();
    if (!skinName)
        return m_skinIter;
    m_skinIter = std::find_if(m_houseInfo.begin(), m_houseInfo.end(),
                              [&](House* h) { return std::strcmp(h->name, skinName) == 0; });
    return m_skinIter;
}

House* CHouseSkin::currentSkin()
{
    auto& it = getSkinInfo(m_currentSkinName.c_str());
    return it == m_houseInfo.end() ? nullptr : *it;
}

// Returns true when a scheme of that name existed and had its records replaced, false when a new
// one was added. Only adding makes the scheme the current one.
bool CHouseSkin::writeSkinInfo(const char* skinName, OwnedList<FloorWallSkin> records)
{
    const std::string name = skinName ? skinName : "";
    auto& it = getSkinInfo(name.c_str());
    if (it != m_houseInfo.end()) {
        (*it)->skins = std::move(records);
        return true;
    }
    House* house = m_houseInfo.emplace_back();
    if (!setNameCut(house->name, name))
        SceneLog::critical("ERROR:skin name too long, cut: " + name);
    house->skins = std::move(records);
    // The reference above is this same member, and the list has just grown, so the old position
    // must not be used again. With end() here, changeSkinPic sees no selected scheme until the
    // next lookup.
    m_skinIter = m_houseInfo.end();
    // Takes the stored name, which may have been cut, because currentSkin compares against what is
    // stored.
    m_currentSkinName = house->name;
    return false;
}

// Appends one record for each sub-entity, in index order, and leaves records already in the list
// alone. A sub-entity without a pass still gets a record, with only its index and name filled in.
void CHouseSkin::entityToSkin(Ogre::Entity* entity, OwnedList<FloorWallSkin>& records)
{
    if (!entity)
        return;
    for (std::size_t i = 0; i < entity->getNumSubEntities(); ++i) {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        Ogre::TextureUnitState* unit = existingFirstUnit(sub);
        FloorWallSkin* rec = records.emplace_back();
        rec->subidx = static_cast<int>(i);
        setNameCut(rec->name, entity->getName());
        if (!unit && firstPass(sub)) {
            // A pass without a picture is recorded as a unit without one
            // reads: no texture, scale 1, no scroll, no rotation.
            rec->uscale = 1.0f;
            rec->vscale = 1.0f;
        }
        if (unit) {
            setNameCut(rec->texture, unit->getTextureName());
            rec->uscale = unit->getTextureUScale();
            rec->vscale = unit->getTextureVScale();
            rec->uscroll = unit->getTextureUScroll();
            rec->vscroll = unit->getTextureVScroll();
            rec->uvrotate = unit->getTextureRotate().valueDegrees();
        }
    }
}

// Builds the record list from two sources: scheme records whose object cannot be shown now, then
// the live look of the entities in m_changedPics. The second part goes through shownEntity, so a
// placeholder's records are not added twice. Entities that are not in m_changedPics add nothing of
// their own look.
OwnedList<FloorWallSkin> CHouseSkin::recordShownSkins(const std::string& schemeName)
{
    OwnedList<FloorWallSkin> records;
    // What the scene could not show keeps what the scheme had for it.
    const auto scheme = std::find_if(m_houseInfo.begin(), m_houseInfo.end(),
                                     [&](const House* h) { return schemeName == h->name; });
    if (scheme != m_houseInfo.end()) {
        for (const FloorWallSkin* rec : (*scheme)->skins) {
            const bool standsIn = showsPlaceholder(sceneEntity(rec->name));
            // The scene has no such entity but its scene record still names it. An object missing
            // from both is left out of the result.
            const bool unbuilt = !sceneEntity(rec->name) && m_sceneInfo && m_sceneInfo->findEntity(rec->name);
            if (standsIn || unbuilt)
                records.emplace_back(*rec);
        }
    }
    for (const auto& changed : m_changedPics)
        if (Ogre::Entity* entity = shownEntity(changed.first))
            entityToSkin(entity, records);
    return records;
}

std::vector<std::string> CHouseSkin::getSkinAlias() const
{
    std::vector<std::string> names;
    for (const House* h : m_houseInfo)
        names.push_back(h->name);
    return names;
}

bool CHouseSkin::replaceFloorWall(std::string skinName)
{
    SceneLog::normal("NORMAL:初始化墙纸");
    // Surfaces the new scheme does not cover would otherwise keep the previous scheme's picture.
    // This runs before the lookup, so an unknown name also puts the saved textures back, and then
    // returns false with the current name unchanged.
    initSkin();
    House* house = nullptr;
    // Besides finding the scheme, this points m_skinIter at it, which changeSkinPic needs to
    // recognise the records as the scheme's own.
    auto& it = getSkinInfo(skinName.c_str());
    if (it != m_houseInfo.end())
        house = *it;
    if (!house)
        return false;
    m_currentSkinName = skinName;
    changeSkinPic(house->skins);
    return true;
}

// Lays the given records, or those of the scheme at m_skinIter when the list is empty. Records of
// placeholders are passed over and kept; those of vanished objects are dropped if the scheme owns
// them.
void CHouseSkin::changeSkinPic(const std::vector<FloorWallSkin*>& given)
{
    // Without a scene there is nothing to lay the records on, and no reason
    // to drop any of them.
    if (!m_sceneMgr)
        return;
    House* skin = m_skinIter != m_houseInfo.end() ? *m_skinIter : nullptr;
    // A copy of the pointers, since the scheme's own list may shrink while the loop runs.
    std::vector<FloorWallSkin*> records = given;
    if (records.empty()) {
        if (!skin)
            return;
        records = skin->skins.view();
    }
    // Records of a skin of the list may be dropped from it; records the
    // caller owns are only skipped.
    const bool ownedBySkin = skin && std::all_of(records.begin(), records.end(), [&](FloorWallSkin* r) {
        // One foreign record is enough to make the whole list count as the caller's, and then
        // nothing is dropped.
        return std::find(skin->skins.begin(), skin->skins.end(), r) != skin->skins.end();
    });

    // The index moves on only when the record stays. With A, B, B, C and B gone from the scene,
    // step 1 removes both B entries and index 1 is then C.
    for (std::size_t i = 0; i < records.size();) {
        FloorWallSkin* rec = records[i];
        Ogre::Entity* entity = sceneEntity(rec->name);
        if (showsPlaceholder(entity)) {
            ++i;
            continue;
        }
        if (entity) {
            if (Ogre::SubEntity* sub = subEntityAt(entity, rec->subidx)) {
                // Only a record with a picture gives a plain pass a unit.
                Ogre::TextureUnitState* unit = rec->texture[0] ? firstUnit(sub) : existingFirstUnit(sub);
                if (unit || firstPass(sub)) {
                    // Must come before scaleImage, which replaces the texture name being saved. A
                    // pass without a unit is saved with an empty name.
                    saveChangePic(rec->name, unit ? unit->getTextureName() : std::string(), rec->subidx);
                    scaleImage(entity, sub, rec);
                }
            }
            ++i;
            continue;
        }
        if (!ownedBySkin) {
            ++i;
            continue;
        }
        // The skin destroys the gone object's records; its others stay.
        const std::string gone = rec->name;
        // The pointers leave the working list before their records are destroyed, because the test
        // reads each record's name. The name is copied above for the same reason: rec is among
        // those destroyed.
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [&](FloorWallSkin* r) { return gone == r->name; }),
                      records.end());
        removeEntitySkin(skin->skins, gone, -1);
    }
}

// Looks at the first record of the entity in the current scheme and lays that one alone.
void CHouseSkin::setSkin(std::string entityName)
{
    House* skin = currentSkin();
    if (!skin)
        return;
    auto rec = std::find_if(skin->skins.begin(), skin->skins.end(),
                            [&](FloorWallSkin* r) { return entityName == r->name; });
    if (rec == skin->skins.end())
        return;
    Ogre::Entity* entity = shownEntity(entityName);
    if (!entity)
        return;
    Ogre::SubEntity* sub = subEntityAt(entity, (*rec)->subidx);
    if (!sub) {
        SceneLog::normal("NORMAL:\n删除该子物体皮肤");
        SceneLog::normal(entityName);
        // An index of -1 drops all records of this entity from the scheme, not just the one whose
        // sub-entity is missing.
        removeEntitySkin(skin->skins, entityName, -1);
        return;
    }
    Ogre::Pass* pass = firstPass(sub);
    if (pass && pass->getNumTextureUnitStates() > 0)
        scaleImage(entity, sub, *rec);
}

// Lays again each record of the current scheme that uses this texture, skipping entities that are
// missing or show a placeholder.
void CHouseSkin::setImgSkin(std::string textureName)
{
    House* skin = currentSkin();
    if (!skin)
        return;
    for (FloorWallSkin* rec : skin->skins) {
        if (textureName != rec->texture)
            continue;
        Ogre::Entity* entity = shownEntity(rec->name);
        Ogre::SubEntity* sub = subEntityAt(entity, rec->subidx);
        if (!sub)
            continue;
        Ogre::TextureUnitState* unit = firstUnit(sub);
        if (!unit)
            continue;
        if (m_sceneInfo) {
            if (ZelSingleResource* res = m_sceneInfo->findResource(rec->texture)) {
                // The two lists grow together, one entry each per entity, and the search keeps an
                // entity from being entered twice.
                if (std::find(res->entityNames.begin(), res->entityNames.end(), rec->name)
                    == res->entityNames.end()) {
                    res->entityNames.push_back(rec->name);
                    res->meshNames.push_back(rec->texture);
                }
            }
        }
        saveChangePic(rec->name, unit->getTextureName(), rec->subidx);
        scaleImage(entity, sub, rec);
    }
}

void CHouseSkin::scaleImage(Ogre::Entity* entity, Ogre::SubEntity* sub, FloorWallSkin* record)
{
    if (!entity || !sub || !record)
        return;
    const bool picture = startsWith(entity->getName().c_str(), "pic");
    if (picture && m_sceneInfo) {
        for (ZelSingleResource* res : m_sceneInfo->resources) {
            if (std::find(res->entityNames.begin(), res->entityNames.end(), entity->getName())
                == res->entityNames.end())
                continue;
            const std::string& size = res->resourceText;
            if (!size.empty()) {
                // The text is width and depth around an x, where 50 units make a scale of 1:
                // "150x100" gives a node scale of 3, 1, 2.
                const std::size_t x = size.find('x');
                const double first = leadingReal(size.substr(0, x));
                const double second = x == std::string::npos ? 0.0 : leadingReal(size.substr(x + 1));
                if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
                    node->setScale(1, 1, 1);
                    node->setScale(static_cast<Ogre::Real>(first / 50.0), 1,
                                   static_cast<Ogre::Real>(second / 50.0));
                }
            }
            // The first resource that lists the entity decides, even when its size text is empty.
            break;
        }
    }
    // For entity names starting with "pic" or "Ditan" the record's uscale and vscale are not
    // applied; scroll and rotation still are.
    const bool withoutTiling = picture || startsWith(entity->getName().c_str(), "Ditan");
    Ogre::Technique* tech = sub->getMaterial() ? sub->getTechnique() : nullptr;
    // A sub-entity recorded without a picture (its unit shows none) keeps
    // what it shows: OGRE refuses a picture without a name.
    if (!tech || !m_effects || record->texture[0] == '\0')
        return;
    for (unsigned short p = 0; p < tech->getNumPasses(); ++p) {
        if (!m_effects->setTextureLayout(sub, record->texture, record->uscroll, record->vscroll,
                                         record->uvrotate)) {
            SceneLog::critical(std::string("ERROR:skin picture not laid: ") + record->texture);
            continue;
        }
        if (!withoutTiling)
            m_effects->setTextureScale(sub, record->uscale, record->vscale);
    }
}

bool CHouseSkin::saveChangePic(std::string entityName, std::string textureName, int index)
{
    OwnedList<ChangedPic>& pics = m_changedPics[entityName];
    const bool known = std::any_of(pics.begin(), pics.end(),
                                   [&](ChangedPic* p) { return p->index == index; });
    if (!known) {
        ChangedPic* pic = pics.emplace_back();
        pic->index = index;
        pic->texture = textureName;
    }
    return true;
}

// Writes the saved textures back with a tile scale of 1. The saved entries stay in the map, so
// this can run again before each change of scheme.
void CHouseSkin::initSkin()
{
    for (const auto& entry : m_changedPics) {
        Ogre::Entity* entity = sceneEntity(entry.first);
        if (!entity)
            continue;
        for (const ChangedPic* pic : entry.second) {
            Ogre::SubEntity* sub = subEntityAt(entity, pic->index);
            Ogre::Technique* tech = sub && sub->getMaterial() ? sub->getTechnique() : nullptr;
            if (!tech)
                continue;
            for (unsigned short p = 0; p < tech->getNumPasses(); ++p) {
                Ogre::Pass* pass = tech->getPass(p);
                // Only existing units are written; a pass without one is left without one.
                if (pass->getNumTextureUnitStates() == 0)
                    continue;
                Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
                unit->setTextureName(pic->texture, Ogre::TEX_TYPE_2D);
                unit->setTextureScale(1, 1);
            }
        }
    }
}

// With index -1 all records of the entity go, otherwise the first match only. Returns the position
// after the last removed record, or end() when nothing matched; end() also results when the
// removed record was the last in the list. The name is taken by value, so it outlives the records
// erased here.
OwnedList<FloorWallSkin>::iterator CHouseSkin::removeEntitySkin(
    OwnedList<FloorWallSkin>& records, std::string entityName, int index)
{
    auto it = records.begin();
    auto after = records.end();
    bool removed = false;
    while (it != records.end()) {
        if (entityName != (*it)->name || (index != -1 && (*it)->subidx != index)) {
            ++it;
            continue;
        }
        it = records.erase(it);
        after = it;
        removed = true;
        if (index != -1)
            break;
    }
    return removed ? after : records.end();
}

void CHouseSkin::removeHouseSkin(std::string skinName)
{
    auto& it = getSkinInfo(skinName.c_str());
    if (it == m_houseInfo.end())
        return;
    // The saved textures go back whenever some scheme is current, even if a different one is being
    // removed. initSkin does no lookup, so the iterator still points at the scheme to erase.
    if (!m_currentSkinName.empty()) {
        initSkin();
        m_currentSkinName.clear();
    }
    m_houseInfo.erase(it);
    // The erased position is no longer valid, and changeSkinPic would read it.
    m_skinIter = m_houseInfo.end();
}

// Forgets the schemes only: the scene and the saved textures are not touched, so initSkin can
// still restore them.
void CHouseSkin::clearHouseInfo()
{
    m_currentSkinName.clear();
    m_houseInfo.clear();
    m_skinIter = m_houseInfo.end();
}

// Replaces what was saved for the entity, where saveChangePic would keep the older texture. An
// empty list still leaves an entry, so recordShownSkins goes on recording that entity.
void CHouseSkin::setChangedPics(const std::string& entityName, const std::vector<ChangedPic>& pictures)
{
    OwnedList<ChangedPic>& list = m_changedPics[entityName];
    list.clear();
    for (const ChangedPic& pic : pictures)
        list.emplace_back(pic);
}

// Fits the saved textures to the entities as the callback counts them. A negative count drops the
// entity; a count of 2 keeps indexes 0 and 1 and drops 2 and up; a count of 0 empties the list but
// keeps the entry.
void CHouseSkin::keepChangedPics(const std::function<int(const std::string&)>& subEntityCount)
{
    for (auto entry = m_changedPics.begin(); entry != m_changedPics.end();) {
        const int count = subEntityCount(entry->first);
        if (count < 0) {
            entry = m_changedPics.erase(entry);
            continue;
        }
        entry->second.removeIf([&](const ChangedPic* p) { return p->index >= count; });
        ++entry;
    }
}

// After this initSkin has nothing to put back, and the next saveChangePic takes whatever is shown
// then as the texture to return to.
void CHouseSkin::clearChangedPics()
{
    m_changedPics.clear();
}

} // namespace ZelCore

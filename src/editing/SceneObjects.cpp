/*
 * Adds objects to the scene and takes them out, with undo records for both directions. An object
 * is one name shared by a scene node, its entity or light, and its entries in the loader's
 * records, so lookups go by that name. removedRecord first copies the state of the objects and
 * only then hands their names to remove, which tears down records, effects, light, selection and
 * node in that order. Without a scene loader or an effects manager, the steps that need them are
 * skipped.
 */
#include "SceneObjects.h"

#include "OperateObjectShared.h"
#include "Selection.h"
#include "UndoPlayer.h"
#include "ZelSceneText.h"

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <algorithm>

namespace ZelCore {

using namespace editing;

SceneObjects::SceneObjects(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, Selection& selection,
                           UndoPlayer& player)
    : m_engine(engine), m_sceneMgr(sceneManager), m_selection(selection), m_player(player)
{
}

std::string SceneObjects::freeName(const std::string& base) const
{
    // With base "chair" and nodes chair_2 and chair_3 present, the result is chair_4. Nothing is
    // reserved: two calls with no add in between return the same name.
    for (int n = 2;; ++n) {
        const std::string name = base + "_" + std::to_string(n);
        if (!m_sceneMgr->hasSceneNode(name))
            return name;
    }
}

bool SceneObjects::add(const std::string& name, const std::string& mesh, Ogre::Quaternion orientation,
                       Ogre::Vector3 scale, Ogre::Vector3 position)
{
    Ogre::Entity* entity = nullptr;
    try {
        entity = m_sceneMgr->createEntity(name, mesh, Ogre::RGN_AUTODETECT);
        Ogre::SceneNode* node = m_sceneMgr->getRootSceneNode()->createChildSceneNode(name, Ogre::Vector3::ZERO,
                                                                                     Ogre::Quaternion::IDENTITY);
        node->attachObject(entity);
        node->setPosition(position);
        node->setScale(scale);
        // ZERO is no valid rotation, so it can mark that none was given; the node then keeps
        // IDENTITY.
        if (orientation != Ogre::Quaternion::ZERO)
            node->setOrientation(orientation);
        return true;
    } catch (const Ogre::Exception& e) {
        // An entity exists here when a later step threw, for example because a node of this name
        // is already there. If createEntity itself threw, the pointer is still null and an older
        // entity of that name stays untouched.
        if (entity)
            m_sceneMgr->destroyEntity(entity);
        const bool notFound = dynamic_cast<const Ogre::FileNotFoundException*>(&e) != nullptr;
        if (notFound)
            logLine("ERROR:模型文件未找到或名称不正确.", Ogre::LML_CRITICAL);
        // The package stays where it is: a name that differs only in case,
        // or a damaged package, must not cost the user the file.
        logLine(std::string("ERROR错误类型:") + (notFound ? "ERR_FILE_NOT_FOUND" : "other") + " "
                 + e.getFullDescription(), Ogre::LML_CRITICAL);
        return false;
    }
}

bool SceneObjects::isHouseEntity(const std::string& name) const
{
    ZelFileAccess* loader = m_engine.getSceneLoader();
    if (!loader || name.empty())
        return false;
    const ZelSingleResource* house = loader->records().findResource(housePackageOfScene(loader->records().filePath));
    return house && std::find(house->entityNames.begin(), house->entityNames.end(), name) != house->entityNames.end();
}

std::unique_ptr<OperateEntities> SceneObjects::addedRecord(const std::string& name,
                                                           const std::vector<std::string>& names) const
{
    auto record = std::make_unique<OperateEntities>();
    record->name = name;
    record->removed = false;
    ZelFileAccess* loader = m_engine.getSceneLoader();
    for (const std::string& entityName : names) {
        // The index operator makes the entry even when no record is found below, so each given
        // name is in the result, if need be with a default snapshot.
        OSM_Entity_Info& snapshot = record->entities[entityName];
        if (loader)
            if (ZelEntityNode* entry = loader->records().findEntity(entityName))
                m_player.saveEntityInfo(entry->entity.get(), snapshot);
    }
    return record;
}

std::unique_ptr<OperateEntities> SceneObjects::removedRecord(const Ogre::StringVector& names)
{
    auto record = std::make_unique<OperateEntities>();
    record->name = OPERATE_GROUP_NAME;
    record->removed = true;
    ZelFileAccess* loader = m_engine.getSceneLoader();

    std::vector<std::string> removing;
    for (const std::string& name : names) {
        // The entries made so far serve as the duplicate check: a name listed twice is captured
        // and removed once.
        if (isHouseEntity(name) || record->entities.count(name))
            continue;
        OSM_Entity_Info& snapshot = record->entities[name];
        if (loader) {
            if (ZelEntityNode* entry = loader->records().findEntity(name))
                m_player.saveEntityInfo(entry->entity.get(), snapshot);
        }
        // Visibility, shadows and the world transform are taken from the live entity over whatever
        // the record said; mesh name and materials are filled in only when the record gave none.
        if (m_sceneMgr->hasEntity(name)) {
            Ogre::Entity* entity = m_sceneMgr->getEntity(name);
            snapshot.visible = entity->getVisible();
            snapshot.castShadows = entity->getCastShadows();
            if (snapshot.meshName.empty() && entity->getMesh())
                snapshot.meshName = entity->getMesh()->getName();
            if (snapshot.materials.empty())
                for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
                    snapshot.materials[static_cast<int>(i)] = entity->getSubEntity(i)->getMaterialName();
            if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
                snapshot.position = node->_getDerivedPosition();
                snapshot.orientation = node->_getDerivedOrientation();
                snapshot.scale = node->_getDerivedScale();
            }
        }
        if (!isLightName(name)) {
            // Every effect record of the object, so that undo restores them all.
            std::vector<OSM_Effect_Info>& list = record->effects[name];
            if (loader)
                for (ZelEntityEffect* effect : loader->records().findEffects(name, -1)) {
                    OSM_Effect_Info info;
                    if (loader->records().getEffectInfo(name, effect->index, &info))
                        list.push_back(info);
                }
        } else {
            if (m_sceneMgr->hasLight(name) && loader)
                loader->records().getLightInfo(m_sceneMgr->getLight(name), &snapshot.light);
        }
        removing.push_back(name);
    }
    // The scene records are captured for all names together before the first removal, because the
    // loop below drops the records object by object.
    m_player.captureSceneRecords(record.get(), removing);
    for (std::string name : removing) {
        // The light's record is dropped here because remove handles only entity and effect
        // records, and returns early when no node has the name.
        if (isLightName(name) && loader)
            loader->records().removeLight(name);
        remove(name);
    }
    return record;
}

bool SceneObjects::remove(const std::string& name)
{
    if (!m_sceneMgr->hasSceneNode(name))
        return true;
    try {
        IZelEffectManager* manager = m_engine.getEffectsManager();
        ZelFileAccess* loader = m_engine.getSceneLoader();
        if (loader)
            loader->records().removeEntity(name);
        // An object found in a shared material list only leaves that list and its effects stay,
        // since other objects may use the same materials. An object in no list loses its effects
        // and their records.
        if (manager && loader) {
            bool shared = false;
            for (auto it = loader->sharedMaterials().begin(); it != loader->sharedMaterials().end(); ++it) {
                auto& list = it->second;
                auto at = std::find(list.begin(), list.end(), name);
                if (at == list.end())
                    continue;
                shared = true;
                list.erase(at);
                if (list.empty())
                    loader->sharedMaterials().erase(it);
                // The erase above may have invalidated the iterator, so the loop must end here; at
                // most one list changes per call.
                break;
            }
            if (!shared) {
                if (m_sceneMgr->hasEntity(name))
                    manager->removeAllEffects(m_sceneMgr->getEntity(name));
                loader->records().removeEffects(name, -1);
            }
        } else if (loader) {
            loader->records().removeEffects(name, -1);
        }
        if (isLightName(name) && m_sceneMgr->hasLight(name)) {
            Ogre::Light* light = m_sceneMgr->getLight(name);
            // The manager has to let go of the light while the pointer is still valid, so before
            // destroyLight.
            if (manager) {
                manager->removeShadowLight(light);
                manager->refreshShadows(0);
            }
            m_sceneMgr->destroyLight(light);
        }
        // clear takes measure boxes only off attached objects, so it has to run before
        // detachAllObjects. It leaves the current node alone, which is why that one is checked
        // separately below.
        m_selection.clear();
        Ogre::SceneNode* node = m_sceneMgr->getSceneNode(name);
        if (m_selection.currentNode() == node)
            m_selection.forgetCurrent();
        node->detachAllObjects();
        node->setVisible(false, true);
        node->removeAndDestroyAllChildren();
        if (m_sceneMgr->hasEntity(name))
            m_sceneMgr->destroyEntity(name);
        m_sceneMgr->destroySceneNode(node);
        return true;
    } catch (const std::exception&) {
        // Ogre's exceptions derive from std::exception and arrive here too. Nothing is rolled
        // back, so records and effects may already be gone when false is returned.
        logLine("ERROR:删除模型错误!", Ogre::LML_CRITICAL);
        return false;
    }
}

} // namespace ZelCore

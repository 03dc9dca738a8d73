// Loading a scene's products and finishing product downloads.
#include "OperateObject.h"

#include "CHouseSkin.h"
#include "OgreEditorSystem.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"
#include "ZelZipArchive.h"
#include "EngineLog.h"

#include <IZelEffectManager.h>

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <cstring>

namespace ZelCore {

namespace {

// Matches anywhere in the text and minds case: "User" is found in "Data/User/a" but not in "user".
bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// "http://" + the configured server + "/UploadFiles/Products/".
std::string productBaseUrl(const std::string& programFolder)
{
    const std::string server
        = ZelPlatform::getProfileString("ServerIP", "server", std::string(), programFolder + "serInfo.ini");
    // Without a server there is no address: never one without a host.
    if (server.empty())
        return std::string();
    // Ends in a slash because createEntityList appends "file/" or "pic/" straight to it. An empty
    // result makes that method leave the entry's url empty too.
    return "http://" + server + "/" + "UploadFiles/Products/";
}

} // namespace

// The order of steps matters. The first createEntityList pass swaps placeholders for the meshes of
// packages already on disk, which destroys entities and creates new ones. The self-illumination
// colours are set on sub-entities, so they come after it; set earlier, they would go with the old
// entities. Pictures come last, in a second pass over the same resources.
void OperateObject::loadSceneOsm()
{
    OgreEditorSystem& engine = m_engine;
    ZelFileAccess* loader = engine.getSceneLoader();
    if (!loader)
        return;
    createEntityList(loader->records().resources.view(), true, false);

    logLine("NORMAL:\n设置全局光");
    for (ZelEntityNode* node : loader->records().entities) {
        if (!node || !node->entity)
            continue;
        const std::string name = node->entity->name;
        // Skips names such as "light01", though not "mainlight", which has the word in another
        // place. hasEntity is asked before getEntity because Ogre throws for an unknown name.
        if (name.compare(0, 5, "light") == 0 || !m_sceneMgr->hasEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
            loader->setEffectColor(entity->getSubEntity(i), loader->records().selfIllumination, EK_SELFILLUMINATION);
    }

    logLine("NORMAL:\n创建效果");
    engine.setIsInitEffect(loader->createEffect(m_sceneMgr, loader->records().effects));

    logLine("NORMAL:\n创建皮肤");
    // The same list again, now for pictures. The first pass stepped over them without marking them
    // loaded, so they are still open here.
    createEntityList(loader->records().resources.view(), true, true);

    if (engine.getAddEffect())
        loader->setImprotSceneEffect(m_sceneMgr);

    // A scene that records no lights of its own falls back on "mainlight", if the scene manager
    // has one.
    if (loader->records().lights.empty() && m_sceneMgr->hasLight("mainlight"))
        m_sceneMgr->getLight("mainlight")->setVisible(true);
}

// Turns resources into entries of m_downloads and finishes those whose file is already present
// through CallBackDownloadComplete. Entries of absent files stay queued until that method is
// called with their key. Packages are handled when picturePass is false and pictures when it is
// true; a resource of the other sort is passed over untouched, so a later call can take it.
bool OperateObject::createEntityList(std::vector<ZelSingleResource*> resources, bool continueAfterLocal,
                                     bool picturePass)
{
    OgreEditorSystem& engine = m_engine;
    // The service's product folder; the settings file is read once per pass.
    const std::string base = productBaseUrl(engine.getExePath());
    for (ZelSingleResource* resource : resources) {
        if (!resource || resource->loaded)
            continue;
        const std::string name = resource->name;
        const std::string path = resource->path;
        // The last dot counts, so "a.b.zip" gives "zip". A name without a dot stands as its own
        // extension, so a file called just "zip" counts as a package.
        const std::size_t dot = name.rfind('.');
        const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);

        std::string key;
        int kind = 0;
        std::string url;
        std::string text = resource->resourceText;
        // The first matching branch wins, so the order of the tests is part of the rule: a path
        // with "User" is decided before noPath, and noPath before the extension. For example, path
        // "User" with name "sofa.zip" gives the key "User/UserZip/sofa.zip" and kind 1. The user
        // and noPath branches leave url empty.
        if (contains(path, "User") && contains(name, "zip")) {
            if (picturePass)
                continue;
            key = "User/UserZip/" + name;
            kind = 1;
        } else if (contains(path, "User")) {
            if (!picturePass)
                continue;
            key = "User/UserPic/" + name;
            kind = 2;
        } else if (resource->noPath) {
            if (picturePass)
                continue;
            // The current scene's name is part of the key, so packages of the same name in two
            // scenes get separate entries.
            key = "Module/House/" + engine.getCurrentScene() + "/" + name;
            kind = 1;
            text.clear();
        } else if (extension == "zip") {
            if (picturePass)
                continue;
            key = "Module/Mesh/" + name;
            kind = 1;
            if (!base.empty())
                url = base + "file/" + path + "/" + name;
        } else if (!contains(name, "zip")) {
            // Whatever does not have "zip" in its name counts as a picture, whatever its
            // extension.
            if (!picturePass)
                continue;
            key = "Module/Pic/" + name;
            kind = 2;
            if (!base.empty())
                url = base + "pic/" + path + "/" + name;
        } else {
            // Reached by names such as "a.zip.bak", which contain "zip" but end in something else.
            // They are skipped in both passes and stay unloaded.
            continue;
        }

        // An entry still waiting under the same key is kept as it is; the second resource does not
        // add its names to it. Once the first has been completed and erased, the same key gets a
        // new entry.
        if (m_downloads.find(key) == m_downloads.end()) {
            // The queue holds a raw pointer and owns the entry. CallBackDownloadComplete deletes
            // it when the work is done.
            auto* entry = new SDownLoadedQueue;
            entry->fileName = name;
            entry->folder = path;
            entry->kind = kind;
            entry->url = url;
            entry->resourceText = text;
            entry->entityNames = resource->entityNames;
            entry->meshNames = resource->meshNames;
            m_downloads[key] = entry;
        }
        if (resource->present) {
            // Passing true tells the callback that the file is already on disk, so it skips
            // saving, and also the undo records and per-object effects meant for newly downloaded
            // products.
            CallBackDownloadComplete(key, true);
            resource->loaded = true;
            // With continueAfterLocal false, a call finishes one present resource and stops; the
            // loaded flag makes the next call go on with the one after it.
            if (!continueAfterLocal)
                break;
        }
    }
    engine.setInitScene(true);
    return true;
}

// Finishes the entry stored under key: kind 1 mounts a package and swaps placeholders for its
// meshes, 2 applies a picture, 3 merges a module, and 0 asks for a scene load once its two files
// are there. An unknown key returns at once, so a second completion of a finished entry does
// nothing.
void OperateObject::CallBackDownloadComplete(std::string key, bool local)
{
    auto found = m_downloads.find(key);
    if (found == m_downloads.end())
        return;
    SDownLoadedQueue* entry = found->second;
    OgreEditorSystem& engine = m_engine;
    ZelFileAccess* loader = engine.getSceneLoader();
    try {
        if (!local)
            saveDownloaded(entry->fileName);
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        switch (entry->kind) {
        case 1: {
            const std::size_t dot = entry->fileName.rfind('.');
            // The resource group is the file name without its last extension: "sofa.zip" gives the
            // group "sofa".
            const std::string group = dot == std::string::npos ? entry->fileName : entry->fileName.substr(0, dot);
            // A house folder unpacked under lower-case names holds the
            // package its scene names in other letters; a user's package
            // may keep a GB2312 name on disk.
            const std::string location =
                ZelPlatform::existingPathIgnoringCase(ZelPlatform::existingStoredPath(key));
            // Adding and initialising happen once per location and group. A package used again
            // finds its location registered and goes straight to the swap.
            if (!groups.resourceLocationExists(location, group)) {
                groups.addResourceLocation(location, "Zip", group, false);
                groups.initialiseResourceGroup(group);
            }
            // The two name lists run in parallel: placeholder i receives mesh i. With three names
            // and two meshes, the third placeholder stays as it is. Names not in the scene are
            // skipped too.
            for (std::size_t i = 0; i < entry->entityNames.size(); ++i) {
                const std::string& placeholder = entry->entityNames[i];
                if (!m_sceneMgr->hasEntity(placeholder) || i >= entry->meshNames.size())
                    continue;
                // The inner try keeps a failure to its own placeholder: it is logged, and the loop
                // goes on with the next one.
                try {
                    Ogre::Entity* old = m_sceneMgr->getEntity(placeholder);
                    Ogre::SceneNode* node = old->getParentSceneNode();
                    if (!node)
                        continue;
                    // Read before the swap because the new entity is named after the node.
                    const std::string nodeName = node->getName();
                    const Ogre::Vector3 position = node->_getDerivedPosition();
                    const Ogre::Vector3 scale = node->_getDerivedScale();
                    const Ogre::Quaternion orientation = node->_getDerivedOrientation();
                    const bool visible = old->getVisible();
                    const bool castShadows = old->getCastShadows();
                    const Ogre::uint32 flags = old->getQueryFlags();
                    // A selected placeholder leaves the selection before it
                    // goes, and its product takes its place there.
                    const bool selected = isObjInSelVector(old);
                    if (selected)
                        removeObjFromVec(old);
                    // Compared while the old entity still exists. Without the update further down,
                    // m_curEntity would go on pointing at a destroyed entity.
                    const bool current = m_curEntity == old;
                    node->detachAllObjects();
                    // Has to come before createEntity: Ogre refuses a second entity of the same
                    // name, and the placeholder may share its node's name.
                    m_sceneMgr->destroyEntity(old);
                    Ogre::Entity* entity = m_sceneMgr->createEntity(nodeName, entry->meshNames[i],
                                                                    Ogre::RGN_AUTODETECT);
                    entity->setCastShadows(castShadows);
                    entity->setQueryFlags(flags);
                    node->setVisible(visible, true);
                    node->setPosition(position);
                    node->setOrientation(orientation);
                    node->setScale(scale);
                    node->attachObject(entity);
                    if (current)
                        m_curEntity = entity;
                    if (selected)
                        addObjToSelVector(entity);
                    // The steps below are for newly downloaded products. For a scene loaded from
                    // disk, loadSceneOsm creates the effects itself, and loading should leave no
                    // undo records.
                    if (local)
                        continue;
                    // The scene's own effect is tried first; the scripts inside the package are
                    // read when there is no loader or it reports failure.
                    if (!loader || !loader->createSingleEffect(nodeName))
                        engine.getZipArchive()->loadEffectScripts("Module/Mesh/" + entry->fileName,
                                                                  entity->getMesh()->getName(), nodeName);
                    if (CHouseSkin* skins = engine.getHouseSkin())
                        skins->setSkin(nodeName);
                    if (loader)
                        loader->records().addEntity(entity);
                    // A replacement's product has come: the old object
                    // leaves now, in the same step.
                    const auto replacing = m_pendingReplacements.find(nodeName);
                    const std::string replaced = replacing == m_pendingReplacements.end() ? std::string()
                                                                                          : replacing->second;
                    const bool replaces =
                        !replaced.empty() && m_sceneMgr->hasEntity(replaced) && !isHouseEntity(replaced);
                    if (replaces) {
                        // Wraps the removal and the addition below in one compound, so the
                        // replacement is recorded as a unit. endCompound has to follow the added
                        // record, or that record would fall outside it.
                        beginCompound(OperateCompound::Purpose::Replace, group);
                        operateEnd(removedRecord({replaced}));
                    }
                    operateEnd(addedRecord(nodeName, {nodeName}));
                    if (replaces)
                        endCompound();
                } catch (const std::exception&) {
                    logLine("ERROR:替换模型错误!", Ogre::LML_CRITICAL);
                    logLine(placeholder, Ogre::LML_CRITICAL);
                }
            }
            // Drops the pending entries for the listed names, including those whose swap was
            // skipped or failed, so they cannot take effect on a later download.
            for (const std::string& placeholder : entry->entityNames)
                m_pendingReplacements.erase(placeholder);
            // Done once after the loop, not per swapped mesh.
            if (IZelEffectManager* effects = engine.getEffectsManager())
                effects->refreshShadows(0);
            break;
        }
        case 2: {
            // The first entity name decides the use: if it is in the scene the picture goes on
            // that object, otherwise it becomes a house skin image.
            const std::string target = entry->entityNames.empty() ? std::string() : entry->entityNames.front();
            if (!target.empty() && m_sceneMgr->hasEntity(target)) {
                applyDownloadedPicture(key, *entry);
                break;
            }
            if (CHouseSkin* skins = engine.getHouseSkin()) {
                std::string folder = "Module/Pic/";
                // A folder starting with a dot is reduced to what follows its first backslash,
                // with the dots removed: "..\Data\" becomes "Data\". Without a backslash the
                // folder ends up empty, and the file is looked for directly under the program
                // folder.
                if (!entry->folder.empty() && entry->folder[0] == '.') {
                    const std::size_t backslash = entry->folder.find('\\');
                    folder.clear();
                    if (backslash != std::string::npos)
                        for (char c : entry->folder.substr(backslash + 1))
                            if (c != '.')
                                folder += c;
                }
                // The user folder overrides whatever was worked out above.
                if (contains(key, "User"))
                    folder = "User/UserPic/";
                engine.getZipArchive()->loadScrambledTexture(
                    ZelPlatform::existingStoredPath(engine.getExePath() + folder + entry->fileName), entry->fileName);
                skins->setImgSkin(entry->fileName);
            }
            break;
        }
        case 3: {
            std::string temp = "temp_module_entity";
            // The temporary entity goes and the current pointers are reset before the merge, so
            // they do not keep pointing at something removed.
            removeEntity(temp);
            m_curNode = nullptr;
            m_curEntity = nullptr;
            mergeModule(ZelPlatform::existingStoredPath(engine.getExePath() + key));
            m_dropPosition = Ogre::Vector3::ZERO;
            break;
        }
        case 0: {
            // Cuts the key down to the scene's name: "Module/House/room.zip" gives "room.zip",
            // then "room". The cut is at the first dot, so "a.b.zip" would give "a".
            std::string name = key.substr(key.rfind('/') + 1);
            name = name.substr(0, name.find('.'));
            // A scene needs both its .zip and its .osm. The first to arrive finds the other
            // missing and does nothing more; the second one triggers the load request.
            if (engine.isDownloaded(name + ".zip") && engine.isDownloaded(name + ".osm")) {
                engine.setIsInitialised(false);
                engine.setSceneState(SCENE_LOAD_REQUESTED);
                engine.setFilePath("Module/House/" + name + ".osm");
            }
            break;
        }
        default:
            break;
        }
        // Has to run before the delete below, since it is handed the entry. These two kinds are
        // the ones createEntityList queues from the resource list.
        if ((entry->kind == 1 || entry->kind == 2) && loader)
            loader->records().updateResource(entry);
        // An exception thrown above skips these two lines, so the entry then stays queued under
        // its key.
        delete entry;
        m_downloads.erase(found);
    } catch (const std::exception&) {
        logLine("CallBackDownloadComplete Error!", Ogre::LML_CRITICAL);
    }
}

// Puts a picture on its target sub-entity, then fills in and files the picture undo record that
// was waiting for it. The caller must have checked that entityNames is not empty and that its
// first entity exists, because both are used here without a test.
void OperateObject::applyDownloadedPicture(const std::string& key, const SDownLoadedQueue& entry)
{
    OgreEditorSystem& engine = m_engine;
    IZelEffectManager* effects = engine.getEffectsManager();
    // The first mesh name, when there is one, serves as the texture's name; otherwise the file
    // name does.
    const std::string texture = entry.meshNames.empty() ? entry.fileName : entry.meshNames.front();
    engine.getZipArchive()->loadScrambledTexture(ZelPlatform::existingStoredPath(engine.getExePath() + key),
                                                 texture);
    Ogre::Entity* entity = m_sceneMgr->getEntity(entry.entityNames.front());
    // An index that is negative or past the last sub-entity gives null. The texture is then not
    // applied, but the undo record below is still completed.
    Ogre::SubEntity* sub = entry.subIndex >= 0 && static_cast<unsigned>(entry.subIndex) < entity->getNumSubEntities()
                               ? entity->getSubEntity(static_cast<unsigned>(entry.subIndex))
                               : nullptr;
    if (effects && sub) {
        EffectAttribInfo attribs;
        // Leaves room for the closing zero that the copy includes: a buffer of 64 would take names
        // of up to 63 characters. A longer name is not applied at all, rather than cut short.
        if (texture.size() < sizeof(attribs.textureName)) {
            std::memcpy(attribs.textureName, texture.c_str(), texture.size() + 1);
            attribs.hasTextureName = 1;
            effects->setEffectAttrib(sub, &attribs);
        }
    }
    OperatePicture* record = m_pendingPicture.get();
    // A filled textureAfter means the record already has its result. In these cases the pending
    // record is left as it is.
    if (!record || !record->textureAfter.empty() || !m_sceneMgr->hasEntity(record->name))
        return;
    Ogre::Entity* target = m_sceneMgr->getEntity(record->name);
    Ogre::SubEntity* targetSub = static_cast<unsigned>(record->subIndex) < target->getNumSubEntities()
                                     ? target->getSubEntity(static_cast<unsigned>(record->subIndex))
                                     : nullptr;
    EffectAttribInfo shown;
    // Cleared first because its fields are read below even when there is no effect manager or
    // sub-entity to fill them.
    shown.clear();
    if (effects && targetSub)
        effects->getEffectAttrib(targetSub, &shown);
    record->textureAfter = shown.textureName[0] ? std::string(shown.textureName) : texture;
    record->nodeScaleAfter = target->getParentSceneNode() ? target->getParentSceneNode()->getScale()
                                                          : Ogre::Vector3::UNIT_SCALE;
    record->valuesAfter.uScroll = shown.uScroll;
    record->valuesAfter.vScroll = shown.vScroll;
    record->valuesAfter.uScale = shown.uScale;
    record->valuesAfter.vScale = shown.vScale;
    record->valuesAfter.uvRotate = shown.uvRotate;
    // For names with neither prefix, the values read back are replaced by ones worked out from
    // m_curSize, with u taken from the second number and v from the first. Sizes of 100 and 200
    // give uScale 200 / 50 = 4 and vScale 100 / 50 = 2, with no scroll or turn.
    if (record->name.compare(0, 3, "pic") != 0 && record->name.compare(0, 5, "Ditan") != 0) {
        record->valuesAfter.uScale = m_curSize[1] / 50.0f;
        record->valuesAfter.vScale = m_curSize[0] / 50.0f;
        record->valuesAfter.uScroll = record->valuesAfter.vScroll = record->valuesAfter.uvRotate = 0.0f;
    }
    // Ownership leaves with the move, so record must not be used after this line.
    operateEnd(std::move(m_pendingPicture));
}

} // namespace ZelCore

/*
 * Brings the files of products into the live scene. Each resource a scene names is turned into a
 * queue key, and a file already on disk goes straight through the completion path that a finished
 * download also takes, only with local set. That path swaps placeholder entities for real ones,
 * applies a picture or merges a module, and then erases the queue entry. While a scene loads,
 * packages come first, then colours and effects, then pictures. Models that arrive later also get
 * effects, skins, a scene record and an undo step, which the loading pass leaves out.
 */
#include "ProductLoader.h"

#include "LibraryFolders.h"
#include "ServiceAddresses.h"
#include "DownloadQueue.h"
#include "ProductToPlace.h"
#include "SceneObjects.h"
#include "Selection.h"
#include "UndoList.h"

#include "CHouseSkin.h"
#include "OgreEditorSystem.h"
#include "PlaceholderLook.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"
#include "ZelSceneCheck.h"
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
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>

namespace ZelCore {

namespace {

// A plain, case-sensitive search: the part may lie anywhere in the text, so "p100.zip.tmp"
// contains "zip" while "P100.ZIP" does not.
bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The products' files on the configured server.
std::string productBaseUrl(const std::string& programFolder)
{
    // A missing setting is passed on as an empty server name. createEntityList checks the
    // resulting address and leaves the download address empty when there is none.
    return ZelService::productFilesAddress(
        ZelPlatform::getProfileString("ServerIP", "server", std::string(), programFolder + "serInfo.ini"));
}

// A scene the dotScene reader read: no version of the program's scene
// format, and a file that is none of its scene files.
bool readAsDotScene(const ZelSceneInfo& records)
{
    return records.version.empty() && sceneReaderFor(records.filePath, nullptr) == SceneReader::DotScene;
}

} // namespace

// Everything passed in is kept by reference or plain pointer and none of it is owned here, so the
// engine, scene manager, queue, selection and undo list must all outlive this object.
ProductLoader::ProductLoader(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, DownloadQueue& downloads,
                             Selection& selection, UndoList& undo, SceneObjects& objects, ProductToPlace& product)
    : m_engine(engine), m_sceneMgr(sceneManager), m_downloads(downloads), m_selection(selection), m_undo(undo),
      m_objects(objects), m_product(product)
{
}

// Expects the engine's scene loader to hold the records of a parsed scene; without a loader
// nothing happens. The order matters: swapping a placeholder destroys its entity, so colours and
// effects set on sub-entities before the package pass would be lost with it.
void ProductLoader::loadSceneOsm()
{
    OgreEditorSystem& engine = m_engine;
    ZelFileAccess* loader = engine.getSceneLoader();
    if (!loader)
        return;
    // First pass: packages only. Picture resources are stepped over without being marked as
    // loaded, so that the second pass below still finds them.
    createEntityList(loader->records().resources.view(), true, false);
    // A placeholder made without its picture whose product did not come
    // (its package would not open) shows its picture after all.
    for (ZelEntityNode* node : loader->records().entities)
        if (node && node->entity && m_sceneMgr->hasEntity(node->entity->name))
            showPlaceholderPicture(m_sceneMgr->getEntity(node->entity->name));

    logLine("NORMAL:\n设置全局光");
    for (ZelEntityNode* node : loader->records().entities) {
        if (!node || !node->entity)
            continue;
        const std::string name = node->entity->name;
        // Light markers, such as "light3", get no self-illumination here. The hasEntity test also
        // guards the next line, because OGRE's getEntity throws for a name the scene does not
        // hold.
        if (name.compare(0, 5, "light") == 0 || !m_sceneMgr->hasEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
            loader->setEffectColor(entity->getSubEntity(i), loader->records().selfIllumination, EK_SELFILLUMINATION);
    }

    logLine("NORMAL:\n创建效果");
    engine.setIsInitEffect(loader->createEffect(m_sceneMgr, loader->records().effects));

    logLine("NORMAL:\n创建皮肤");
    // Second pass over the same list, now for pictures. By this time the packages on disk have
    // been handled, so a picture's target is looked up among the final entities.
    createEntityList(loader->records().resources.view(), true, true);

    if (engine.getAddEffect())
        loader->setImprotSceneEffect(m_sceneMgr);

    // A scene that records no light of its own would stay dark, so the standing "mainlight" is
    // shown for it, provided the scene manager has one.
    if (loader->records().lights.empty() && m_sceneMgr->hasLight("mainlight"))
        m_sceneMgr->getLight("mainlight")->setVisible(true);
}

// The list comes by value, so changes that downloadComplete makes to the scene's records do not
// disturb the walk, though the resources pointed to must stay alive. With continueAfterLocal false
// the walk ends after the first file found on disk; missing files are queued on the way and do not
// end it.
bool ProductLoader::createEntityList(std::vector<ZelSingleResource*> resources, bool continueAfterLocal,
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
        // The extension is what follows the last dot: "a.b.jpg" gives "jpg". A name without a dot
        // counts as its own extension, so "chair" falls into the picture case below.
        const std::size_t dot = name.rfind('.');
        const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);

        std::string key;
        DataAttribute kind = DATA_NONE;
        std::string url;
        std::string text = resource->resourceText;
        // The first matching case wins, so a path containing "User" is treated as the user's own
        // file even if noPath is set. Both user cases leave the address empty, as these files are
        // not fetched from the service.
        if (contains(path, "User") && contains(name, "zip")) {
            if (picturePass)
                continue;
            // The key is more than a label: downloadComplete uses it as the path of the file, so
            // it has to name the place where the file lies or will be saved.
            key = "User/UserZip/" + name;
            kind = DATA_MODEL;
        } else if (contains(path, "User")) {
            if (!picturePass)
                continue;
            key = "User/UserPic/" + name;
            kind = DATA_PICTURE;
        } else if (resource->noPath) {
            if (picturePass)
                continue;
            // The house's own package lies beside the scene file, wherever
            // the scene file lies; it is never fetched from the service.
            const std::string sceneFile = engine.getSceneLoader() ? engine.getSceneLoader()->records().filePath
                                                                  : std::string();
            key = besideSceneFile(sceneFile, name);
            kind = DATA_MODEL;
            text.clear();
            if (!resource->present) {
                // A dotScene names no packages: what it records are the
                // packages its models would come from, and what it could
                // not read the engine has noted already.
                if (!engine.getSceneLoader() || !readAsDotScene(engine.getSceneLoader()->records()))
                    noteMissingHousePackage(key);
                // Marked as loaded although nothing came, so that a later call does not note the
                // same package again. It also gets no queue entry, since there is no address to
                // fetch it from.
                resource->loaded = true;
                continue;
            }
        } else if (extension == "zip") {
            if (picturePass)
                continue;
            key = ZelPlatform::kProductPackageFolder + name;
            kind = DATA_MODEL;
            // With path "A" and name "p100.zip" the address is base followed by "file/A/p100.zip";
            // pictures use "pic/" instead. No slash is put after base, so base has to end in one.
            if (!base.empty())
                url = base + "file/" + path + "/" + name;
        } else if (!contains(name, "zip")) {
            if (!picturePass)
                continue;
            key = ZelPlatform::kProductPictureFolder + name;
            kind = DATA_PICTURE;
            if (!base.empty())
                url = base + "pic/" + path + "/" + name;
        } else {
            // A name that contains "zip" without ending in it as an extension, such as
            // "p100.zip.tmp", is neither package nor picture and is left out of both passes.
            continue;
        }

        // Files already on disk are queued too, because downloadComplete reads the kind, entity
        // names and mesh names from the queue entry. An entry already waiting under this key is
        // kept as it is.
        if (!m_downloads.find(key)) {
            SDownLoadedQueue entry;
            entry.fileName = name;
            entry.folder = path;
            entry.kind = kind;
            entry.url = url;
            entry.resourceText = text;
            entry.entityNames = resource->entityNames;
            entry.meshNames = resource->meshNames;
            entry.housePackage = resource->noPath;
            m_downloads.add(key, entry);
        }
        // A missing file simply stays in the queue with loaded still false, and its placeholder
        // remains in the scene until downloadComplete is called for the key.
        if (resource->present) {
            downloadComplete(key, true);
            resource->loaded = true;
            if (!continueAfterLocal)
                break;
        }
    }
    engine.setInitScene(true);
    return true;
}

// All that is known about the file comes from its queue entry, so a key that is not queued is
// ignored. The key is a copy, so erasing the entry at the end cannot invalidate it. When an
// exception reaches the outer catch, it is logged and the entry stays in the queue.
void ProductLoader::downloadComplete(std::string key, bool local)
{
    SDownLoadedQueue* entry = m_downloads.find(key);
    if (!entry)
        return;
    OgreEditorSystem& engine = m_engine;
    ZelFileAccess* loader = engine.getSceneLoader();
    try {
        // Only a file that has just arrived is announced to the engine. An entry without a file
        // name stands for the product now being placed, whose name is used instead.
        if (!local)
            m_engine.addLocalResource(entry->fileName.empty() ? m_product.fileName : entry->fileName);
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        switch (entry->kind) {
        case DATA_MODEL: {
            // The resource group is named after the package without its last extension: "p100.zip"
            // becomes "p100". The same name later labels a replacement's undo step.
            const std::size_t dot = entry->fileName.rfind('.');
            const std::string group = dot == std::string::npos ? entry->fileName : entry->fileName.substr(0, dot);
            // A house folder unpacked under lower-case names holds the
            // package its scene names in other letters; a user's package
            // may keep a GB2312 name on disk.
            const std::string location =
                ZelPlatform::existingPathIgnoringCase(ZelPlatform::existingStoredPath(key));
            // A package whose location is already in the group is neither added nor initialised
            // again, so several objects can come from one package.
            if (!groups.resourceLocationExists(location, group)) {
                try {
                    groups.addResourceLocation(location, "Zip", group, false);
                    groups.initialiseResourceGroup(group);
                } catch (const std::exception& e) {
                    if (local && entry->housePackage)
                        noteUnreadableHousePackage(location, e.what());
                    // Passed on to the outer catch, which skips the swap loop: with the package
                    // closed there is no mesh to create, and destroying the placeholders would
                    // leave empty nodes.
                    throw;
                }
            }
            // entityNames and meshNames are parallel lists: placeholder i is replaced by mesh i,
            // and placeholders beyond the last mesh name are left alone. Each swap has its own try
            // block, so one bad mesh does not keep the others from being replaced.
            for (std::size_t i = 0; i < entry->entityNames.size(); ++i) {
                const std::string& placeholder = entry->entityNames[i];
                if (!m_sceneMgr->hasEntity(placeholder) || i >= entry->meshNames.size())
                    continue;
                try {
                    Ogre::Entity* old = m_sceneMgr->getEntity(placeholder);
                    Ogre::SceneNode* node = old->getParentSceneNode();
                    if (!node)
                        continue;
                    const std::string nodeName = node->getName();
                    // Everything the new entity inherits has to be read before the old one is
                    // destroyed. The transform is read in world terms and written back as the
                    // node's own, which agrees as long as the parent node has the identity
                    // transform.
                    const Ogre::Vector3 position = node->_getDerivedPosition();
                    const Ogre::Vector3 scale = node->_getDerivedScale();
                    const Ogre::Quaternion orientation = node->_getDerivedOrientation();
                    const bool visible = old->getVisible();
                    const bool castShadows = old->getCastShadows();
                    const Ogre::uint32 flags = old->getQueryFlags();
                    // A selected placeholder leaves the selection before it
                    // goes, and its product takes its place there.
                    const bool selected = m_selection.contains(old);
                    if (selected)
                        m_selection.remove(old);
                    const bool current = m_selection.currentEntity() == old;
                    // The old entity is detached and destroyed before the new one is created,
                    // because OGRE refuses two entities of one name and the new one takes the
                    // node's name, which the placeholder may be holding.
                    node->detachAllObjects();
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
                    // The selection keeps a pointer to the current entity, which would otherwise
                    // go on pointing at the destroyed placeholder.
                    if (current)
                        m_selection.setCurrentEntity(entity);
                    // The new entity is not in the selection yet, so toggling it adds it.
                    if (selected)
                        m_selection.toggle(entity);
                    // The rest is for a product arriving in a running scene. While a scene loads,
                    // loadSceneOsm creates effects for all objects in one go afterwards, and the
                    // swap is no user action to be undone.
                    if (local)
                        continue;
                    // The effect scripts in the package are the fallback, used when there is no
                    // scene loader or when it made no effect for this object.
                    if (!loader || !loader->createSingleEffect(nodeName))
                        engine.getZipArchive()->loadEffectScripts(ZelPlatform::kProductPackageFolder + entry->fileName,
                                                                  entity->getMesh()->getName(), nodeName);
                    if (CHouseSkin* skins = engine.getHouseSkin())
                        skins->setSkin(nodeName);
                    if (loader)
                        loader->records().addEntity(entity);
                    // A replacement's product has come: the old object
                    // leaves now, in the same step.
                    const std::string replaced = m_downloads.takeReplacement(nodeName);
                    const bool replaces =
                        !replaced.empty() && m_sceneMgr->hasEntity(replaced) && !m_objects.isHouseEntity(replaced);
                    // Removal and addition share one step, so a single undo takes the new object
                    // away and brings the old one back. House entities are excluded above; for
                    // them, as for a plain placement, only the addition is recorded.
                    if (replaces) {
                        m_undo.beginStep(OperateCompound::Purpose::Replace, group);
                        m_undo.add(m_objects.removedRecord({replaced}));
                    }
                    m_undo.add(m_objects.addedRecord(nodeName, {nodeName}));
                    if (replaces)
                        m_undo.endStep();
                } catch (const std::exception&) {
                    logLine("ERROR:替换模型错误!", Ogre::LML_CRITICAL);
                    logLine(placeholder, Ogre::LML_CRITICAL);
                }
            }
            // Drops the replacement notes still left for these placeholders, for instance after a
            // failed swap, so that a later object of the same name does not inherit them.
            for (const std::string& placeholder : entry->entityNames)
                m_downloads.takeReplacement(placeholder);
            // Once per package, after all swaps, rather than once for every replaced entity.
            if (IZelEffectManager* effects = engine.getEffectsManager())
                effects->refreshShadows(0);
            break;
        }
        case DATA_PICTURE: {
            // A picture has two uses: when its first entity name exists in the scene it belongs on
            // that entity's surface, otherwise it is handed to the house skin as an image.
            const std::string target = entry->entityNames.empty() ? std::string() : entry->entityNames.front();
            if (!target.empty() && m_sceneMgr->hasEntity(target)) {
                applyDownloadedPicture(key, *entry);
                break;
            }
            if (CHouseSkin* skins = engine.getHouseSkin()) {
                std::string folder = ZelPlatform::kProductPictureFolder;
                if (!entry->folder.empty() && entry->folder[0] == '.') {
                    const std::size_t backslash = entry->folder.find('\\');
                    folder.clear();
                    if (backslash != std::string::npos)
                        for (char c : entry->folder.substr(backslash + 1))
                            if (c != '.')
                                folder += c;
                }
                if (contains(key, "User"))
                    folder = "User/UserPic/";
                // The texture has to be loaded under the plain file name first, because setImgSkin
                // below refers to it by that name.
                engine.getZipArchive()->loadScrambledTexture(
                    ZelPlatform::existingStoredPath(engine.getExePath() + folder + entry->fileName), entry->fileName);
                skins->setImgSkin(entry->fileName);
            }
            break;
        }
        case DATA_MODULE: {
            // The temporary object leaves before the merge, and the current entity is forgotten
            // with it, so that the selection does not keep pointing at something removed.
            m_objects.remove("temp_module_entity");
            m_selection.forgetCurrent();
            mergeModule(ZelPlatform::existingStoredPath(engine.getExePath() + key));
            // The position has been used by this merge and is reset, so that it does not carry
            // over to the next module.
            m_product.dropPosition = Ogre::Vector3::ZERO;
            break;
        }
        default:
            break;
        }
        // Has to run before the erase below, since entry points into the queue and must not be
        // used after that.
        if ((entry->kind == DATA_MODEL || entry->kind == DATA_PICTURE) && loader)
            loader->records().updateResource(entry);
        m_downloads.erase(key);
    } catch (const std::exception&) {
        logLine("CallBackDownloadComplete Error!", Ogre::LML_CRITICAL);
    }
}

void ProductLoader::noteMissingHousePackage(const std::string& location)
{
    logLine("ERROR:The house package \"" + location + "\" the scene names is not there", Ogre::LML_CRITICAL);
    // The error code overload keeps a path problem from throwing. If the absolute path cannot be
    // formed, the path as given is reported; in both cases it is normalised, so "a/../b.zip" reads
    // "b.zip".
    std::error_code error;
    const std::filesystem::path package = std::filesystem::u8path(location);
    const std::filesystem::path full = std::filesystem::absolute(package, error);
    m_engine.noteLoadProblem({SceneLoadProblem::Kind::MissingHousePackage,
                              (error ? package : full).lexically_normal().u8string(), std::string("no such file")});
}

void ProductLoader::noteUnreadableHousePackage(const std::string& location, const std::string& why)
{
    logLine("ERROR:The house package \"" + location + "\" cannot be read: " + why, Ogre::LML_CRITICAL);
    // Only a package that is there: a house folder without one is a scene
    // without a house, as the scene's maker left it.
    std::error_code error;
    const std::filesystem::path package = std::filesystem::u8path(location);
    // A missing file, a folder or a failed check all count as no package here: the log line above
    // remains, but the user is not told.
    if (!std::filesystem::is_regular_file(package, error))
        return;
    const std::filesystem::path full = std::filesystem::absolute(package, error);
    m_engine.noteLoadProblem({SceneLoadProblem::Kind::UnreadableHousePackage,
                              (error ? package : full).lexically_normal().u8string(), why});
}

// The caller has made sure that the entry names at least one entity and that the first one exists.
// The picture is put on the surface first, then the waiting undo record is completed with what the
// surface shows.
void ProductLoader::applyDownloadedPicture(const std::string& key, const SDownLoadedQueue& entry)
{
    OgreEditorSystem& engine = m_engine;
    IZelEffectManager* effects = engine.getEffectsManager();
    // For a picture entry the first mesh name, when there is one, serves as the texture's name;
    // otherwise the file name does.
    const std::string texture = entry.meshNames.empty() ? entry.fileName : entry.meshNames.front();
    engine.getZipArchive()->loadScrambledTexture(ZelPlatform::existingStoredPath(engine.getExePath() + key),
                                                 texture);
    Ogre::Entity* entity = m_sceneMgr->getEntity(entry.entityNames.front());
    // An index outside the entity's sub-entities gives null. The picture is then not shown, but
    // the pending record below is still completed.
    Ogre::SubEntity* sub = entry.subIndex >= 0 && static_cast<unsigned>(entry.subIndex) < entity->getNumSubEntities()
                               ? entity->getSubEntity(static_cast<unsigned>(entry.subIndex))
                               : nullptr;
    if (effects && sub) {
        EffectAttribInfo attribs;
        // The name goes into a fixed array and needs room for its ending zero, which the copy
        // includes through size() + 1. A name exactly as long as the array is therefore already
        // too long and is not applied.
        if (texture.size() < sizeof(attribs.textureName)) {
            std::memcpy(attribs.textureName, texture.c_str(), texture.size() + 1);
            attribs.hasTextureName = 1;
            effects->setEffectAttrib(sub, &attribs);
        }
    }
    // An empty textureAfter marks a record still waiting for its picture. A record already filled,
    // or one whose object has left the scene, is not touched.
    OperatePicture* record = m_product.pendingPicture.get();
    if (!record || !record->textureAfter.empty() || !m_sceneMgr->hasEntity(record->name))
        return;
    Ogre::Entity* target = m_sceneMgr->getEntity(record->name);
    // A negative index becomes a very large unsigned number, so this one comparison rejects it as
    // well.
    Ogre::SubEntity* targetSub = static_cast<unsigned>(record->subIndex) < target->getNumSubEntities()
                                     ? target->getSubEntity(static_cast<unsigned>(record->subIndex))
                                     : nullptr;
    // Cleared first, because nothing is read into it without an effect manager or sub-entity; the
    // empty texture name then selects the fallback below.
    EffectAttribInfo shown;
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
    // Objects named "pic..." or "Ditan..." keep the values just read. On other surfaces the
    // picture repeats by its size in centimetres against a 50 cm unit: sizeU 100 gives uScale 2,
    // and the default of 50 gives 1.
    if (record->name.compare(0, 3, "pic") != 0 && record->name.compare(0, 5, "Ditan") != 0) {
        record->valuesAfter.uScale = m_product.sizeU / 50.0f;
        record->valuesAfter.vScale = m_product.sizeV / 50.0f;
        record->valuesAfter.uScroll = record->valuesAfter.vScroll = record->valuesAfter.uvRotate = 0.0f;
    }
    // Moving the record out leaves pendingPicture null, so another finished picture cannot add the
    // same drop twice.
    m_undo.add(std::move(m_product.pendingPicture));
}

void ProductLoader::downloadFailed(const std::string& key)
{
    if (const SDownLoadedQueue* entry = m_downloads.find(key)) {
        ZelFileAccess* loader = m_engine.getSceneLoader();
        for (const std::string& placeholder : entry->entityNames) {
            if (m_downloads.takeReplacement(placeholder).empty())
                continue;
            // A placeholder already in the scene's records is part of the scene and stays even
            // though its replacement failed; one not recorded is removed.
            const bool recorded = loader && loader->records().findEntity(placeholder);
            if (!recorded)
                m_objects.remove(placeholder);
        }
        m_downloads.erase(key);
    }
    // Reset even when the key was not queued, or the queue would go on reporting a download under
    // way.
    m_downloads.setDowningName(std::string());
    m_downloads.setDownloading(false);
}

// The merge does not report what it added, so the entity names are collected before it and
// compared with those present afterwards.
void ProductLoader::mergeModule(const std::string& path)
{
    ZelFileAccess* loader = m_engine.getSceneLoader();
    if (!loader)
        return;
    std::set<std::string> before;
    for (const ZelEntityNode* entry : loader->records().entities)
        if (entry && entry->entity)
            before.insert(entry->entity->name);
    if (!loader->parseMergeXml(path.c_str(), m_product.number.c_str(), m_product.dropPosition)) {
        logLine("ERROR:模块合并失败: " + path + " " + loader->lastError(), Ogre::LML_CRITICAL);
        return;
    }
    // The module's objects are the ones the merge added, under the names
    // it gave them.
    std::vector<std::string> merged;
    for (const ZelEntityNode* entry : loader->records().entities)
        if (entry && entry->entity && !before.count(entry->entity->name))
            merged.push_back(entry->entity->name);
    // A module that added no objects leaves no empty step in the undo list.
    if (merged.empty())
        return;
    m_undo.beginStep(OperateCompound::Purpose::PlaceModule, m_product.number);
    m_undo.add(m_objects.addedRecord(OPERATE_GROUP_NAME, merged));
    m_undo.endStep();
}

} // namespace ZelCore

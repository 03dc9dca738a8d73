/*
 * Swaps house entities in a live OGRE scene. Removal saves the effect values of an entity's
 * sub-entities, frees the materials and textures nothing else shows, and destroys the entity;
 * creation loads a mesh from the house group and hangs an entity on a node; the carry-over then
 * matches saved values to the new sub-entities by material. The package functions close and reopen
 * the archive behind the house group, which must be attached before entities can be created from
 * it. The saved lists are keyed by entity name and link removal to carry-over.
 */
#include "HouseEntities.h"

#include "CHouseSkin.h"
#include "ResourceRegistration.h"
#include "ZelFileAccess.h"
#include "ZelResourceGroups.h"
#include "ZelSceneText.h"

#include "IZelEffectManager.h"
#include "EngineLog.h"

#include <OgreArchive.h>
#include <OgreArchiveManager.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace Zel {

namespace {

using ZelCore::logLine;

// The texture names a material's texture units show.
void collectTextures(const Ogre::MaterialPtr& material, std::set<std::string>& out)
{
    for (unsigned short t = 0; t < material->getNumTechniques(); ++t) {
        Ogre::Technique* technique = material->getTechnique(t);
        for (unsigned short p = 0; p < technique->getNumPasses(); ++p) {
            Ogre::Pass* pass = technique->getPass(p);
            for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u) {
                const Ogre::TextureUnitState* unit = pass->getTextureUnitState(u);
                // An animated unit shows several textures, so each frame's name counts, not just
                // the current one.
                for (unsigned int f = 0; f < unit->getNumFrames(); ++f)
                    out.insert(unit->getFrameTextureName(f));
            }
        }
    }
}

// A resource the program or OGRE itself loaded for everyone, not for the house.
bool sharedGroup(const Ogre::ResourcePtr& resource)
{
    return ZelCore::isReservedGroupName(resource->getGroup());
}

// The materials that sub-entities of entities other than `except` show.
std::set<std::string> materialsShownElsewhere(Ogre::SceneManager* sm, const Ogre::Entity* except)
{
    std::set<std::string> names;
    // Covers the entities of this scene manager, whether visible or not, attached or not.
    auto entities = sm->getMovableObjects("Entity");
    for (const auto& object : entities) {
        const auto* entity = static_cast<const Ogre::Entity*>(object.second);
        if (entity == except)
            continue;
        for (std::size_t i = 0; i < entity->getNumSubEntities(); ++i)
            names.insert(entity->getSubEntity(i)->getMaterialName());
    }
    return names;
}

// The textures every material but those named shows.
std::set<std::string> texturesShownElsewhere(const std::set<std::string>& exceptMaterials)
{
    std::set<std::string> textures;
    auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
    while (it.hasMoreElements()) {
        Ogre::MaterialPtr material = Ogre::static_pointer_cast<Ogre::Material>(it.getNext());
        // A material counts even when no entity shows it: as long as it is registered, its
        // textures are kept.
        if (!exceptMaterials.count(material->getName()))
            collectTextures(material, textures);
    }
    return textures;
}

// Unloads and removes one resource of a manager by name, unless it belongs
// to one of the shared groups.
void dropResource(Ogre::ResourceManager& manager, const std::string& name)
{
    Ogre::ResourcePtr resource = manager.getResourceByName(name);
    if (!resource || sharedGroup(resource))
        return;
    // Unloading frees the data at once; remove only drops the manager's reference, and other
    // shared pointers could keep the object alive.
    manager.unload(resource->getHandle());
    manager.remove(resource);
}

// One entity out of the scene, as removeHouseEntities describes.
void removeEntity(MergeScene& scene, Ogre::Entity* entity, SavedEffects& saved)
{
    Ogre::SceneManager* sm = scene.sceneManager;
    // A copy, because the name is still needed after destroyEntity has taken the entity and its
    // own string away.
    const std::string name = entity->getName();
    ZelCore::ZelSceneInfo* info = scene.records ? &scene.records->records() : nullptr;
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();

    // Materials this entity alone shows, and the textures only they show.
    const std::set<std::string> elsewhere = materialsShownElsewhere(sm, entity);
    std::set<std::string> ownMaterials;
    // Decided for the whole entity before anything is dropped. A material shown by two
    // sub-entities of this entity alone is still its own, since the entity itself is left out of
    // `elsewhere`.
    for (std::size_t i = 0; i < entity->getNumSubEntities(); ++i) {
        const std::string& material = entity->getSubEntity(i)->getMaterialName();
        Ogre::ResourcePtr resource = materials.getResourceByName(material);
        if (resource && !elsewhere.count(material) && !sharedGroup(resource))
            ownMaterials.insert(material);
    }

    EffectList list;
    std::set<std::string> textures;
    for (std::size_t i = 0; i < entity->getNumSubEntities(); ++i) {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        const int index = static_cast<int>(i);
        OSM_Effect_Info snapshot;
        if (info)
            info->getEffectInfo(name, index, &snapshot);
        // Added before the material check below can skip the rest, so that a record's position in
        // the list stays equal to the sub-entity index. Without a scene record the snapshot keeps
        // its defaults.
        list.push_back(savedEffect(name, sub->getMaterialName(), index, snapshot));
        if (!materials.getResourceByName(sub->getMaterialName()))
            continue;
        if (scene.effects) {
            scene.effects->removeHighlight(sub);
            scene.effects->removeEffect(sub);
        }
        if (Ogre::Technique* technique = sub->getTechnique())
            for (unsigned short p = 0; p < technique->getNumPasses(); ++p) {
                Ogre::Pass* pass = technique->getPass(p);
                for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u)
                    textures.insert(pass->getTextureUnitState(u)->getTextureName());
            }
    }
    // If an own material and a surviving one both show brick.png, the surviving one puts it in
    // this set and the texture stays. Only textures seen solely through ownMaterials are dropped.
    const std::set<std::string> texturesInUse = texturesShownElsewhere(ownMaterials);
    for (const std::string& texture : textures)
        if (!texture.empty() && !texturesInUse.count(texture))
            dropResource(Ogre::TextureManager::getSingleton(), texture);
    for (const std::string& material : ownMaterials)
        dropResource(materials, material);

    if (info) {
        info->removeEffects(name, -1);
        info->removeEntity(name);
    }
    // Has to come before the entity is destroyed, or the selection could be left pointing at it.
    if (scene.dropSelection)
        scene.dropSelection();
    Ogre::SceneNode* node = entity->getParentSceneNode();
    if (node && node == sm->getRootSceneNode()) {
        // An entity hung straight on the root: only it goes, not the scene.
        node->detachObject(entity);
    } else if (node) {
        // Takes off everything on this node, not just the entity. Destroying the child nodes does
        // not destroy the objects that hung on them; those are only detached.
        node->detachAllObjects();
        node->setVisible(false, true);
        node->removeAndDestroyAllChildren();
    }
    sm->destroyEntity(name);
    // Found by the entity's name, not through `node`: a parent node with another name stays in the
    // scene, emptied.
    if (sm->hasSceneNode(name))
        sm->destroySceneNode(name);
    saved.emplace(name, std::move(list));
}

// The full path a location or archive name leads to, for comparing names
// that differ but mean one file.
std::string fileOf(const std::string& name)
{
    // Resolves relative parts and links, so "data/../house.zip" and "house.zip" compare equal when
    // both lead to one file. The path need not exist; on an error the name is returned as it came.
    std::error_code ec;
    const fs::path path = fs::weakly_canonical(fs::absolute(fs::u8path(name), ec), ec);
    return ec ? name : path.u8string();
}

} // namespace

void removeHouseEntities(MergeScene& scene, const std::vector<std::string>& names, SavedEffects& saved)
{
    if (!scene.sceneManager)
        return;
    for (const std::string& name : names) {
        // getEntity throws for an unknown name. The check also lets a name listed twice pass,
        // since its entity is gone by the second turn.
        if (!scene.sceneManager->hasEntity(name))
            continue;
        removeEntity(scene, scene.sceneManager->getEntity(name), saved);
    }
}

Ogre::Entity* createHouseEntity(MergeScene& scene, const MergeElement& element, const std::string& houseGroup,
                                const std::string& houseResource)
{
    Ogre::SceneManager* sm = scene.sceneManager;
    if (!sm || element.use != MergeElement::Use::Create)
        return nullptr;
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    // Noted before loading, so that the failure branch removes only an entry this call brought in
    // and leaves a mesh that was already there.
    const bool meshKnown = meshes.resourceExists(element.meshFile, houseGroup);
    try {
        // The buffers are write-only for the hardware but keep shadow copies, so the geometry can
        // still be read back on the CPU.
        meshes.load(element.meshFile, houseGroup, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                    Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true, true);
    } catch (const Ogre::Exception& e) {
        logLine("ERROR:merged entity \"" + element.name + "\" not made: " + e.getDescription(), Ogre::LML_CRITICAL);
        // OGRE keeps a mesh it could not load; forget it.
        if (!meshKnown && meshes.resourceExists(element.meshFile, houseGroup))
            meshes.remove(element.meshFile, houseGroup);
        return nullptr;
    }
    // createEntity would throw on a taken name. The mesh loaded above stays in the house group in
    // this case, and nothing is logged.
    if (sm->hasEntity(element.name))
        return nullptr;

    Ogre::Entity* entity = nullptr;
    try {
        // From the house group, where the mesh was just loaded: a lookup
        // without a group could find a mesh of the same name OGRE still
        // keeps from an earlier scene.
        entity = sm->createEntity(element.name, element.meshFile, houseGroup);
    } catch (const Ogre::Exception& e) {
        logLine("ERROR:merged entity \"" + element.name + "\" not made: " + e.getDescription(), Ogre::LML_CRITICAL);
        return nullptr;
    }
    // Entered only once the entity exists, so a failed creation leaves no entry in the resource
    // list.
    if (scene.records)
        registerResourceEntity(scene.records->records(), houseResource, element.name, element.meshFile);
    // A node already bearing the name keeps its position and rotation; a new one starts at the
    // origin, unrotated.
    Ogre::SceneNode* node = sm->hasSceneNode(element.name)
                                ? sm->getSceneNode(element.name)
                                : sm->getRootSceneNode()->createChildSceneNode(element.name, Ogre::Vector3::ZERO,
                                                                               Ogre::Quaternion::IDENTITY);
    node->attachObject(entity);
    entity->setCastShadows(true);
    entity->setVisible(true);
    node->setVisible(true, true);
    return entity;
}

EffectList carryEffectsTo(MergeScene& scene, Ogre::Entity* entity, const EffectList& saved)
{
    const std::string name = entity->getName();
    std::vector<std::string> subMaterials;
    for (std::size_t i = 0; i < entity->getNumSubEntities(); ++i)
        subMaterials.push_back(entity->getSubEntity(i)->getMaterialName());

    std::vector<ZelCore::ChangedPic> pictures;
    // Looked up by entity name and copied by value, before setChangedPics below replaces the
    // entity's pictures. These still carry the old sub-entity indices; carryEffects renumbers
    // them.
    if (scene.skins) {
        const auto& changed = scene.skins->changedPics();
        const auto entry = changed.find(name);
        if (entry != changed.end())
            for (const ZelCore::ChangedPic* pic : entry->second)
                pictures.push_back(*pic);
    }
    CarriedEffects carried = carryEffects(name, subMaterials, saved, pictures);

    if (scene.records && !carried.records.empty()) {
        // createEffect is given pointers to the records now stored in the scene record, not to
        // those in `carried`, which end with this function. It is called once, after all of them
        // have been added.
        std::vector<ZelCore::ZelEntityEffect*> added;
        for (const ZelCore::ZelEntityEffect& record : carried.records) {
            added.push_back(scene.records->records().effects.emplace_back(record));
        }
        scene.records->createEffect(scene.sceneManager, added);
    }
    for (const ZelCore::ChangedPic& pic : carried.pictures)
        if (scene.addLocalResource)
            scene.addLocalResource(pic.texture);
    // When no picture was carried, the call is left out and whatever the skin remembers under this
    // name stays.
    if (scene.skins && !carried.pictures.empty())
        scene.skins->setChangedPics(name, carried.pictures);
    return carried.records;
}

std::optional<std::vector<std::string>> entityMaterials(Ogre::SceneManager* sceneManager, const std::string& entity)
{
    // No entity gives nullopt, while an entity without sub-entities gives an empty list; callers
    // can tell the two apart.
    if (!sceneManager || !sceneManager->hasEntity(entity))
        return std::nullopt;
    Ogre::Entity* e = sceneManager->getEntity(entity);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < e->getNumSubEntities(); ++i)
        names.push_back(e->getSubEntity(i)->getMaterialName());
    return names;
}

std::vector<std::string> releaseHousePackage(const std::string& houseGroup, const std::string& location)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string file = fileOf(location);
    // Only zip archives can match. The plain name is compared first, which spares the path lookup
    // when it already agrees.
    auto samePackage = [&](const Ogre::Archive* archive) {
        return archive->getType() == "Zip" && (archive->getName() == location || fileOf(archive->getName()) == file);
    };

    if (groups.resourceGroupExists(houseGroup)) {
        // Everything made for the house goes, names included.
        ZelCore::purgeResourceGroup(houseGroup, false);
        // Names are gathered first because removeResourceLocation changes the very list being
        // walked.
        std::vector<std::string> names;
        for (const auto& l : groups.getResourceLocationList(houseGroup))
            if (samePackage(l.archive))
                names.push_back(l.archive->getName());
        for (const std::string& name : names)
            groups.removeResourceLocation(name, houseGroup);
    }

    // Archives other groups still read stay; the rest go, so that the
    // package is read afresh when it is added again.
    std::set<std::string> inUse;
    // Taken after the house group has given up its locations, so only other groups can put an
    // archive here. Archives are judged by name: if one file is open as both "house.zip" and
    // "data/../house.zip" and another group reads the first, just the second is unloaded.
    for (const std::string& group : groups.getResourceGroups())
        for (const auto& l : groups.getResourceLocationList(group))
            if (samePackage(l.archive))
                inUse.insert(l.archive->getName());
    // Collected before unloading, since unload alters the manager's map under the iterator.
    std::vector<std::string> unload;
    auto archives = Ogre::ArchiveManager::getSingleton().getArchiveIterator();
    while (archives.hasMoreElements()) {
        Ogre::Archive* archive = archives.getNext();
        if (samePackage(archive) && !inUse.count(archive->getName()))
            unload.push_back(archive->getName());
    }
    for (const std::string& name : unload)
        Ogre::ArchiveManager::getSingleton().unload(name);
    for (const std::string& name : inUse)
        logLine("WARNING:the house package \"" + name + "\" stays open for another resource group", Ogre::LML_NORMAL);
    return std::vector<std::string>(inUse.begin(), inUse.end());
}

bool attachHousePackage(const std::string& houseGroup, const std::string& location, std::string* error)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    try {
        // OGRE throws when a group is created twice, and the location check below keeps the
        // package from being listed twice on a repeated call.
        if (!groups.resourceGroupExists(houseGroup))
            groups.createResourceGroup(houseGroup);
        if (!groups.resourceLocationExists(location, houseGroup))
            groups.addResourceLocation(location, "Zip", houseGroup, false);
        // Parses the package's scripts, so that the materials they define exist before meshes
        // naming them are loaded.
        groups.initialiseResourceGroup(houseGroup);
    } catch (const Ogre::Exception& e) {
        // Steps done before the exception are not undone: a group just created, or a location just
        // added, stays. The caller may pass null when it does not want the text.
        if (error)
            *error = e.getDescription();
        logLine("ERROR:the house package \"" + location + "\" cannot be opened: " + e.getDescription(),
                Ogre::LML_CRITICAL);
        return false;
    }
    return true;
}

} // namespace Zel

// Cloning the selected objects and deleting objects, each command with one
// undo record.
#include "OperateObject.h"

#include "CHouseSkin.h"
#include "OperateObjectShared.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>

#include <algorithm>

namespace ZelCore {

using namespace editing;

namespace {



} // namespace

// Gives the selected entities copies at the same world place and makes those copies the new
// selection. With ownMaterials each sub-entity gets a material of its own and the source's full
// effect record is carried over; without it the clone uses the source's materials and is listed as
// sharing them. A light marker takes neither path and gets an Ogre light instead. All the clones
// go into one record marked as added, which is passed to operateEnd. Sources without an entity, a
// parent node or a mesh are skipped.
bool OperateObject::cloneModel(bool ownMaterials)
{
    // The names are copied out first, because clearVector empties the selection they come from and
    // the clones then take their place in it.
    const std::vector<std::string> sources = getAllSelVector();
    clearVector();
    auto record = std::make_unique<OperateEntities>();
    record->name = OPERATE_GROUP_NAME;
    record->removed = false;
    m_cloneFlag = true;

    IZelEffectManager* manager = effects();
    ZelFileAccess* loader = sceneLoader();
    CHouseSkin* skins = m_engine.getHouseSkin();

    for (const std::string& sourceName : sources) {
        if (!m_sceneMgr->hasEntity(sourceName))
            continue;
        Ogre::Entity* source = m_sceneMgr->getEntity(sourceName);
        Ogre::SceneNode* sourceNode = source->getParentSceneNode();
        if (!sourceNode || !source->getMesh())
            continue;
        const std::string mesh = source->getMesh()->getName();
        // The mesh name up to its first dot is the base, so "chair.mesh" gives "chair"; a name
        // without a dot is used whole. The light mesh gives "light", and the isLightName test
        // below relies on the clone's name to tell markers from models.
        const std::string base = mesh == kLightMesh ? std::string("light") : mesh.substr(0, mesh.find('.'));
        const std::string cloneName = calcObjectName(base);
        if (!addEntity(cloneName, mesh, sourceNode->_getDerivedOrientation(), sourceNode->_getDerivedScale(),
                       sourceNode->_getDerivedPosition()))
            continue;
        Ogre::Entity* clone = m_sceneMgr->getEntity(cloneName);
        clone->setQueryFlags(source->getQueryFlags());
        clone->setCastShadows(source->getCastShadows());
        addObjToSelVector(clone);

        if (!isLightName(cloneName)) {
            if (!ownMaterials && loader) {
                // Lists by mesh which objects share materials; removeEntity reads it. The first
                // shared clone enters its source too, so cloning "chair1" to "chair2" gives both
                // names, and a further clone adds just its own.
                auto& shared = loader->sharedMaterials()[mesh];
                if (shared.empty())
                    shared.push_back(sourceName);
                shared.push_back(cloneName);
            }
            m_curEntity = clone;
            // Stops at the smaller sub-entity count, so neither entity is asked for a part it
            // lacks.
            for (unsigned i = 0; i < source->getNumSubEntities() && i < clone->getNumSubEntities(); ++i) {
                Ogre::SubEntity* from = source->getSubEntity(i);
                Ogre::SubEntity* to = clone->getSubEntity(i);
                const int index = static_cast<int>(i);
                if (ownMaterials) {
                    const std::string name = uniqueMaterialName(cloneName);
                    // The copy starts as the source's material; the effects
                    // library then rebuilds the source's effects on it.
                    Ogre::MaterialPtr copy = from->getMaterial()->clone(name);
                    to->setMaterial(copy);
                    if (manager)
                        manager->copyEffect(from, to);
                    OSM_Effect_Info info;
                    if (loader && loader->records().getEffectInfo(sourceName, index, &info))
                        loader->records().setEffect(cloneName, name, index, info.type, info.lighttype, info.blend,
                                                    info.shininess, info.brightness, info.anisotropy, info.coltex,
                                                    info.emissive, info.diffuse, info.ambient, info.specular);
                } else {
                    // The material's own resource group is passed along, so the name is looked up
                    // where the source's material lives.
                    to->setMaterialName(from->getMaterialName(), from->getMaterial()->getGroup());
                    if (loader) {
                        OSM_Effect_Info info;
                        // Only the type comes from the source, or -1 when it has no effect record.
                        // The other arguments are fixed: light type -1, blend and shininess 0,
                        // brightness 1, anisotropy 10, coltex -1 and zero colours.
                        const int type = loader->records().getEffectInfo(sourceName, index, &info) ? info.type : -1;
                        loader->records().setEffect(cloneName, from->getMaterialName(), index, type, -1, 0.0f, 0.0f,
                                                    1.0f, 10, -1, Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO,
                                                    Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO);
                    }
                }
                if (manager && skins) {
                    EffectAttribInfo attribs;
                    attribs.clear();
                    // The attributes are read from the source's part, and a picture is saved under
                    // the clone's name only if that part has a texture name.
                    manager->getEffectAttrib(from, &attribs);
                    if (attribs.textureName[0])
                        skins->saveChangePic(cloneName, attribs.textureName, index);
                }
            }
        } else {
            // Overrides the flag copied from the source above: a cloned light marker casts no
            // shadow, whatever the source marker does.
            clone->setCastShadows(false);
            m_curEntity = clone;
            Ogre::Light* sourceLight = m_sceneMgr->hasLight(sourceName) ? m_sceneMgr->getLight(sourceName) : nullptr;
            Ogre::Light* light = nullptr;
            std::unique_ptr<ZelLight> lightRecord;
            // A light of this name may already be in the scene. It is reused, and must leave its
            // old node because Ogre refuses to attach an object twice. lightRecord then stays
            // null, so no second scene record is added for it.
            if (m_sceneMgr->hasLight(cloneName)) {
                light = m_sceneMgr->getLight(cloneName);
                light->detachFromParent();
            } else {
                light = m_sceneMgr->createLight(cloneName);
                lightRecord = std::make_unique<ZelLight>();
            }
            // The light hangs on a child of the marker's node, so it follows the marker when that
            // moves. removeEntity destroys this child together with the marker's other children.
            Ogre::SceneNode* child = m_sceneMgr->getSceneNode(cloneName)->createChildSceneNode(
                cloneName + "_child", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
            child->attachObject(light);
            // Without a source light the new one keeps the settings it has. Shadow casting is
            // copied only while m_updateShadow is on and is off otherwise.
            if (sourceLight) {
                light->setCastShadows(m_updateShadow ? sourceLight->getCastShadows() : false);
                light->setShadowFarDistance(sourceLight->getShadowFarDistance());
                light->setVisible(sourceLight->getVisible());
                light->setDiffuseColour(sourceLight->getDiffuseColour());
                light->setSpecularColour(sourceLight->getSpecularColour());
                light->setSpotlightInnerAngle(sourceLight->getSpotlightInnerAngle());
                light->setSpotlightOuterAngle(sourceLight->getSpotlightOuterAngle());
                light->setAttenuation(sourceLight->getAttenuationRange(), sourceLight->getAttenuationConstant(),
                                      sourceLight->getAttenuationLinear(), sourceLight->getAttenuationQuadric());
                light->setType(sourceLight->getType());
                // These are local values, so the light keeps the same offset and turn relative to
                // its marker as the source's light has.
                if (Ogre::SceneNode* lightNode = sourceLight->getParentSceneNode()) {
                    child->setOrientation(lightNode->getOrientation());
                    child->setPosition(lightNode->getPosition());
                }
            }
            // From here the effects manager knows the light; removeEntity withdraws it with
            // removeShadowLight before destroying it.
            if (manager)
                manager->addShadowLight(light);
            // Filled after the copying above, so that the record holds the clone's final settings.
            // Position, orientation and scale are those of the child node, relative to the marker,
            // not world values.
            if (lightRecord) {
                lightRecord->castShadows = light->getCastShadows();
                lightRecord->on = light->getVisible();
                lightRecord->type = 0;
                lightRecord->diffuse = light->getDiffuseColour();
                lightRecord->specular = light->getSpecularColour();
                lightRecord->range = light->getAttenuationRange();
                lightRecord->constant = light->getAttenuationConstant();
                lightRecord->linear = light->getAttenuationLinear();
                lightRecord->quadratic = light->getAttenuationQuadric();
                lightRecord->position = child->getPosition();
                lightRecord->orientation = child->getOrientation();
                lightRecord->scale = child->getScale();
                setNameCut(lightRecord->name, cloneName);
                setNameCut(lightRecord->nodeName, child->getName());
                if (loader)
                    loader->records().lights.push_back(std::move(lightRecord));
            }
        }

        if (loader) {
            Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
            // The first resource group that holds the mesh decides the package, and the search
            // ends there. A group named "sofa" leads to the record "sofa.zip"; if there is no such
            // record, nothing is listed.
            for (const std::string& group : groups.getResourceGroups()) {
                if (!groups.resourceExists(group, mesh))
                    continue;
                // A name listed before (an undone clone of that name) keeps
                // its place: a package never lists one object twice.
                ZelSingleResource* resource = loader->records().findResource(group + ".zip");
                if (resource
                    && std::find(resource->entityNames.begin(), resource->entityNames.end(), cloneName)
                           == resource->entityNames.end()) {
                    // The two lists grow together, so that an entity name and its mesh name are
                    // added as a pair.
                    resource->entityNames.push_back(cloneName);
                    resource->meshNames.push_back(mesh);
                }
                break;
            }
            // The scene record must exist before findEntity can return it, and the snapshot for
            // undo is taken from that record. This comes after the materials or the light are set
            // up.
            loader->records().addEntity(clone);
            if (ZelEntityNode* entry = loader->records().findEntity(cloneName))
                saveEntityInfo(entry->entity.get(), record->entities[cloneName]);
        } else {
            record->entities[cloneName].meshName = mesh;
        }
    }
    operateEnd(std::move(record));
    m_curNode = getFirstObj();
    return true;
}

void OperateObject::removeSelectObj(Ogre::StringVector names)
{
    if (names.empty())
        return;
    // removedRecord takes the objects out of the scene itself while it builds the record, so
    // operateEnd receives a removal that has already happened.
    operateEnd(removedRecord(names));
    clearVector();
    m_curNode = nullptr;
    m_curEntity = nullptr;
    m_editorAxis = AXIS_NONE;
}

// Works in three passes: it snapshots each object, captures the scene's own records of them, and
// only then removes them. The order matters because removal destroys the entities, lights and
// records that the snapshots are read from. If no name qualifies, the record comes back without
// entities.
std::unique_ptr<OperateEntities> OperateObject::removedRecord(const Ogre::StringVector& names)
{
    auto record = std::make_unique<OperateEntities>();
    record->name = OPERATE_GROUP_NAME;
    record->removed = true;
    ZelFileAccess* loader = sceneLoader();

    std::vector<std::string> removing;
    for (const std::string& name : names) {
        // Parts of the house are never removed, and a name given twice is taken once: the first
        // pass creates its entry in the map, which this test then finds.
        if (isHouseEntity(name) || record->entities.count(name))
            continue;
        OSM_Entity_Info& snapshot = record->entities[name];
        if (loader) {
            if (ZelEntityNode* entry = loader->records().findEntity(name))
                saveEntityInfo(entry->entity.get(), snapshot);
        }
        if (m_sceneMgr->hasEntity(name)) {
            Ogre::Entity* entity = m_sceneMgr->getEntity(name);
            // The live entity has the last word on visibility, shadows and placement, replacing
            // what the scene record gave. The mesh name and the materials are read from it only
            // where the record left them empty.
            snapshot.visible = entity->getVisible();
            snapshot.castShadows = entity->getCastShadows();
            if (snapshot.meshName.empty() && entity->getMesh())
                snapshot.meshName = entity->getMesh()->getName();
            if (snapshot.materials.empty())
                for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
                    snapshot.materials[static_cast<int>(i)] = entity->getSubEntity(i)->getMaterialName();
            if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
                // World values are kept, so the snapshot does not depend on the node's parent. An
                // entity without a node keeps the placement from the scene record, or the zero
                // defaults.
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
    // Must run before the loop below, because removeEntity deletes the entity and effect records.
    captureSceneRecords(record.get(), removing);
    // Each name is copied because removeEntity takes a non-const reference. The light's record is
    // removed here, since removeEntity destroys the Ogre light but does not call removeLight.
    for (std::string name : removing) {
        if (isLightName(name) && loader)
            loader->records().removeLight(name);
        removeEntity(name);
    }
    return record;
}

// Takes one object out of the scene records, the effects manager and the Ogre scene, in that
// order, so that nothing is destroyed while those still refer to it. A name without a scene node
// returns true at once and leaves the records as they are.
bool OperateObject::removeEntity(std::string& name)
{
    if (!m_sceneMgr->hasSceneNode(name))
        return true;
    try {
        IZelEffectManager* manager = effects();
        ZelFileAccess* loader = sceneLoader();
        if (loader)
            loader->records().removeEntity(name);
        if (manager && loader) {
            bool shared = false;
            // Looks for the name in the sharing lists and takes it out of the first one that has
            // it. Erasing the map entry makes the iterator invalid, so the loop has to end right
            // after it.
            for (auto it = loader->sharedMaterials().begin(); it != loader->sharedMaterials().end(); ++it) {
                auto& list = it->second;
                auto at = std::find(list.begin(), list.end(), name);
                if (at == list.end())
                    continue;
                shared = true;
                list.erase(at);
                if (list.empty())
                    loader->sharedMaterials().erase(it);
                break;
            }
            // Effects are stripped only from an object found in no sharing list; the material of a
            // listed one may still be in use by other objects, which would change with it. The
            // entity must still exist here, as removeAllEffects works on it.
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
            if (manager) {
                // The manager was given this pointer by addShadowLight, so it has to let go of it
                // before destroyLight makes it invalid.
                manager->removeShadowLight(light);
                manager->refreshShadows(0);
            }
            m_sceneMgr->destroyLight(light);
        }
        // The whole selection is dropped, even if this object was not in it, so that it holds no
        // pointer to the entity destroyed below.
        clearVector();
        Ogre::SceneNode* node = m_sceneMgr->getSceneNode(name);
        if (m_curNode == node) {
            m_curNode = nullptr;
            m_curEntity = nullptr;
        }
        // Detaching does not destroy the entity, which is why it is destroyed by name afterwards.
        // The children go next, among them a light's child node, and the node itself goes last
        // because the steps before still use it.
        node->detachAllObjects();
        node->setVisible(false, true);
        node->removeAndDestroyAllChildren();
        if (m_sceneMgr->hasEntity(name))
            m_sceneMgr->destroyEntity(name);
        m_sceneMgr->destroySceneNode(node);
        // Ogre's exceptions derive from std::exception and so end up here. Steps finished before
        // the throw are not rolled back; false tells the caller that the removal stopped partway.
        return true;
    } catch (const std::exception&) {
        logLine("ERROR:删除模型错误!", Ogre::LML_CRITICAL);
        return false;
    }
}

} // namespace ZelCore

/*
 * Copies the selected entities by name, one after another, and makes the copies the new selection.
 * Each clone is first created through the controller's object store, then gets either its
 * sub-entities' materials or, for a light name, a real light on a child node. After that the scene
 * records learn of it: package list, entity entry and the snapshot in the undo record. That record
 * collects the whole pass and joins the undo list once at the end, and a flag set here stays up
 * until dragEnded clears it.
 */
#include "ObjectCloner.h"

#include "CHouseSkin.h"
#include "OperateObject.h"
#include "OperateObjectShared.h"
#include "UndoList.h"
#include "UndoPlayer.h"
#include "ZelSceneText.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <algorithm>

namespace ZelCore {

using namespace editing;

ObjectCloner::ObjectCloner(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, OperateObject& controller,
                           UndoList& undo, const UndoPlayer& player)
    : m_engine(engine), m_sceneMgr(sceneManager), m_controller(controller), m_undo(undo), m_player(player)
{
}

bool ObjectCloner::cloneSelection(bool ownMaterials)
{
    // The names are copied before the selection is cleared; the loop below then adds clones to the
    // same selection while it walks this copy.
    const std::vector<std::string> sources = m_controller.selection().names();
    m_controller.selection().clear();
    auto record = std::make_unique<OperateEntities>();
    record->name = OPERATE_GROUP_NAME;
    record->removed = false;
    m_cloned = true;

    IZelEffectManager* manager = m_engine.getEffectsManager();
    ZelFileAccess* loader = m_engine.getSceneLoader();
    CHouseSkin* skins = m_engine.getHouseSkin();

    for (const std::string& sourceName : sources) {
        if (!m_sceneMgr->hasEntity(sourceName))
            continue;
        Ogre::Entity* source = m_sceneMgr->getEntity(sourceName);
        Ogre::SceneNode* sourceNode = source->getParentSceneNode();
        if (!sourceNode || !source->getMesh())
            continue;
        const std::string mesh = source->getMesh()->getName();
        // The mesh name up to its first dot is the stem for the clone's name: chair.v2.mesh gives
        // chair. Without a dot, find returns npos and substr keeps the whole name.
        const std::string base = mesh == kLightMesh ? std::string("light") : mesh.substr(0, mesh.find('.'));
        const std::string cloneName = m_controller.objects().freeName(base);
        // World values are taken, because the source may hang below other nodes whose transforms
        // would be lost with its local ones. When the add fails, the source is skipped and gets no
        // entry in the selection or the undo record.
        if (!m_controller.objects().add(cloneName, mesh, sourceNode->_getDerivedOrientation(),
                                        sourceNode->_getDerivedScale(), sourceNode->_getDerivedPosition()))
            continue;
        Ogre::Entity* clone = m_sceneMgr->getEntity(cloneName);
        clone->setQueryFlags(source->getQueryFlags());
        clone->setCastShadows(source->getCastShadows());
        m_controller.selection().toggle(clone);

        if (!isLightName(cloneName)) {
            if (!ownMaterials && loader) {
                // Lists the entities that share materials for this mesh. The index operator makes
                // an empty list on first use, and the source then goes in first: cloning A to B
                // gives A, B, and a later clone C gives A, B, C.
                auto& shared = loader->sharedMaterials()[mesh];
                if (shared.empty())
                    shared.push_back(sourceName);
                shared.push_back(cloneName);
            }
            m_controller.selection().setCurrentEntity(clone);
            for (unsigned i = 0; i < source->getNumSubEntities() && i < clone->getNumSubEntities(); ++i) {
                Ogre::SubEntity* from = source->getSubEntity(i);
                Ogre::SubEntity* to = clone->getSubEntity(i);
                const int index = static_cast<int>(i);
                if (ownMaterials) {
                    // Each sub-entity gets a name of its own, as cloning a material to a name
                    // already in use throws.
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
                    // Source and clone now point at one material, so a later edit of it shows on
                    // both. The group goes along because setMaterialName looks the name up in a
                    // group.
                    to->setMaterialName(from->getMaterialName(), from->getMaterial()->getGroup());
                    if (loader) {
                        OSM_Effect_Info info;
                        const int type = loader->records().getEffectInfo(sourceName, index, &info) ? info.type : -1;
                        loader->records().setEffect(cloneName, from->getMaterialName(), index, type, -1, 0.0f, 0.0f,
                                                    1.0f, 10, -1, Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO,
                                                    Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO);
                    }
                }
                if (manager && skins) {
                    EffectAttribInfo attribs;
                    attribs.clear();
                    manager->getEffectAttrib(from, &attribs);
                    if (attribs.textureName[0])
                        skins->saveChangePic(cloneName, attribs.textureName, index);
                }
            }
        } else {
            // Overrides the value copied from the source above: the entity standing for a light
            // casts no shadow, only the light itself may.
            clone->setCastShadows(false);
            m_controller.selection().setCurrentEntity(clone);
            Ogre::Light* sourceLight = m_sceneMgr->hasLight(sourceName) ? m_sceneMgr->getLight(sourceName) : nullptr;
            Ogre::Light* light = nullptr;
            std::unique_ptr<ZelLight> lightRecord;
            // A light of that name may already exist. It is then reused, and lightRecord stays
            // null, so that no second light record is pushed below. It has to leave its old node
            // first, since OGRE does not accept attaching an object that already has a parent.
            if (m_sceneMgr->hasLight(cloneName)) {
                light = m_sceneMgr->getLight(cloneName);
                light->detachFromParent();
            } else {
                light = m_sceneMgr->createLight(cloneName);
                lightRecord = std::make_unique<ZelLight>();
            }
            // The light hangs on a child node, so it moves with the clone while keeping its own
            // offset and direction; these are copied from the source light's node below.
            Ogre::SceneNode* child = m_sceneMgr->getSceneNode(cloneName)->createChildSceneNode(
                cloneName + "_child", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
            child->attachObject(light);
            if (sourceLight) {
                light->setCastShadows(m_controller.getIsUpdateShadow() ? sourceLight->getCastShadows() : false);
                light->setShadowFarDistance(sourceLight->getShadowFarDistance());
                light->setVisible(sourceLight->getVisible());
                light->setDiffuseColour(sourceLight->getDiffuseColour());
                light->setSpecularColour(sourceLight->getSpecularColour());
                light->setSpotlightInnerAngle(sourceLight->getSpotlightInnerAngle());
                light->setSpotlightOuterAngle(sourceLight->getSpotlightOuterAngle());
                light->setAttenuation(sourceLight->getAttenuationRange(), sourceLight->getAttenuationConstant(),
                                      sourceLight->getAttenuationLinear(), sourceLight->getAttenuationQuadric());
                light->setType(sourceLight->getType());
                if (Ogre::SceneNode* lightNode = sourceLight->getParentSceneNode()) {
                    child->setOrientation(lightNode->getOrientation());
                    child->setPosition(lightNode->getPosition());
                }
            }
            if (manager)
                manager->addShadowLight(light);
            if (lightRecord) {
                // Filled from the new light, so this has to come after the copying above; without
                // a source light it records the light's present values.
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
            // Looks for the first resource group that holds the mesh and stops there, whether or
            // not a package matched it, so this pass lists the clone in at most one package.
            for (const std::string& group : groups.getResourceGroups()) {
                if (!groups.resourceExists(group, mesh))
                    continue;
                // A name listed before (an undone clone of that name) keeps
                // its place: a package never lists one object twice.
                ZelSingleResource* resource = loader->records().findResource(packageOfHouse(group));
                if (resource
                    && std::find(resource->entityNames.begin(), resource->entityNames.end(), cloneName)
                           == resource->entityNames.end()) {
                    resource->entityNames.push_back(cloneName);
                    resource->meshNames.push_back(mesh);
                }
                break;
            }
            // The entity is recorded first, because findEntity must return its entry for the undo
            // snapshot. Without a loader the undo record gets only the mesh name.
            loader->records().addEntity(clone);
            if (ZelEntityNode* entry = loader->records().findEntity(cloneName))
                m_player.saveEntityInfo(entry->entity.get(), record->entities[cloneName]);
        } else {
            record->entities[cloneName].meshName = mesh;
        }
    }
    m_undo.add(std::move(record));
    // The loop left the last clone as the current entity; the current node is set to the first
    // selected one.
    m_controller.selection().setCurrentNode(m_controller.selection().firstNode());
    return true;
}

} // namespace ZelCore

// Drag-and-drop placement of products, pictures, modules and lights: the
// temporary object under the mouse, the drop, and the download entry of a
// product that is not on disk yet.
#include "OperateObject.h"

#include "LibraryFolders.h"
#include "CHouseSkin.h"
#include "OperateObjectShared.h"
#include "ZelPlatform.h"
#include "ZelZipArchive.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreLight.h>
#include <OgreMatrix3.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include <cmath>
#include <cstring>
#include <set>

namespace ZelCore {

using namespace editing;

namespace {

// One fixed name is enough because only one module can be dragged at a time: loadSelectResource
// removes the previous entity of this name before it adds the next.
const char* const kTempModule = "temp_module_entity";
// Marks an object that has not followed the mouse yet. The drag methods compare the node position
// with it exactly, so objects must be added at this very constant for their first move to be
// recognised.
const Ogre::Vector3 kUnplaced(999999, 999999, 999999);

// The five texture values a skin record holds for a sub-entity's picture.
PictureTextureValues skinValues(CHouseSkin* skins, const std::string& entity, int index, const std::string& texture,
                                bool* found)
{
    PictureTextureValues values;
    *found = false;
    // Without skins, or without a record for the current skin below, found stays false and the
    // caller falls back on the values the effects library reports.
    if (!skins)
        return values;
    auto& it = skins->getSkinInfo(skins->getCurrentSkinName().c_str());
    if (it == skins->getHouseInfo().end())
        return values;
    // Sub-entity index, entity name and texture must all agree, and the first match wins. A record
    // for the same surface with another texture is passed over, since its layout belongs to a
    // different picture.
    for (const FloorWallSkin* record : (*it)->skins) {
        if (record->subidx == index && entity == record->name && texture == record->texture) {
            values.uScroll = record->uscroll;
            values.vScroll = record->vscroll;
            values.uScale = record->uscale;
            values.vScale = record->vscale;
            values.uvRotate = record->uvrotate;
            *found = true;
            break;
        }
    }
    return values;
}

// What the effects library reports of a sub-entity's picture layout.
PictureTextureValues shownValues(IZelEffectManager* manager, Ogre::SubEntity* sub, std::string* texture)
{
    PictureTextureValues values;
    EffectAttribInfo attribs;
    attribs.clear();
    // The flags are set before the call, one for each value that is read back below.
    // createSelectResource sets the same flags to mark the values it writes.
    attribs.hasTextureName = attribs.hasUScale = attribs.hasVScale = attribs.hasUvRotate = 1;
    attribs.hasUScroll = attribs.hasVScroll = 1;
    // With no manager, no sub-entity or a failed query, the values keep their defaults; the caller
    // gets no sign of the failure.
    if (manager && sub && manager->getEffectAttrib(sub, &attribs)) {
        values.uScroll = attribs.uScroll;
        values.vScroll = attribs.vScroll;
        values.uScale = attribs.uScale;
        values.vScale = attribs.vScale;
        values.uvRotate = attribs.uvRotate;
    }
    if (texture)
        *texture = attribs.textureName;
    return values;
}

// The camera ray through a window point of the engine's viewport.
Ogre::Ray viewportRay(Ogre::Viewport* viewport, Ogre::Camera* camera, int x, int y)
{
    const float left = viewport ? static_cast<float>(viewport->getActualLeft()) : 0.0f;
    const float top = viewport ? static_cast<float>(viewport->getActualTop()) : 0.0f;
    // At least 1, so a viewport with no width or height cannot cause a division by zero below.
    const float width = viewport ? std::max(1.0f, static_cast<float>(viewport->getActualWidth())) : 1.0f;
    const float height = viewport ? std::max(1.0f, static_cast<float>(viewport->getActualHeight())) : 1.0f;
    // The ray wants coordinates from 0 to 1 across the viewport. With left 100 and width 800, x =
    // 500 gives (500 - 100) / 800 = 0.5, the middle. The camera is used unchecked, so callers test
    // it first.
    return camera->getCameraToViewportRay((x - left) / width, (y - top) / height);
}

// Where the ray meets the plane through the node that faces the camera;
// zero when it misses it.
Ogre::Vector3 cameraPlanePoint(const Ogre::Camera* camera, const Ogre::SceneNode* node, const Ogre::Ray& ray)
{
    if (!node || !camera)
        return Ogre::Vector3::ZERO;
    // The normal is the reversed view direction, so the plane stands square to the view at the
    // node's present depth. A point taken on it moves the node sideways or up and down, not nearer
    // or farther.
    const Ogre::Plane plane(-camera->getDerivedDirection(), node->_getDerivedPosition());
    std::pair<bool, Ogre::Real> hit = ray.intersects(plane);
    if (!hit.first) {
        hit = ray.intersects(Ogre::Plane(-plane.normal, -plane.d));
        if (!hit.first)
            return Ogre::Vector3::ZERO;
    }
    return ray.getPoint(hit.second);
}

} // namespace

// Starts a drag. It decides whether the product is on disk, mounts a model's package and has
// loadSelectResource create the temporary object; the drag moves and dropObject then work on that
// state. A picture on disk gets no temporary object, as its target is only found while moving.
void OperateObject::dragEnterObject()
{
    // createSelectResource appends names to this entry and dropObject reads the first one, so
    // leftovers of an earlier drag would make the drop act on the wrong object.
    m_product->download = SDownLoadedQueue();
    m_selection->clear();
    // Settled once per drag: the temporary mesh, the texture and the choice between finishing at
    // once and queueing a download all follow this flag. A product marked local counts as present
    // without asking the engine.
    m_product->present = m_product->local || m_engine.isDownloaded(m_product->fileName);
    if (!m_product->present) {
        loadSelectResource();
        return;
    }
    if (m_product->kind == DATA_MODEL) {
        // The all-zero quaternion is no rotation; it means that no starting orientation has been
        // captured yet. dragMoveObject fills it in at the first surface hit.
        m_placingOrientation = Ogre::Quaternion::ZERO;
        if (m_product->folder.empty())
            m_product->folder = ZelPlatform::kProductPackageFolder;
        // The package as it is named on disk (a user's file may keep a
        // GB2312 name); the program goes on naming it in UTF-8.
        const std::string location = ZelPlatform::existingStoredPath(m_product->folder + m_product->fileName);
        // An Ogre error is logged and the drag goes on; loadSelectResource then checks for itself
        // whether the entity came into being.
        try {
            Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
            // Each product has a resource group named after its number. The test keeps a second
            // drag of the same product from adding the archive again.
            if (!groups.resourceLocationExists(location, m_product->number)) {
                groups.addResourceLocation(location, "Zip", m_product->number, false);
                groups.initialiseResourceGroup(m_product->number);
            }
        } catch (const Ogre::Exception& e) {
            logLine("Zip file not!--dragEnterObjectFunction" + e.getFullDescription(), Ogre::LML_CRITICAL);
        }
        // Comes after the group is set up, because it asks for the product's own mesh.
        loadSelectResource();
    } else if (m_product->kind == DATA_MODULE) {
        loadSelectResource();
    }
}

// Creates the temporary object and makes it current. The result is true on every path, so callers
// must look at the current entity or node to learn whether anything was created.
bool OperateObject::loadSelectResource()
{
    if (m_product->kind == DATA_MODEL) {
        // A name still held here belongs to a drag that was never dropped, so its object is
        // removed. createSelectResource and dropLight clear the name on a drop, which is what
        // keeps placed objects from being deleted here.
        if (!m_lastNodeName.empty()) {
            m_objects->remove(m_lastNodeName);
        }
        // The product number alone would clash as soon as a second copy of the product is placed.
        const std::string name = m_objects->freeName(m_product->number);
        m_lastNodeName = name;
        const std::string mesh =
            m_product->present ? m_product->number + ".mesh" : std::string(kDownloadPlaceholderMesh);
        m_objects->add(name, mesh, Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE, kUnplaced);
        if (m_sceneMgr->hasEntity(name))
            m_selection->setCurrentEntity(m_sceneMgr->getEntity(name));
        else
            m_selection->setCurrentEntity(nullptr);
    } else if (m_product->kind == DATA_MODULE) {
        // The selection must let go of the old entity as well, or it would go on pointing at a
        // removed object.
        if (m_sceneMgr->hasEntity(kTempModule)) {
            m_objects->remove(kTempModule);
            m_selection->forgetCurrent();
        }
        m_objects->add(kTempModule, kDownloadPlaceholderMesh, Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE,
                       kUnplaced);
        m_selection->setCurrentEntity(m_sceneMgr->hasEntity(kTempModule) ? m_sceneMgr->getEntity(kTempModule)
                                                                        : nullptr);
    } else {
        return true;
    }
    if (m_selection->currentEntity()) {
        // The picks made while dragging ask for flag 256. With 0 the dragged object is left out of
        // them; otherwise the ray would hit it instead of the surface behind it. The drop sets 256
        // again.
        m_selection->currentEntity()->setQueryFlags(0);
        m_selection->setCurrentNode(m_selection->currentEntity()->getParentSceneNode());
    } else {
        m_selection->setCurrentNode(nullptr);
    }
    return true;
}

// Called for each mouse move. A model or module moves its temporary node, in one of three ways: in
// front of the camera at first, onto the surface under the mouse, or across the camera plane when
// nothing is hit. A picture only notes the surface it would land on.
void OperateObject::dragMoveObject(int x, int y)
{
    if (m_product->kind == DATA_MODEL || m_product->kind == DATA_MODULE) {
        if (!m_selection->currentNode() || !m_camera)
            return;
        const Ogre::Ray ray = viewportRay(m_engine.getViewPort(), m_camera, x, y);
        Ogre::Vector3 position;
        // The first move puts the object 2 units along the mouse ray. The camera plane cannot
        // serve yet, as it would pass through the far-off unplaced position.
        if (m_selection->currentNode()->getPosition() == kUnplaced) {
            position = ray.getOrigin() + ray.getDirection() * 2.0f;
        } else if (MouseClickPickSubEntity(x, y, 256, false) && m_selection->currentEntity()
                   && m_selection->currentEntity()->getParentSceneNode()) {
            position = m_pickPoint;
            // Captured once per drag and restored before every turn below. Without that, each
            // mouse move would add its rotation to the one before.
            if (m_placingOrientation == Ogre::Quaternion::ZERO)
                m_placingOrientation = m_selection->currentNode()->getOrientation();
            m_selection->currentNode()->setOrientation(m_placingOrientation);
            Ogre::Vector3 normal = m_pickNormal;
            // Clears components that are only rounding noise, up to the float epsilon, so that a
            // flat floor or wall gives an exact axis direction.
            for (int i = 0; i < 3; ++i)
                if (std::fabs(normal[i]) <= 1.1920929e-7f)
                    normal[i] = 0.0f;
            // First the node's -Z axis is pointed into the surface, then a quarter turn about X
            // brings its Y axis onto the normal. On a floor with normal (0, 1, 0), starting from
            // no rotation, Z points up after the first step and Y after the second, so the object
            // stands upright.
            m_selection->currentNode()->setDirection(-normal, Ogre::Node::TS_LOCAL, Ogre::Vector3::NEGATIVE_UNIT_Z);
            m_selection->currentNode()->pitch(Ogre::Degree(90), Ogre::Node::TS_LOCAL);
            Ogre::Matrix3 rotation;
            m_selection->currentNode()->_getDerivedOrientation().ToRotationMatrix(rotation);
            Ogre::Radian yaw, pitch, roll;
            // The angles come out as yaw, pitch, roll but are handed on as X, Y, Z, hence pitch
            // first.
            rotation.ToEulerAnglesYXZ(yaw, pitch, roll);
            setRotateAngle(m_selection->currentNode()->getName(),
                           Ogre::Vector3(pitch.valueDegrees(), yaw.valueDegrees(), roll.valueDegrees()), false);
            m_lastSurfaceNormal = m_pickNormal;
        } else {
            // Nothing lies under the mouse, so the object slides at its present depth.
            Ogre::Ray cast = ray;
            position = cameraPlanePoint(m_camera, m_selection->currentNode(), cast);
        }
        // The pick above replaced the current entity with the surface hit.
        if (m_sceneMgr->hasEntity(m_selection->currentNode()->getName()))
            m_selection->setCurrentEntity(m_sceneMgr->getEntity(m_selection->currentNode()->getName()));
        m_selection->currentNode()->setPosition(position);
        if (m_product->kind == DATA_MODULE)
            m_product->dropPosition = position;
    } else if (m_product->kind == DATA_PICTURE) {
        // The name list serves as a single slot whose first entry is overwritten. When the mouse
        // leaves all surfaces the last target stays noted, and a drop still goes there.
        if (MouseClickPickSubEntity(x, y, 256, false) && m_selection->currentEntity()) {
            if (m_product->download.entityNames.empty())
                m_product->download.entityNames.push_back(m_selection->currentEntity()->getName());
            else
                m_product->download.entityNames.front() = m_selection->currentEntity()->getName();
            m_product->download.subIndex = m_selection->currentSubIndex();
        }
    }
}

// Turns the dragged object into a placed one and fills the download entry. False means there was
// nothing to drop, and dropObject then stops without recording anything.
bool OperateObject::createSelectResource()
{
    OgreEditorSystem& engine = m_engine;
    IZelEffectManager* manager = m_engine.getEffectsManager();
    switch (m_product->kind) {
    case DATA_MODEL: {
        if (m_lastNodeName.empty() || !m_sceneMgr->hasEntity(m_lastNodeName))
            return false;
        Ogre::Entity* entity = m_sceneMgr->getEntity(m_lastNodeName);
        // Makes the object pickable again, which loadSelectResource had switched off.
        entity->setQueryFlags(256);
        // Giving up the name makes the object permanent: the next drag would otherwise remove it
        // as an abandoned one.
        m_lastNodeName.clear();
        m_pickNormal = Ogre::Vector3::ZERO;
        m_placingOrientation = Ogre::Quaternion::ZERO;
        m_selection->forgetCurrent();
        // The entry is filled for products on disk too, because dropObject takes the entity name
        // from it and hands it to the scene records.
        m_product->download.entityNames.push_back(entity->getName());
        m_product->download.fileName = m_product->fileName;
        m_product->download.folder = m_product->folder;
        m_product->download.meshNames.push_back(m_product->number + ".mesh");
        m_product->download.kind = DATA_MODEL;
        m_product->download.url = m_product->url;
        return true;
    }
    case DATA_PICTURE: {
        if (m_product->download.entityNames.empty())
            return false;
        const std::string target = m_product->download.entityNames.front();
        if (!m_sceneMgr->hasEntity(target))
            return true;
        Ogre::Entity* entity = m_sceneMgr->getEntity(target);
        const int index = m_product->download.subIndex;
        // The index was noted during the drag, so it is checked against the entity as it is now.
        if (index < 0 || static_cast<unsigned>(index) >= entity->getNumSubEntities())
            return false;
        Ogre::SubEntity* sub = entity->getSubEntity(static_cast<unsigned>(index));
        Ogre::SceneNode* node = entity->getParentSceneNode();

        // A picture still waiting for its download is replaced by this one.
        m_product->pendingPicture = std::make_unique<OperatePicture>();
        OperatePicture* record = m_product->pendingPicture.get();
        record->name = target;
        record->subIndex = index;
        std::string shownTexture;
        // The state before the change has to be read here, ahead of the new node scale and texture
        // below, or undo would restore the new look.
        const PictureTextureValues shown = shownValues(manager, sub, &shownTexture);
        record->textureBefore = shownTexture;
        record->nodeScaleBefore = node ? node->getScale() : Ogre::Vector3::UNIT_SCALE;
        bool found = false;
        const PictureTextureValues fromSkin = skinValues(engine.getHouseSkin(), target, index, shownTexture, &found);
        // The values of the skin record win over what the effects library reports.
        record->valuesBefore = found ? fromSkin : shown;

        const bool pic = startsWith(target, "pic");
        const bool rug = startsWith(target, "Ditan");
        // Sizes are divided by 50 to get scales. An entity named "pic..." is itself stretched:
        // sizes 100 by 75 give an X scale of 2 and a Z scale of 1.5. Names starting with "Ditan"
        // keep their size, and other surfaces scale the texture instead.
        if (pic && node) {
            node->setScale(1, 1, 1);
            node->setScale(m_product->sizeU / 50.0f, 1.0f, m_product->sizeV / 50.0f);
        }
        std::string remembered;
        if (Ogre::Technique* technique = sub->getTechnique()) {
            // Ends with the texture of the last pass, taken before it is replaced and saved with
            // the skin below. A pass without a texture unit gets one first, since unit 0 is read
            // unconditionally.
            for (unsigned short p = 0; p < technique->getNumPasses(); ++p) {
                Ogre::Pass* pass = technique->getPass(p);
                if (pass->getNumTextureUnitStates() == 0)
                    pass->createTextureUnitState();
                remembered = pass->getTextureUnitState(0)->getTextureName();
            }
        }
        // The texture is loaded under its file name before the effect attributes refer to it by
        // that name.
        if (m_product->present)
            engine.getZipArchive()->loadScrambledTexture(
                ZelPlatform::existingStoredPath(engine.getExePath() + m_product->folder + m_product->fileName),
                m_product->fileName);
        if (manager) {
            EffectAttribInfo attribs;
            const std::string texture = m_product->present ? m_product->fileName : std::string("download.png");
            // The name must fit the fixed buffer together with its closing zero; a longer one is
            // not copied.
            if (texture.size() < sizeof(attribs.textureName)) {
                std::memcpy(attribs.textureName, texture.c_str(), texture.size() + 1);
                attribs.hasTextureName = 1;
            }
            attribs.hasUScale = attribs.hasVScale = 1;
            attribs.uScale = attribs.vScale = 1.0f;
            attribs.colourTexture = 1;
            manager->setEffectAttrib(sub, &attribs);
            // Overrides the scale of 1 just written, for surfaces that repeat the picture. A sizeU
            // of 200 gives a uScale of 4.
            if (!pic && !rug) {
                EffectAttribInfo scale;
                scale.hasUScale = scale.hasVScale = 1;
                scale.uScale = m_product->sizeU / 50.0f;
                scale.vScale = m_product->sizeV / 50.0f;
                manager->setEffectAttrib(sub, &scale);
            }
        }
        if (CHouseSkin* skins = engine.getHouseSkin())
            skins->saveChangePic(target, remembered, index);
        m_product->download.fileName = m_product->fileName;
        m_product->download.meshNames.push_back(m_product->fileName);
        m_product->download.folder = m_product->folder;
        m_product->download.kind = DATA_PICTURE;
        m_product->download.url = m_product->url;
        return true;
    }
    case DATA_MODULE:
        // A module on disk replaces its placeholder with its real contents at once. Otherwise the
        // placeholder stays in the scene and only the download entry is filled in.
        if (m_product->present) {
            m_objects->remove(kTempModule);
            m_selection->forgetCurrent();
            m_loader->mergeModule(
                ZelPlatform::existingStoredPath(engine.getExePath() + m_product->folder + m_product->fileName));
            m_product->dropPosition = Ogre::Vector3::ZERO;
        } else {
            m_product->download.fileName = m_product->fileName;
            m_product->download.meshNames.push_back(m_product->fileName);
            m_product->download.folder = m_product->folder;
            m_product->download.kind = DATA_MODULE;
            m_product->download.url = m_product->url;
        }
        return true;
    default:
        return true;
    }
}

// Puts the current product in the place of each selected object and returns how many were
// replaced. Each one runs through the ordinary drag and drop, and all of them form a single undo
// step.
int OperateObject::replaceSelected()
{
    if (m_product->kind != DATA_MODEL)
        return 0;
    int replaced = 0;
    // The names are copied first because dragEnterObject clears the selection in every round.
    const std::vector<std::string> names = m_selection->names();
    m_undo->beginStep(OperateCompound::Purpose::Replace, m_product->number);
    for (const std::string& name : names) {
        if (!m_sceneMgr->hasEntity(name) || m_objects->isHouseEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        Ogre::SceneNode* node = entity->getParentSceneNode();
        // A product still on its way keeps its placeholder.
        if (!node || (entity->getMesh() && entity->getMesh()->getName() == kDownloadPlaceholderMesh))
            continue;
        // Read before the new object is created, and in world terms, so that the replacement
        // stands where the old one stood whatever its parent node.
        const Ogre::Vector3 position = node->_getDerivedPosition();
        const Ogre::Vector3 scale = node->_getDerivedScale();
        const Ogre::Quaternion orientation = node->_getDerivedOrientation();
        dragEnterObject();
        const std::string placed = m_lastNodeName;
        // loadSelectResource sets the name even if the entity could not be created, so the current
        // node has to confirm it.
        if (placed.empty() || !m_selection->currentNode() || m_selection->currentNode()->getName() != placed)
            continue; // the product could not be made: the old object stays
        // With the product on disk, the removal enters the undo step now and dropObject adds the
        // new object after it. Otherwise only the pair of new and old names is noted with the
        // downloads.
        if (m_product->present)
            m_undo->add(m_objects->removedRecord({name}));
        else
            m_downloads->rememberReplacement(placed, name);
        // Must come before dropObject, which makes the selection forget the current object.
        m_selection->placeCurrent(position, scale, orientation);
        dropObject();
        ++replaced;
    }
    m_undo->endStep();
    m_editorAxis = AXIS_NONE;
    return replaced;
}

// Ends a drag. A product on disk gets its undo records, scene records and effect scripts here; a
// missing one is handed to the downloads with the entry that createSelectResource filled.
void OperateObject::dropObject()
{
    if (!createSelectResource())
        return;
    OgreEditorSystem& engine = m_engine;
    ZelFileAccess* loader = m_engine.getSceneLoader();
    if (m_product->present) {
        // An empty textureAfter means the record has only its first half. createSelectResource has
        // applied the picture by now, so the state after the change can be read from the scene.
        if (m_product->kind == DATA_PICTURE && !m_product->download.entityNames.empty() && m_product->pendingPicture
            && m_product->pendingPicture->textureAfter.empty()) {
            const std::string target = m_product->download.entityNames.front();
            if (m_sceneMgr->hasEntity(target)) {
                Ogre::Entity* entity = m_sceneMgr->getEntity(target);
                Ogre::SceneNode* node = entity->getParentSceneNode();
                OperatePicture* record = m_product->pendingPicture.get();
                record->nodeScaleAfter = node ? node->getScale() : Ogre::Vector3::UNIT_SCALE;
                Ogre::SubEntity* sub = static_cast<unsigned>(record->subIndex) < entity->getNumSubEntities()
                                           ? entity->getSubEntity(static_cast<unsigned>(record->subIndex))
                                           : nullptr;
                std::string texture;
                record->valuesAfter = shownValues(m_engine.getEffectsManager(), sub, &texture);
                record->textureAfter = texture;
                // For surfaces that repeat the picture, the layout is set from the product size,
                // with no scroll or rotation, instead of from the library's report.
                if (!startsWith(target, "pic") && !startsWith(target, "Ditan")) {
                    record->valuesAfter.uScroll = 0.0f;
                    record->valuesAfter.vScroll = 0.0f;
                    record->valuesAfter.uScale = m_product->sizeU / 50.0f;
                    record->valuesAfter.vScale = m_product->sizeV / 50.0f;
                    record->valuesAfter.uvRotate = 0.0f;
                }
                // Ownership passes to the undo list and pendingPicture is left empty, so record
                // must not be used after this.
                m_undo->add(std::move(m_product->pendingPicture));
            }
        }
        if (m_product->download.kind == DATA_MODEL && !m_product->download.entityNames.empty()) {
            const std::string name = m_product->download.entityNames.front();
            if (m_sceneMgr->hasEntity(name)) {
                Ogre::Entity* entity = m_sceneMgr->getEntity(name);
                if (loader)
                    loader->records().addEntity(entity);
                engine.getZipArchive()->loadEffectScripts(
                    ZelPlatform::existingStoredPath(m_product->download.folder + m_product->download.fileName),
                    entity->getMesh()->getName(), name);
                m_undo->add(m_objects->addedRecord(name, {name}));
            }
        }
        if ((m_product->download.kind == DATA_MODEL || m_product->download.kind == DATA_PICTURE) && loader)
            loader->records().updateResource(&m_product->download);
        if (IZelEffectManager* manager = m_engine.getEffectsManager())
            manager->refreshShadows(0);
        return;
    }
    if (m_product->kind == DATA_MODEL)
        m_product->folder = ZelPlatform::kProductPackageFolder;
    else if (m_product->kind == DATA_PICTURE && !m_product->download.entityNames.empty())
        m_product->folder = ZelPlatform::kProductPictureFolder;
    // Folder and file name form the key, so repeated drops of one product share it.
    const std::string key = m_product->folder + m_product->fileName;
    m_downloads->add(key, m_product->download);
    // The queue has been given the entry; a fresh one keeps its names out of the next drop.
    m_product->download = SDownLoadedQueue();
}

// Creates a light as two objects of one name: a small marker entity that can be dragged and
// picked, and the Ogre light on a child node. It also enters the light in the scene records.
// dragMoveLight and dropLight carry on from the current node set here.
bool OperateObject::createLight()
{
    const std::string name = m_objects->freeName("light");
    m_placingOrientation = Ogre::Quaternion::ZERO;
    m_lastNodeName = name;
    m_objects->add(name, kLightMesh, Ogre::Quaternion::ZERO, Ogre::Vector3(0.25f, 0.25f, 0.25f), kUnplaced);
    if (!m_sceneMgr->hasEntity(name))
        return true;
    m_selection->setCurrentEntity(m_sceneMgr->getEntity(name));
    // The light sits at the marker's centre, so a marker that cast shadows would block its own
    // light.
    m_selection->currentEntity()->setCastShadows(false);
    m_selection->setCurrentNode(m_selection->currentEntity()->getParentSceneNode());
    // Out of the picks until dropLight, so that the mouse ray reaches the surface behind the
    // marker.
    m_selection->currentEntity()->setQueryFlags(0);

    bool created = false;
    Ogre::Light* light = reuseOrCreateLight(m_sceneMgr, name, &created);
    light->setCastShadows(true);
    light->setType(Ogre::Light::LT_POINT);
    const Ogre::ColourValue diffuse(95 / 255.0f, 89 / 255.0f, 91 / 255.0f, 1.0f);
    const Ogre::ColourValue specular(76 / 255.0f, 76 / 255.0f, 76 / 255.0f, 1.0f);
    light->setDiffuseColour(diffuse);
    light->setSpecularColour(specular);
    // Range, constant, linear and quadratic. At distance 2 the light falls to 1 / (1 + 0.9 + 3),
    // about a fifth. The scene record below repeats these numbers, so both places must change
    // together.
    light->setAttenuation(10.0f, 1.0f, 0.45f, 0.75f);
    // As a child of the marker's node the light follows it; the drag only has to move the parent.
    Ogre::SceneNode* child =
        m_selection->currentNode()->createChildSceneNode(name + "_child", Ogre::Vector3::ZERO,
                                                         Ogre::Quaternion::IDENTITY);
    child->attachObject(light);

    if (ZelFileAccess* loader = m_engine.getSceneLoader()) {
        auto record = std::make_unique<ZelLight>();
        record->on = true;
        record->castShadows = true;
        record->type = 0;
        record->diffuse = diffuse;
        record->specular = specular;
        record->range = 10.0f;
        record->constant = 1.0f;
        record->linear = 0.45f;
        record->quadratic = 0.75f;
        // These are relative to the marker's node, so the position is zero here and does not
        // change during the drag.
        record->position = child->getPosition();
        record->orientation = child->getOrientation();
        record->scale = child->getScale();
        setNameCut(record->name, name);
        setNameCut(record->nodeName, child->getName());
        loader->records().lights.push_back(std::move(record));
    }
    if (IZelEffectManager* manager = m_engine.getEffectsManager()) {
        manager->addShadowLight(light);
        manager->refreshShadows(0);
    }
    return true;
}

// Follows the same three cases as dragMoveObject, but without the quarter turn: the marker's -Z
// axis stays pointed into the surface.
void OperateObject::dragMoveLight(int x, int y)
{
    if (!m_selection->currentNode() || !m_camera)
        return;
    Ogre::Ray ray = viewportRay(m_engine.getViewPort(), m_camera, x, y);
    Ogre::Vector3 position;
    Ogre::SceneNode* node = m_selection->currentNode();
    if (node->getPosition() == kUnplaced) {
        position = ray.getOrigin() + ray.getDirection() * 2.0f;
    } else if (MouseClickPickSubEntity(x, y, 256, false) && m_selection->currentEntity()
               && m_selection->currentEntity()->getParentSceneNode()) {
        position = m_pickPoint;
        // Turns the marker only when the surface direction changes; moving along one flat wall
        // leaves its orientation alone.
        if (m_pickNormal != m_lastSurfaceNormal) {
            if (m_placingOrientation == Ogre::Quaternion::ZERO)
                m_placingOrientation = node->getOrientation();
            node->setOrientation(m_placingOrientation);
            node->setDirection(-m_pickNormal, Ogre::Node::TS_LOCAL, Ogre::Vector3::NEGATIVE_UNIT_Z);
            m_lastSurfaceNormal = m_pickNormal;
        }
    } else {
        position = cameraPlanePoint(m_camera, node, ray);
    }
    // The pick made the surface the current entity, so the marker is put back.
    if (m_sceneMgr->hasEntity(node->getName()))
        m_selection->setCurrentEntity(m_sceneMgr->getEntity(node->getName()));
    node->setPosition(position);
}

// Ends the drag of a light: makes the marker an ordinary pickable object, then enters it in the
// scene records and the undo list. The light itself has been in the records since createLight.
void OperateObject::dropLight()
{
    if (!m_selection->currentNode())
        return;
    ZelFileAccess* loader = m_engine.getSceneLoader();
    if (loader)
        for (ZelEntityNode* entry : loader->records().entities) {
            // Every recorded light marker is shown and made pickable, not just the new one.
            // Entries without an entity, or whose entity is not in the scene, are skipped.
            if (entry && entry->entity && isLightName(entry->entity->name) && m_sceneMgr->hasEntity(entry->entity->name)) {
                Ogre::Entity* marker = m_sceneMgr->getEntity(entry->entity->name);
                marker->setVisible(true);
                marker->setQueryFlags(256);
            }
        }
    // The name is taken before the selection forgets the node. It serves for the node, the marker
    // and the light alike.
    const std::string name = m_selection->currentNode()->getName();
    if (!m_sceneMgr->hasEntity(name))
        return;
    Ogre::Entity* entity = m_sceneMgr->getEntity(name);
    entity->setQueryFlags(256);
    entity->setCastShadows(false);
    // loadSelectResource removes whatever this name refers to, so leaving it set would delete the
    // light at the next model drag.
    m_lastNodeName.clear();
    m_pickNormal = Ogre::Vector3::ZERO;
    m_placingOrientation = Ogre::Quaternion::ZERO;
    m_selection->forgetCurrent();
    if (loader)
        loader->records().addEntity(entity);
    std::unique_ptr<OperateEntities> record = m_objects->addedRecord(name, {name});
    // The undo record also takes the light's settings, since the marker entity alone does not hold
    // them.
    if (loader && m_sceneMgr->hasLight(name))
        loader->records().getLightInfo(m_sceneMgr->getLight(name), &record->entities[name].light);
    m_undo->add(std::move(record));
}

} // namespace ZelCore

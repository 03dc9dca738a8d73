// Drag-and-drop placement of products, pictures, modules and lights: the
// temporary object under the mouse, the drop, and the download entry of a
// product that is not on disk yet.
#include "OperateObject.h"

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

const char* const kTempModule = "temp_module_entity";
const Ogre::Vector3 kUnplaced(999999, 999999, 999999);

// The five texture values a skin record holds for a sub-entity's picture.
PictureTextureValues skinValues(CHouseSkin* skins, const std::string& entity, int index, const std::string& texture,
                                bool* found)
{
    PictureTextureValues values;
    *found = false;
    if (!skins)
        return values;
    auto& it = skins->getSkinInfo(skins->getCurrentSkinName().c_str());
    if (it == skins->getHouseInfo().end())
        return values;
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
    attribs.hasTextureName = attribs.hasUScale = attribs.hasVScale = attribs.hasUvRotate = 1;
    attribs.hasUScroll = attribs.hasVScroll = 1;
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
    const float width = viewport ? std::max(1.0f, static_cast<float>(viewport->getActualWidth())) : 1.0f;
    const float height = viewport ? std::max(1.0f, static_cast<float>(viewport->getActualHeight())) : 1.0f;
    return camera->getCameraToViewportRay((x - left) / width, (y - top) / height);
}

} // namespace

std::string OperateObject::calcObjectName(std::string base)
{
    for (int n = 2;; ++n) {
        const std::string name = base + "_" + std::to_string(n);
        if (!m_sceneMgr->hasSceneNode(name))
            return name;
    }
}

bool OperateObject::addEntity(std::string name, std::string mesh, Ogre::Quaternion orientation, Ogre::Vector3 scale,
                              Ogre::Vector3 position)
{
    Ogre::Entity* entity = nullptr;
    try {
        entity = m_sceneMgr->createEntity(name, mesh, Ogre::RGN_AUTODETECT);
        Ogre::SceneNode* node = m_sceneMgr->getRootSceneNode()->createChildSceneNode(name, Ogre::Vector3::ZERO,
                                                                                     Ogre::Quaternion::IDENTITY);
        node->attachObject(entity);
        node->setPosition(position);
        node->setScale(scale);
        if (orientation != Ogre::Quaternion::ZERO)
            node->setOrientation(orientation);
        return true;
    } catch (const Ogre::Exception& e) {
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

void OperateObject::dragEnterObject()
{
    m_placingDownload = SDownLoadedQueue();
    clearVector();
    m_resourcePresent = isDownloaded(m_curResName, m_localRes);
    if (!m_resourcePresent) {
        loadSelectResource();
        return;
    }
    if (m_curObjType == DATA_MODEL) {
        m_placingOrientation = Ogre::Quaternion::ZERO;
        if (m_curPathName.empty())
            m_curPathName = "Module/Mesh/";
        // The package as it is named on disk (a user's file may keep a
        // GB2312 name); the program goes on naming it in UTF-8.
        const std::string location = ZelPlatform::existingStoredPath(m_curPathName + m_curResName);
        try {
            Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
            if (!groups.resourceLocationExists(location, m_curNumber)) {
                groups.addResourceLocation(location, "Zip", m_curNumber, false);
                groups.initialiseResourceGroup(m_curNumber);
            }
        } catch (const Ogre::Exception& e) {
            logLine("Zip file not!--dragEnterObjectFunction" + e.getFullDescription(), Ogre::LML_CRITICAL);
        }
        loadSelectResource();
    } else if (m_curObjType == DATA_MODULE) {
        loadSelectResource();
    }
}

bool OperateObject::loadSelectResource()
{
    if (m_curObjType == DATA_MODEL) {
        if (!m_lastNodeName.empty()) {
            std::string previous = m_lastNodeName;
            removeEntity(previous);
        }
        const std::string name = calcObjectName(m_curNumber);
        m_lastNodeName = name;
        const std::string mesh = m_resourcePresent ? m_curNumber + ".mesh" : std::string(kDownloadPlaceholderMesh);
        addEntity(name, mesh, Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE, kUnplaced);
        if (m_sceneMgr->hasEntity(name))
            m_curEntity = m_sceneMgr->getEntity(name);
        else
            m_curEntity = nullptr;
    } else if (m_curObjType == DATA_MODULE) {
        if (m_sceneMgr->hasEntity(kTempModule)) {
            std::string previous = kTempModule;
            removeEntity(previous);
            m_curNode = nullptr;
            m_curEntity = nullptr;
        }
        addEntity(kTempModule, kDownloadPlaceholderMesh, Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE, kUnplaced);
        m_curEntity = m_sceneMgr->hasEntity(kTempModule) ? m_sceneMgr->getEntity(kTempModule) : nullptr;
    } else {
        return true;
    }
    if (m_curEntity) {
        m_curEntity->setQueryFlags(0);
        m_curNode = m_curEntity->getParentSceneNode();
    } else {
        m_curNode = nullptr;
    }
    return true;
}

Ogre::Vector3 OperateObject::GetGizmoIntersectCameraPlane(Ogre::SceneNode* node, Ogre::Ray& ray)
{
    if (!node || !m_camera)
        return Ogre::Vector3::ZERO;
    const Ogre::Plane plane(-m_camera->getDerivedDirection(), node->_getDerivedPosition());
    std::pair<bool, Ogre::Real> hit = ray.intersects(plane);
    if (!hit.first) {
        hit = ray.intersects(Ogre::Plane(-plane.normal, -plane.d));
        if (!hit.first)
            return Ogre::Vector3::ZERO;
    }
    return ray.getPoint(hit.second);
}

void OperateObject::dragMoveObject(int x, int y)
{
    if (m_curObjType == DATA_MODEL || m_curObjType == DATA_MODULE) {
        if (!m_curNode || !m_camera)
            return;
        const Ogre::Ray ray = viewportRay(m_engine.getViewPort(), m_camera, x, y);
        Ogre::Vector3 position;
        if (m_curNode->getPosition() == kUnplaced) {
            position = ray.getOrigin() + ray.getDirection() * 2.0f;
        } else if (MouseClickPickSubEntity(x, y, 256, false) && m_curEntity && m_curEntity->getParentSceneNode()) {
            position = m_pickPoint;
            if (m_placingOrientation == Ogre::Quaternion::ZERO)
                m_placingOrientation = m_curNode->getOrientation();
            m_curNode->setOrientation(m_placingOrientation);
            Ogre::Vector3 normal = m_pickNormal;
            for (int i = 0; i < 3; ++i)
                if (std::fabs(normal[i]) <= 1.1920929e-7f)
                    normal[i] = 0.0f;
            m_curNode->setDirection(-normal, Ogre::Node::TS_LOCAL, Ogre::Vector3::NEGATIVE_UNIT_Z);
            m_curNode->pitch(Ogre::Degree(90), Ogre::Node::TS_LOCAL);
            Ogre::Matrix3 rotation;
            m_curNode->_getDerivedOrientation().ToRotationMatrix(rotation);
            Ogre::Radian yaw, pitch, roll;
            rotation.ToEulerAnglesYXZ(yaw, pitch, roll);
            setRotateAngle(m_curNode->getName(),
                           Ogre::Vector3(pitch.valueDegrees(), yaw.valueDegrees(), roll.valueDegrees()), false);
            m_lastSurfaceNormal = m_pickNormal;
        } else {
            Ogre::Ray cast = ray;
            position = GetGizmoIntersectCameraPlane(m_curNode, cast);
        }
        // The pick above replaced the current entity with the surface hit.
        if (m_sceneMgr->hasEntity(m_curNode->getName()))
            m_curEntity = m_sceneMgr->getEntity(m_curNode->getName());
        m_curNode->setPosition(position);
        if (m_curObjType == DATA_MODULE)
            m_dropPosition = position;
    } else if (m_curObjType == DATA_PICTURE) {
        if (MouseClickPickSubEntity(x, y, 256, false) && m_curEntity) {
            if (m_placingDownload.entityNames.empty())
                m_placingDownload.entityNames.push_back(m_curEntity->getName());
            else
                m_placingDownload.entityNames.front() = m_curEntity->getName();
            m_placingDownload.subIndex = m_curSubIndex;
        }
    }
}

bool OperateObject::createSelectResource()
{
    OgreEditorSystem& engine = m_engine;
    IZelEffectManager* manager = effects();
    switch (m_curObjType) {
    case DATA_MODEL: {
        if (m_lastNodeName.empty() || !m_sceneMgr->hasEntity(m_lastNodeName))
            return false;
        Ogre::Entity* entity = m_sceneMgr->getEntity(m_lastNodeName);
        entity->setQueryFlags(256);
        m_lastNodeName.clear();
        initRecordInfo();
        m_placingDownload.entityNames.push_back(entity->getName());
        m_placingDownload.fileName = m_curResName;
        m_placingDownload.folder = m_curPathName;
        m_placingDownload.meshNames.push_back(m_curNumber + ".mesh");
        m_placingDownload.kind = DATA_MODEL;
        m_placingDownload.url = m_curHttpDownload;
        return true;
    }
    case DATA_PICTURE: {
        if (m_placingDownload.entityNames.empty())
            return false;
        const std::string target = m_placingDownload.entityNames.front();
        if (!m_sceneMgr->hasEntity(target))
            return true;
        Ogre::Entity* entity = m_sceneMgr->getEntity(target);
        const int index = m_placingDownload.subIndex;
        if (index < 0 || static_cast<unsigned>(index) >= entity->getNumSubEntities())
            return false;
        Ogre::SubEntity* sub = entity->getSubEntity(static_cast<unsigned>(index));
        Ogre::SceneNode* node = entity->getParentSceneNode();

        // A picture still waiting for its download is replaced by this one.
        m_pendingPicture = std::make_unique<OperatePicture>();
        OperatePicture* record = m_pendingPicture.get();
        record->name = target;
        record->subIndex = index;
        std::string shownTexture;
        const PictureTextureValues shown = shownValues(manager, sub, &shownTexture);
        record->textureBefore = shownTexture;
        record->nodeScaleBefore = node ? node->getScale() : Ogre::Vector3::UNIT_SCALE;
        bool found = false;
        const PictureTextureValues fromSkin = skinValues(engine.getHouseSkin(), target, index, shownTexture, &found);
        record->valuesBefore = found ? fromSkin : shown;

        const bool pic = startsWith(target, "pic");
        const bool rug = startsWith(target, "Ditan");
        if (pic && node) {
            node->setScale(1, 1, 1);
            node->setScale(m_curSize[1] / 50.0f, 1.0f, m_curSize[0] / 50.0f);
        }
        std::string remembered;
        if (Ogre::Technique* technique = sub->getTechnique()) {
            for (unsigned short p = 0; p < technique->getNumPasses(); ++p) {
                Ogre::Pass* pass = technique->getPass(p);
                if (pass->getNumTextureUnitStates() == 0)
                    pass->createTextureUnitState();
                remembered = pass->getTextureUnitState(0)->getTextureName();
            }
        }
        if (m_resourcePresent)
            engine.getZipArchive()->loadScrambledTexture(
                ZelPlatform::existingStoredPath(engine.getExePath() + m_curPathName + m_curResName), m_curResName);
        if (manager) {
            EffectAttribInfo attribs;
            const std::string texture = m_resourcePresent ? m_curResName : std::string("download.png");
            if (texture.size() < sizeof(attribs.textureName)) {
                std::memcpy(attribs.textureName, texture.c_str(), texture.size() + 1);
                attribs.hasTextureName = 1;
            }
            attribs.hasUScale = attribs.hasVScale = 1;
            attribs.uScale = attribs.vScale = 1.0f;
            attribs.colourTexture = 1;
            manager->setEffectAttrib(sub, &attribs);
            if (!pic && !rug) {
                EffectAttribInfo scale;
                scale.hasUScale = scale.hasVScale = 1;
                scale.uScale = m_curSize[1] / 50.0f;
                scale.vScale = m_curSize[0] / 50.0f;
                manager->setEffectAttrib(sub, &scale);
            }
        }
        if (CHouseSkin* skins = engine.getHouseSkin())
            skins->saveChangePic(target, remembered, index);
        m_placingDownload.fileName = m_curResName;
        m_placingDownload.meshNames.push_back(m_curResName);
        m_placingDownload.folder = m_curPathName;
        m_placingDownload.kind = DATA_PICTURE;
        m_placingDownload.url = m_curHttpDownload;
        return true;
    }
    case DATA_MODULE:
        if (m_resourcePresent) {
            std::string temp = kTempModule;
            removeEntity(temp);
            m_curNode = nullptr;
            m_curEntity = nullptr;
            mergeModule(ZelPlatform::existingStoredPath(engine.getExePath() + m_curPathName + m_curResName));
            m_dropPosition = Ogre::Vector3::ZERO;
        } else {
            m_placingDownload.fileName = m_curResName;
            m_placingDownload.meshNames.push_back(m_curResName);
            m_placingDownload.folder = m_curPathName;
            m_placingDownload.kind = DATA_MODULE;
            m_placingDownload.url = m_curHttpDownload;
        }
        return true;
    default:
        return true;
    }
}

void OperateObject::mergeModule(const std::string& path)
{
    ZelFileAccess* loader = sceneLoader();
    if (!loader)
        return;
    std::set<std::string> before;
    for (const ZelEntityNode* entry : loader->records().entities)
        if (entry && entry->entity)
            before.insert(entry->entity->name);
    if (!loader->parseMergeXml(path.c_str(), m_curNumber.c_str(), m_dropPosition)) {
        logLine("ERROR:模块合并失败: " + path + " " + loader->lastError(), Ogre::LML_CRITICAL);
        return;
    }
    // The module's objects are the ones the merge added, under the names
    // it gave them.
    std::vector<std::string> merged;
    for (const ZelEntityNode* entry : loader->records().entities)
        if (entry && entry->entity && !before.count(entry->entity->name))
            merged.push_back(entry->entity->name);
    if (merged.empty())
        return;
    beginCompound(OperateCompound::Purpose::PlaceModule, m_curNumber);
    operateEnd(addedRecord(OPERATE_GROUP_NAME, merged));
    endCompound();
}

int OperateObject::replaceSelected()
{
    if (m_curObjType != DATA_MODEL)
        return 0;
    int replaced = 0;
    const std::vector<std::string> names = getAllSelVector();
    beginCompound(OperateCompound::Purpose::Replace, m_curNumber);
    for (const std::string& name : names) {
        if (!m_sceneMgr->hasEntity(name) || isHouseEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        Ogre::SceneNode* node = entity->getParentSceneNode();
        // A product still on its way keeps its placeholder.
        if (!node || (entity->getMesh() && entity->getMesh()->getName() == kDownloadPlaceholderMesh))
            continue;
        const Ogre::Vector3 position = node->_getDerivedPosition();
        const Ogre::Vector3 scale = node->_getDerivedScale();
        const Ogre::Quaternion orientation = node->_getDerivedOrientation();
        dragEnterObject();
        const std::string placed = m_lastNodeName;
        if (placed.empty() || !m_curNode || m_curNode->getName() != placed)
            continue; // the product could not be made: the old object stays
        if (m_resourcePresent)
            operateEnd(removedRecord({name}));
        else
            m_pendingReplacements[placed] = name;
        setSingleObject(position, scale, orientation);
        dropObject();
        ++replaced;
    }
    endCompound();
    m_editorAxis = AXIS_NONE;
    return replaced;
}

std::unique_ptr<OperateEntities> OperateObject::addedRecord(const std::string& name,
                                                            const std::vector<std::string>& names)
{
    auto record = std::make_unique<OperateEntities>();
    record->name = name;
    record->removed = false;
    ZelFileAccess* loader = sceneLoader();
    for (const std::string& entityName : names) {
        OSM_Entity_Info& snapshot = record->entities[entityName];
        if (loader)
            if (ZelEntityNode* entry = loader->records().findEntity(entityName))
                saveEntityInfo(entry->entity.get(), snapshot);
    }
    return record;
}

void OperateObject::dropObject()
{
    if (!createSelectResource())
        return;
    OgreEditorSystem& engine = m_engine;
    ZelFileAccess* loader = sceneLoader();
    if (m_resourcePresent) {
        if (m_curObjType == DATA_PICTURE && !m_placingDownload.entityNames.empty() && m_pendingPicture
            && m_pendingPicture->textureAfter.empty()) {
            const std::string target = m_placingDownload.entityNames.front();
            if (m_sceneMgr->hasEntity(target)) {
                Ogre::Entity* entity = m_sceneMgr->getEntity(target);
                Ogre::SceneNode* node = entity->getParentSceneNode();
                OperatePicture* record = m_pendingPicture.get();
                record->nodeScaleAfter = node ? node->getScale() : Ogre::Vector3::UNIT_SCALE;
                Ogre::SubEntity* sub = static_cast<unsigned>(record->subIndex) < entity->getNumSubEntities()
                                           ? entity->getSubEntity(static_cast<unsigned>(record->subIndex))
                                           : nullptr;
                std::string texture;
                record->valuesAfter = shownValues(effects(), sub, &texture);
                record->textureAfter = texture;
                if (!startsWith(target, "pic") && !startsWith(target, "Ditan")) {
                    record->valuesAfter.uScroll = 0.0f;
                    record->valuesAfter.vScroll = 0.0f;
                    record->valuesAfter.uScale = m_curSize[1] / 50.0f;
                    record->valuesAfter.vScale = m_curSize[0] / 50.0f;
                    record->valuesAfter.uvRotate = 0.0f;
                }
                operateEnd(std::move(m_pendingPicture));
            }
        }
        if (m_placingDownload.kind == DATA_MODEL && !m_placingDownload.entityNames.empty()) {
            const std::string name = m_placingDownload.entityNames.front();
            if (m_sceneMgr->hasEntity(name)) {
                Ogre::Entity* entity = m_sceneMgr->getEntity(name);
                if (loader)
                    loader->records().addEntity(entity);
                engine.getZipArchive()->loadEffectScripts(
                    ZelPlatform::existingStoredPath(m_placingDownload.folder + m_placingDownload.fileName),
                    entity->getMesh()->getName(), name);
                operateEnd(addedRecord(name, {name}));
            }
        }
        if ((m_placingDownload.kind == DATA_MODEL || m_placingDownload.kind == DATA_PICTURE) && loader)
            loader->records().updateResource(&m_placingDownload);
        if (IZelEffectManager* manager = effects())
            manager->refreshShadows(0);
        return;
    }
    if (m_curObjType == DATA_MODEL)
        m_curPathName = "Module/Mesh/";
    else if (m_curObjType == DATA_PICTURE && !m_placingDownload.entityNames.empty())
        m_curPathName = "Module/Pic/";
    const std::string key = m_curPathName + m_curResName;
    addDownload(key, m_placingDownload);
    m_placingDownload = SDownLoadedQueue();
}

bool OperateObject::createLight()
{
    const std::string name = calcObjectName("light");
    m_placingOrientation = Ogre::Quaternion::ZERO;
    m_lastNodeName = name;
    addEntity(name, kLightMesh, Ogre::Quaternion::ZERO, Ogre::Vector3(0.25f, 0.25f, 0.25f), kUnplaced);
    if (!m_sceneMgr->hasEntity(name))
        return true;
    m_curEntity = m_sceneMgr->getEntity(name);
    m_curEntity->setCastShadows(false);
    m_curNode = m_curEntity->getParentSceneNode();
    m_curEntity->setQueryFlags(0);

    Ogre::Light* light = nullptr;
    if (m_sceneMgr->hasLight(name)) {
        light = m_sceneMgr->getLight(name);
        light->setVisible(true);
        light->detachFromParent();
    } else {
        light = m_sceneMgr->createLight(name);
    }
    light->setCastShadows(true);
    light->setType(Ogre::Light::LT_POINT);
    const Ogre::ColourValue diffuse(95 / 255.0f, 89 / 255.0f, 91 / 255.0f, 1.0f);
    const Ogre::ColourValue specular(76 / 255.0f, 76 / 255.0f, 76 / 255.0f, 1.0f);
    light->setDiffuseColour(diffuse);
    light->setSpecularColour(specular);
    light->setAttenuation(10.0f, 1.0f, 0.45f, 0.75f);
    Ogre::SceneNode* child =
        m_curNode->createChildSceneNode(name + "_child", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    child->attachObject(light);

    if (ZelFileAccess* loader = sceneLoader()) {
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
        record->position = child->getPosition();
        record->orientation = child->getOrientation();
        record->scale = child->getScale();
        setNameCut(record->name, name);
        setNameCut(record->nodeName, child->getName());
        loader->records().lights.push_back(std::move(record));
    }
    if (IZelEffectManager* manager = effects()) {
        manager->addShadowLight(light);
        manager->refreshShadows(0);
    }
    return true;
}

void OperateObject::dragMoveLight(int x, int y)
{
    if (!m_curNode || !m_camera)
        return;
    Ogre::Ray ray = viewportRay(m_engine.getViewPort(), m_camera, x, y);
    Ogre::Vector3 position;
    Ogre::SceneNode* node = m_curNode;
    if (node->getPosition() == kUnplaced) {
        position = ray.getOrigin() + ray.getDirection() * 2.0f;
    } else if (MouseClickPickSubEntity(x, y, 256, false) && m_curEntity && m_curEntity->getParentSceneNode()) {
        position = m_pickPoint;
        if (m_pickNormal != m_lastSurfaceNormal) {
            if (m_placingOrientation == Ogre::Quaternion::ZERO)
                m_placingOrientation = node->getOrientation();
            node->setOrientation(m_placingOrientation);
            node->setDirection(-m_pickNormal, Ogre::Node::TS_LOCAL, Ogre::Vector3::NEGATIVE_UNIT_Z);
            m_lastSurfaceNormal = m_pickNormal;
        }
    } else {
        position = GetGizmoIntersectCameraPlane(node, ray);
    }
    if (m_sceneMgr->hasEntity(node->getName()))
        m_curEntity = m_sceneMgr->getEntity(node->getName());
    node->setPosition(position);
}

void OperateObject::dropLight()
{
    if (!m_curNode)
        return;
    ZelFileAccess* loader = sceneLoader();
    if (loader)
        for (ZelEntityNode* entry : loader->records().entities) {
            if (entry && entry->entity && isLightName(entry->entity->name) && m_sceneMgr->hasEntity(entry->entity->name)) {
                Ogre::Entity* marker = m_sceneMgr->getEntity(entry->entity->name);
                marker->setVisible(true);
                marker->setQueryFlags(256);
            }
        }
    const std::string name = m_curNode->getName();
    if (!m_sceneMgr->hasEntity(name))
        return;
    Ogre::Entity* entity = m_sceneMgr->getEntity(name);
    entity->setQueryFlags(256);
    entity->setCastShadows(false);
    m_lastNodeName.clear();
    m_pickNormal = Ogre::Vector3::ZERO;
    m_placingOrientation = Ogre::Quaternion::ZERO;
    m_curNode = nullptr;
    m_curEntity = nullptr;
    if (loader)
        loader->records().addEntity(entity);
    std::unique_ptr<OperateEntities> record = addedRecord(name, {name});
    if (loader && m_sceneMgr->hasLight(name))
        loader->records().getLightInfo(m_sceneMgr->getLight(name), &record->entities[name].light);
    operateEnd(std::move(record));
}

} // namespace ZelCore

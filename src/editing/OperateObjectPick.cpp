// Picking objects with the mouse, moving and turning the selection with the
// gizmo, and the undo record written when a drag ends.
#include "OperateObject.h"

#include "OperateObjectShared.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cmath>

namespace ZelCore {

using namespace editing;

bool OperateObject::isHouseEntity(const std::string& name) const
{
    ZelFileAccess* loader = sceneLoader();
    if (!loader || name.empty())
        return false;
    const std::string& path = loader->records().filePath;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    const std::string base = path.substr(from, dot == std::string::npos || dot < from ? std::string::npos : dot - from);
    const ZelSingleResource* house = loader->records().findResource(base + ".zip");
    return house && std::find(house->entityNames.begin(), house->entityNames.end(), name) != house->entityNames.end();
}

bool OperateObject::MouseClickPickSubEntity(int x, int y, unsigned queryMask, bool select)
{
    Ogre::Entity* hit = nullptr;
    int subMesh = -1;
    Ogre::Vector3 normal = Ogre::Vector3::ZERO;
    Ogre::Vector3 point = Ogre::Vector3::ZERO;
    float distance = 0.0f;
    const bool found = m_collision && m_camera && m_window
                       && m_collision->castFromScreen(m_window, m_camera, static_cast<float>(x),
                                                      static_cast<float>(y), normal, point, hit, distance, subMesh,
                                                      queryMask);
    m_curEntity = hit;
    if (!found || !hit) {
        if (!m_multiSelect)
            clearVector();
        return false;
    }
    m_pickPoint = point;
    m_pickNormal = normal;
    m_distToColl = distance;
    m_curSubIndex = subMesh;
    if (!select)
        return true;
    if (!hit->isVisible())
        return false;
    if (!m_multiSelect)
        clearVector();
    if (!isHouseEntity(hit->getName()) && m_sceneMgr->hasMovableObject(hit->getName(), "Entity"))
        addObjToSelVector(m_sceneMgr->getMovableObject(hit->getName(), "Entity"));
    if (hit->getParentSceneNode() != m_curNode)
        m_centreObjectExists = false;
    m_curNode = hit->getParentSceneNode();
    return true;
}

bool OperateObject::GetMouseRay(Ogre::Vector2 point, Ogre::Ray& ray)
{
    Ogre::Viewport* viewport = m_camera ? m_camera->getViewport() : nullptr;
    const float width = viewport ? static_cast<float>(viewport->getActualWidth())
                                 : (m_window ? static_cast<float>(m_window->getWidth()) : 1.0f);
    const float height = viewport ? static_cast<float>(viewport->getActualHeight())
                                  : (m_window ? static_cast<float>(m_window->getHeight()) : 1.0f);
    if (m_camera)
        ray = m_camera->getCameraToViewportRay(point.x / std::max(width, 1.0f), point.y / std::max(height, 1.0f));
    return true;
}

void OperateObject::initRecordInfo()
{
    m_pickNormal = Ogre::Vector3::ZERO;
    m_placingOrientation = Ogre::Quaternion::ZERO;
    m_curNode = nullptr;
    m_curEntity = nullptr;
}

void OperateObject::recordInfo(Ogre::Vector2 mouse)
{
    Ogre::Ray ray;
    GetMouseRay(mouse, ray);
    if (m_curNode)
        m_dragStartObjectOrientation = m_curNode->_getDerivedOrientation();
    m_dragStartPositions.clear();
    for (SelectionHolder* holder : m_selection) {
        if (Ogre::SceneNode* node = holder->object->getParentSceneNode())
            m_dragStartPositions.push_back(node->_getDerivedPosition());
    }
    m_dragStartCentreOrientation = m_selectionCentre->_getDerivedOrientation();
    m_dragStartCentre = m_selectionCentre->_getDerivedPosition();
    m_dragStartCentreScale = m_selectionCentre->_getDerivedScale();
    m_lastUserPlane = FindGizmoTranslationPlane(ray, m_editorAxis);
    m_dragStartPoint = GetGizmoIntersect(ray, m_lastUserPlane, m_editorAxis, m_dragStartCentre);
}

Ogre::Plane OperateObject::FindGizmoTranslationPlane(Ogre::Ray& ray, int axis)
{
    const Ogre::Vector3 p = m_curNode ? m_curNode->_getDerivedPosition() : m_selectionCentre->_getDerivedPosition();
    const Ogre::Quaternion q =
        m_curNode ? m_curNode->_getDerivedOrientation() : m_selectionCentre->_getDerivedOrientation();
    if (axis == AXIS_NONE) {
        const Ogre::Vector3 facing = m_camera ? -m_camera->getDerivedDirection() : Ogre::Vector3::UNIT_Z;
        return Ogre::Plane(facing, p);
    }
    const Ogre::Vector3 normals[3] = {q.xAxis(), q.yAxis(), q.zAxis()};
    float length[3];
    for (int i = 0; i < 3; ++i) {
        const Ogre::Vector3& n = normals[i];
        const Ogre::Vector3 d = ray.getDirection();
        length[i] = (d - n * n.dotProduct(d)).length();
        if (axis & (1 << i))
            length[i] = 10000.0f;
    }
    int chosen = 2;
    if (length[0] < length[1] && length[0] < length[2])
        chosen = 0;
    else if (length[1] < length[0] && length[1] < length[2])
        chosen = 1;
    return Ogre::Plane(normals[chosen], p);
}

Ogre::Vector3 OperateObject::GetGizmoIntersect(Ogre::Ray& ray, Ogre::Plane& plane, int axis, Ogre::Vector3& origin)
{
    std::pair<bool, Ogre::Real> hit = ray.intersects(plane);
    if (!hit.first) {
        Ogre::Plane flipped(-plane.normal, -plane.d);
        hit = ray.intersects(flipped);
        if (!hit.first)
            return m_lastDragIntersection;
    }
    const Ogre::Quaternion q =
        m_worldSpace ? Ogre::Quaternion::IDENTITY : m_selectionCentre->_getDerivedOrientation();
    const Ogre::Vector3 directions[3] = {q.xAxis(), q.yAxis(), q.zAxis()};
    const Ogre::Vector3 d = ray.getPoint(hit.second) - origin;
    Ogre::Vector3 result = Ogre::Vector3::ZERO;
    for (int i = 0; i < 3; ++i) {
        if (axis == AXIS_NONE || (axis & (1 << i)))
            result += directions[i] * directions[i].dotProduct(d);
    }
    m_lastDragIntersection = result;
    return result;
}

void OperateObject::rotateSelection(float a)
{
    if (m_editorAxis == AXIS_NONE)
        m_editorAxis = AXIS_Y;
    const Ogre::Quaternion q = m_dragStartCentreOrientation;
    Ogre::Vector3 axisVector = Ogre::Vector3::ZERO;
    Ogre::Vector3 angles = Ogre::Vector3::ZERO;
    switch (m_editorAxis) {
    case AXIS_X:
        axisVector = Ogre::Vector3::UNIT_X;
        angles.x = -a;
        break;
    case AXIS_Y:
        axisVector = Ogre::Vector3::UNIT_Y;
        angles.y = -a;
        break;
    case AXIS_Z:
        axisVector = Ogre::Vector3::UNIT_Z;
        angles.z = -a;
        break;
    default:
        break;
    }
    Ogre::Quaternion turned = q;
    if (axisVector != Ogre::Vector3::ZERO) {
        const Ogre::Quaternion r(Ogre::Degree(-a), axisVector);
        turned = m_worldSpace ? r * q : q * r;
    }
    setRotateAngle(m_curNode->getName(), angles, true);
    setDerivedOrientation(turned);
    m_dragChanged = true;
}

void OperateObject::mouseMoveLeftBtn(float, Ogre::Vector2 current, Ogre::Vector2 previous)
{
    if (!m_curNode || isHouseEntity(m_curNode->getName()))
        return;
    if (m_editorTool == TOOL_MOVE) {
        Ogre::Ray ray;
        GetMouseRay(current, ray);
        const Ogre::Vector3 p = GetGizmoIntersect(ray, m_lastUserPlane, m_editorAxis, m_dragStartCentre);
        setDerivedPosition(m_dragStartCentre + (p - m_dragStartPoint));
        m_dragChanged = true;
    } else if (m_editorTool == TOOL_ROTATE) {
        // Five degrees per pixel along the drag's main direction: down or
        // left turns one way, up or right the other.
        const Ogre::Vector2 moved = current - previous;
        const float along = std::abs(moved.x) > std::abs(moved.y) ? -moved.x : moved.y;
        rotateSelection(along * 5.0f);
    }
}

void OperateObject::mouseWheelBtn(int delta)
{
    if (!m_curNode || isHouseEntity(m_curNode->getName()))
        return;
    const float step = delta < 1 ? 3.0f : -3.0f;
    rotateSelection(step);
    if (ZelFileAccess* loader = sceneLoader())
        loader->records().updateEntityTransform(m_curNode);
}

void OperateObject::updateSelectedRecords()
{
    ZelFileAccess* loader = sceneLoader();
    if (!loader)
        return;
    for (SelectionHolder* holder : m_selection) {
        if (Ogre::SceneNode* node = holder->object->getParentSceneNode())
            loader->records().updateEntityTransform(node);
    }
}

void OperateObject::mousePressLeftBtn(int& result)
{
    if (m_dragChanged && !m_cloneFlag) {
        operateAdd();
        std::unique_ptr<Operate> record;
        if (m_editorTool == TOOL_MOVE) {
            auto move = std::make_unique<OperateMove>();
            const Ogre::Vector3 shift = m_selectionCentre->_getDerivedPosition() - m_dragStartCentre;
            for (SelectionHolder* holder : m_selection) {
                Ogre::SceneNode* node = holder->object->getParentSceneNode();
                if (!node)
                    continue;
                OSM_Move_Info info;
                info.nodeName = holder->object->getName();
                info.positionAfter = node->_getDerivedPosition();
                // The place the drag started from, exactly as it was; the
                // centre's travel only stands in when it was not recorded.
                if (!m_dragStartPositions.empty()) {
                    info.positionBefore = m_dragStartPositions.front();
                    m_dragStartPositions.pop_front();
                } else {
                    info.positionBefore = info.positionAfter - shift;
                }
                move->moves.push_back(info);
            }
            m_dragStartPositions.clear();
            record = std::move(move);
        } else if (m_editorTool == TOOL_ROTATE) {
            auto rotate = std::make_unique<OperateRotate>();
            const Ogre::Quaternion r = m_dragStartCentreOrientation * m_selectionCentre->getOrientation().Inverse();
            const Ogre::Vector3 c = m_selectionCentre->getPosition();
            for (SelectionHolder* holder : m_selection) {
                Ogre::SceneNode* node = holder->object->getParentSceneNode();
                if (!node)
                    continue;
                OSM_Rotate_Info info;
                info.nodeName = holder->object->getName();
                info.orientationBefore = m_dragStartObjectOrientation;
                if (!m_dragStartPositions.empty()) {
                    info.positionBefore = m_dragStartPositions.front();
                    m_dragStartPositions.pop_front();
                }
                // The centre's own turn is already in the nodes (r is the
                // identity after setDerivedOrientation): take them as they are.
                if (r.equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-6f))) {
                    info.positionAfter = node->_getDerivedPosition();
                    info.orientationAfter = node->_getDerivedOrientation();
                } else {
                    info.positionAfter = r * (node->_getDerivedPosition() - c) + c;
                    info.orientationAfter = r * node->_getDerivedOrientation();
                }
                rotate->rotations.push_back(info);
            }
            m_dragStartPositions.clear();
            record = std::move(rotate);
        }
        if (record) {
            appendRecord(std::move(record));
        } else if (!m_undoList.empty()) {
            m_undoCursor = std::prev(m_undoList.end());
        }
    }

    if (m_curNode && isLightName(m_curNode->getName()) && m_sceneMgr->hasLight(m_curNode->getName())) {
        result = 1;
        if (m_dragChanged) {
            updateSelectedRecords();
            m_dragChanged = false;
        }
        m_cloneFlag = false;
        return;
    }

    switch (m_editorTool) {
    case TOOL_MATERIAL:
        if (m_curNode)
            result = 2;
        break;
    case TOOL_SELECT:
    case TOOL_MOVE:
    case TOOL_ROTATE:
        if (m_curNode)
            result = 3;
        if (m_dragChanged) {
            updateSelectedRecords();
            m_dragChanged = false;
        }
        m_cloneFlag = false;
        break;
    case TOOL_COLOURPANEL:
        if (m_colourPanelCell != -1 && m_sceneMgr->hasEntity("colorpanel") && m_curNode && m_curSubIndex != -1)
            applyColourPanelCell();
        if (m_curNode && m_curSubIndex != -1)
            result = 4;
        break;
    default:
        break;
    }
}

void OperateObject::setShowDistance(bool on)
{
    IZelEffectManager* manager = effects();
    for (const std::string& name : getAllSelVector()) {
        if (!manager || !m_sceneMgr->hasEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        if (entity->getNumSubEntities() > 0)
            manager->setMeasureFlagA(entity->getSubEntity(0), on ? 1 : 0);
    }
    m_showDistance = on;
}

void OperateObject::setShowSize(bool on)
{
    IZelEffectManager* manager = effects();
    for (const std::string& name : getAllSelVector()) {
        if (!manager || !m_sceneMgr->hasEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        if (entity->getNumSubEntities() > 0)
            manager->setMeasureFlagB(entity->getSubEntity(0), on ? 1 : 0);
    }
    m_showSize = on;
}

} // namespace ZelCore

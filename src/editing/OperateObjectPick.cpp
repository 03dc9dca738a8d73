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

namespace {

// The plane a gizmo drag moves in: facing the camera for a free drag, else
// the one of the node's three axis planes that the ray meets most squarely
// among those not holding a dragged axis.
Ogre::Plane translationPlane(const Ogre::Ray& ray, int axis, const Ogre::SceneNode* node, const Ogre::Camera* camera)
{
    const Ogre::Vector3 p = node->_getDerivedPosition();
    const Ogre::Quaternion q = node->_getDerivedOrientation();
    if (axis == AXIS_NONE) {
        // Without a camera the plane faces along the world's Z axis.
        const Ogre::Vector3 facing = camera ? -camera->getDerivedDirection() : Ogre::Vector3::UNIT_Z;
        return Ogre::Plane(facing, p);
    }
    const Ogre::Vector3 normals[3] = {q.xAxis(), q.yAxis(), q.zAxis()};
    float length[3];
    for (int i = 0; i < 3; ++i) {
        const Ogre::Vector3& n = normals[i];
        const Ogre::Vector3 d = ray.getDirection();
        // Takes from the ray direction its part along the normal; the length of the rest is 0 when
        // the ray meets the plane head-on and 1 when it runs along it. A ray along -Z gives 0 for
        // the Z normal, so that plane wins.
        length[i] = (d - n * n.dotProduct(d)).length();
        // Bit i of the mask stands for axis i. A plane whose normal is the dragged axis holds no
        // movement along it, so it gets a length far above the usual maximum of 1 and loses to the
        // others.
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

// The turn of the gizmo's axes: the world's, or the selection centre's.
Ogre::Quaternion gizmoTurn(const AxisGizmo& gizmo, const Ogre::SceneNode* centre)
{
    return gizmo.worldSpace() ? Ogre::Quaternion::IDENTITY : centre->_getDerivedOrientation();
}

// Displacement from origin along the allowed axes (turned by axes) of the
// point where the ray meets the drag plane; the last one (kept in last)
// when the ray misses the plane.
Ogre::Vector3 dragOffset(const Ogre::Ray& ray, const Ogre::Plane& plane, int axis, const Ogre::Vector3& origin,
                         const Ogre::Quaternion& axes, Ogre::Vector3& last)
{
    std::pair<bool, Ogre::Real> hit = ray.intersects(plane);
    if (!hit.first) {
        Ogre::Plane flipped(-plane.normal, -plane.d);
        hit = ray.intersects(flipped);
        if (!hit.first)
            return last;
    }
    const Ogre::Vector3 directions[3] = {axes.xAxis(), axes.yAxis(), axes.zAxis()};
    const Ogre::Vector3 d = ray.getPoint(hit.second) - origin;
    Ogre::Vector3 result = Ogre::Vector3::ZERO;
    // Projects the offset on the allowed directions. With unturned axes, an offset of (3, 4, 5)
    // gives (3, 0, 0) for an X drag, and the whole offset for a free drag.
    for (int i = 0; i < 3; ++i) {
        if (axis == AXIS_NONE || (axis & (1 << i)))
            result += directions[i] * directions[i].dotProduct(d);
    }
    last = result;
    return result;
}

} // namespace

// Casts a ray at the pixel and updates the selection from the result. With select false it stores
// the hit point, normal and sub-mesh and leaves the selected objects alone. A miss empties the
// selection unless several objects may be selected.
bool OperateObject::MouseClickPickSubEntity(int x, int y, unsigned queryMask, bool select)
{
    Ogre::Entity* hit = nullptr;
    int subMesh = -1;
    Ogre::Vector3 normal = Ogre::Vector3::ZERO;
    Ogre::Vector3 point = Ogre::Vector3::ZERO;
    float distance = 0.0f;
    // Without a collision helper, camera or window the cast is not made, and hit stays null, which
    // counts as a miss.
    const bool found = m_collision && m_camera && m_window
                       && m_collision->castFromScreen(m_window, m_camera, static_cast<float>(x),
                                                      static_cast<float>(y), normal, point, hit, distance, subMesh,
                                                      queryMask);
    // Set before the test on purpose: a miss stores null, so the previous entity does not linger
    // as the current one.
    m_selection->setCurrentEntity(hit);
    if (!found || !hit) {
        if (!m_selection->multiSelect())
            m_selection->clear();
        return false;
    }
    m_pickPoint = point;
    m_pickNormal = normal;
    m_selection->setCurrentSubIndex(subMesh);
    if (!select)
        return true;
    if (!hit->isVisible())
        return false;
    // Cleared before the toggle, so in single selection a click on an object already selected does
    // not switch it off. With multi-selection the toggle works on the existing set.
    if (!m_selection->multiSelect())
        m_selection->clear();
    // House parts do not join the selected objects, though their node still becomes the current
    // node below.
    if (!m_objects->isHouseEntity(hit->getName()) && m_sceneMgr->hasMovableObject(hit->getName(), "Entity"))
        m_selection->toggle(m_sceneMgr->getMovableObject(hit->getName(), "Entity"));
    // Compared before setCurrentNode overwrites the old node; afterwards the two would be equal
    // and the flag would stay set.
    if (hit->getParentSceneNode() != m_selection->currentNode())
        m_centreObjectExists = false;
    m_selection->setCurrentNode(hit->getParentSceneNode());
    return true;
}

// Builds the ray through a mouse position given in pixels. Sizes come from the viewport, else the
// window, else 1. Without a camera the ray is left as the caller passed it, and the result is
// still true.
bool OperateObject::GetMouseRay(Ogre::Vector2 point, Ogre::Ray& ray)
{
    Ogre::Viewport* viewport = m_camera ? m_camera->getViewport() : nullptr;
    const float width = viewport ? static_cast<float>(viewport->getActualWidth())
                                 : (m_window ? static_cast<float>(m_window->getWidth()) : 1.0f);
    const float height = viewport ? static_cast<float>(viewport->getActualHeight())
                                  : (m_window ? static_cast<float>(m_window->getHeight()) : 1.0f);
    // Ogre wants positions from 0 to 1: pixel 400 of 800 becomes 0.5. The lower limit of 1
    // prevents a division by zero when the view has no size.
    if (m_camera)
        ray = m_camera->getCameraToViewportRay(point.x / std::max(width, 1.0f), point.y / std::max(height, 1.0f));
    return true;
}

// Stores the state at the start of a drag. mouseMoveLeftBtn and rotateSelection compute from it,
// and mousePressLeftBtn takes the "before" values of its undo records from it, so it has to run
// before them. The selection's centre node must exist.
void OperateObject::recordInfo(Ogre::Vector2 mouse)
{
    Ogre::Ray ray;
    GetMouseRay(mouse, ray);
    Ogre::SceneNode* current = m_selection->currentNode();
    Ogre::SceneNode* centre = m_selection->centre();
    if (current)
        m_dragStartObjectOrientation = current->_getDerivedOrientation();
    m_dragStartPositions.clear();
    // Positions are queued in selection order, leaving out objects without a node.
    // mousePressLeftBtn walks the selection by the same rule and takes them from the front, so the
    // selection must not change in between or the positions go to the wrong objects.
    for (Ogre::MovableObject* object : m_selection->objects()) {
        if (Ogre::SceneNode* node = object->getParentSceneNode())
            m_dragStartPositions.push_back(node->_getDerivedPosition());
    }
    m_dragStartCentreOrientation = centre->_getDerivedOrientation();
    m_dragStartCentre = centre->_getDerivedPosition();
    m_dragStartCentreScale = centre->_getDerivedScale();
    // The plane is chosen once and kept for the whole drag. Choosing it again while the mouse
    // moves could switch planes and make the object jump.
    m_lastUserPlane = translationPlane(ray, m_editorAxis, current ? current : centre, m_camera);
    // The grabbed point is rarely the centre itself. Keeping its offset lets mouseMoveLeftBtn
    // subtract it, so the object does not leap to the mouse when the drag begins.
    m_dragStartPoint = dragOffset(ray, m_lastUserPlane, m_editorAxis, m_dragStartCentre, gizmoTurn(*m_gizmo, centre),
                                  m_lastDragIntersection);
}

// Turns the selection by -a degrees about the active axis. The new orientation is built from the
// one recordInfo stored, not from the present one: calls with 10 and then 15 compute a turn of 15
// from the start, not 25. The caller must make sure there is a current node.
void OperateObject::rotateSelection(float a)
{
    // With no axis chosen the turn is about Y, and the choice stays in m_editorAxis for later
    // calls.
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
    // A mask of several axes ends here: the axis vector stays zero, and the start orientation is
    // used unchanged.
    default:
        break;
    }
    Ogre::Quaternion turned = q;
    if (axisVector != Ogre::Vector3::ZERO) {
        const Ogre::Quaternion r(Ogre::Degree(-a), axisVector);
        // The order of the product picks the frame: r * q turns about the world's axis, q * r
        // about the object's own.
        turned = m_gizmo->worldSpace() ? r * q : q * r;
    }
    setRotateAngle(m_selection->currentNode()->getName(), angles, true);
    setDerivedOrientation(turned);
    // Tells mousePressLeftBtn that there is a change to record.
    m_dragChanged = true;
}

// Follows the mouse with the move or rotate tool; other tools do nothing here. House parts and an
// empty selection are left alone.
void OperateObject::mouseMoveLeftBtn(float, Ogre::Vector2 current, Ogre::Vector2 previous)
{
    Ogre::SceneNode* node = m_selection->currentNode();
    if (!node || m_objects->isHouseEntity(node->getName()))
        return;
    if (m_editorTool == TOOL_MOVE) {
        Ogre::Ray ray;
        GetMouseRay(current, ray);
        const Ogre::Quaternion axes = gizmoTurn(*m_gizmo, m_selection->centre());
        const Ogre::Vector3 p = dragOffset(ray, m_lastUserPlane, m_editorAxis, m_dragStartCentre, axes,
                                           m_lastDragIntersection);
        // Measured from the drag's start, not from the last position, so rounding errors do not
        // add up. If the grab was at (2, 0, 0) and the mouse is now at (5, 0, 0), the centre lies
        // 3 units along X from where it began.
        setDerivedPosition(m_dragStartCentre + (p - m_dragStartPoint));
        m_dragChanged = true;
    } else if (m_editorTool == TOOL_ROTATE) {
        // Five degrees per pixel along the drag's main direction: down or
        // left turns one way, up or right the other.
        const Ogre::Vector2 moved = current - previous;
        // The larger of the two movements decides, and equal ones go to y. A move of (-3, 1) gives
        // 3, so 15 is passed on; a move of (2, -6) gives -6, so -30.
        const float along = std::abs(moved.x) > std::abs(moved.y) ? -moved.x : moved.y;
        rotateSelection(along * 5.0f);
    }
}

// Turns the current object by a fixed step, whatever tool is active. The scene record of the
// current node is updated here at once, whereas a drag leaves that to mousePressLeftBtn.
void OperateObject::mouseWheelBtn(int delta)
{
    Ogre::SceneNode* node = m_selection->currentNode();
    if (!node || m_objects->isHouseEntity(node->getName()))
        return;
    // A delta of zero or less passes 3 and a positive one -3; rotateSelection negates it, so a
    // positive delta turns by +3 degrees.
    const float step = delta < 1 ? 3.0f : -3.0f;
    rotateSelection(step);
    if (ZelFileAccess* loader = m_engine.getSceneLoader())
        loader->records().updateEntityTransform(node);
}

// Copies the present transforms of the selected objects to the scene records. Without a loader
// there are no records to update.
void OperateObject::updateSelectedRecords()
{
    ZelFileAccess* loader = m_engine.getSceneLoader();
    if (!loader)
        return;
    for (Ogre::MovableObject* object : m_selection->objects()) {
        if (Ogre::SceneNode* node = object->getParentSceneNode())
            loader->records().updateEntityTransform(node);
    }
}

// Closes a finished drag and reports what the click landed on. A changed transform is first
// written as an undo record, then copied to the scene records, and then m_dragChanged is cleared
// so that the next call does not record the same change again.
ClickResult OperateObject::mousePressLeftBtn()
{
    ClickResult result = ClickResult::Nothing;
    Ogre::SceneNode* const centre = m_selection->centre();
    // A drag that has just made a clone gets no move or rotate record here.
    if (m_dragChanged && !m_cloner->justCloned()) {
        m_undo->makeRoom();
        std::unique_ptr<Operate> record;
        if (m_editorTool == TOOL_MOVE) {
            auto move = std::make_unique<OperateMove>();
            const Ogre::Vector3 shift = centre->_getDerivedPosition() - m_dragStartCentre;
            for (Ogre::MovableObject* object : m_selection->objects()) {
                Ogre::SceneNode* node = object->getParentSceneNode();
                if (!node)
                    continue;
                OSM_Move_Info info;
                info.nodeName = object->getName();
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
            // Whatever is left in the queue belongs to this drag and must not be matched with
            // objects of the next one.
            m_dragStartPositions.clear();
            record = std::move(move);
        } else if (m_editorTool == TOOL_ROTATE) {
            auto rotate = std::make_unique<OperateRotate>();
            // The turn that leads from the centre's present orientation back to the one at the
            // drag's start.
            const Ogre::Quaternion r = m_dragStartCentreOrientation * centre->getOrientation().Inverse();
            const Ogre::Vector3 c = centre->getPosition();
            for (Ogre::MovableObject* object : m_selection->objects()) {
                Ogre::SceneNode* node = object->getParentSceneNode();
                if (!node)
                    continue;
                OSM_Rotate_Info info;
                info.nodeName = object->getName();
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
                    // Turns the position about the centre: move the centre to the origin, turn,
                    // and move back. With c at (1, 0, 0), a node at (2, 0, 0) and a quarter turn
                    // about Y, the result is (1, 0, -1).
                    info.positionAfter = r * (node->_getDerivedPosition() - c) + c;
                    info.orientationAfter = r * node->_getDerivedOrientation();
                }
                rotate->rotations.push_back(info);
            }
            m_dragStartPositions.clear();
            record = std::move(rotate);
        }
        m_undo->add(std::move(record));
    }

    Ogre::SceneNode* const current = m_selection->currentNode();
    // Lights are handled before the tool is looked at, so a light gives the same result with
    // whatever tool is active. As this branch returns early, it repeats the closing steps of the
    // object tools.
    if (current && isLightName(current->getName()) && m_sceneMgr->hasLight(current->getName())) {
        result = ClickResult::Light;
        if (m_dragChanged) {
            updateSelectedRecords();
            m_dragChanged = false;
        }
        m_cloner->dragEnded();
        return result;
    }

    switch (m_editorTool) {
    case TOOL_MATERIAL:
        if (current)
            result = ClickResult::MaterialPick;
        break;
    case TOOL_SELECT:
    case TOOL_MOVE:
    case TOOL_ROTATE:
        if (current)
            result = ClickResult::Object;
        if (m_dragChanged) {
            updateSelectedRecords();
            m_dragChanged = false;
        }
        // Comes after the justCloned test at the top, which needs the cloner's state from the drag
        // itself.
        m_cloner->dragEnded();
        break;
    case TOOL_COLOURPANEL:
    {
        const int cell = m_gizmo->colourPanelCell();
        const int subIndex = m_selection->currentSubIndex();
        // -1 stands for "none" in both numbers: no panel cell under the mouse, or no sub-mesh
        // picked. A colour is applied when both are present, an object is current and the panel is
        // in the scene.
        if (cell != -1 && m_sceneMgr->hasEntity("colorpanel") && current && subIndex != -1)
            m_colours->applyPanelCell(cell, m_selection->currentEntity(), subIndex);
        if (current && subIndex != -1)
            result = ClickResult::ColourApplied;
        break;
    }
    default:
        break;
    }
    return result;
}

} // namespace ZelCore

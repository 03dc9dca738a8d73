/*
 * Turns held keys, mouse drags and mode switches into poses of one OGRE camera that a perspective
 * mode and three orthographic ones share. Mouse moves pan at once, by the pixels since the last
 * event, while walking, looking round and circling wait for the frame update, which reads the
 * input the view has gathered. Because the camera is shared, the free mode stores its pose in
 * deactivate() and restores it in activate(); the orthographic modes build theirs anew from the
 * scene bounds. Framing a selection passes through OrthoView::frameSelection(), which does the
 * checks that the modes' frameObject() relies on.
 */
#include "ViewHandlers.h"

#include "CameraPose.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>

#include <QMouseEvent>

#include <cmath>

namespace Zel {

namespace {

float atLeastMinimum(float size)
{
    return size >= kMinOrthoWindow ? size : kMinOrthoWindow;   // NaN fails the test too
}

} // namespace

// OGRE keeps one window size and derives the other side from the aspect ratio, so the width, set
// last, decides and the height follows. With aspect 2, a height of 6 and a width of 0.6 leave a
// height of 0.3; that is below the minimum, so the height becomes 0.5 and the width 1.0.
void setOrthoWindowClamped(Ogre::Camera* camera, float height, float width)
{
    camera->setOrthoWindowHeight(atLeastMinimum(height));
    camera->setOrthoWindowWidth(atLeastMinimum(width));
    // The window keeps the viewport's aspect: the last size set may have
    // taken the other side below the minimum.
    if (!(camera->getOrthoWindowHeight() >= kMinOrthoWindow))
        camera->setOrthoWindowHeight(kMinOrthoWindow);
    if (!(camera->getOrthoWindowWidth() >= kMinOrthoWindow))
        camera->setOrthoWindowWidth(kMinOrthoWindow);
}

// The corners are the local ones carried into the world, not a new box around the object, so under
// a rotation minimum need not be the smaller one: (-1,0,-1) and (1,2,1) turned by 180 degrees
// about y become (1,0,1) and (-1,2,-1).
ObjectFrame objectFrame(const Ogre::Entity* entity, const Ogre::SceneNode* node)
{
    const Ogre::AxisAlignedBox& box = entity->getBoundingBox();
    const Ogre::Vector3 scale = node->_getDerivedScale();
    const Ogre::Quaternion orientation = node->_getDerivedOrientation();
    const Ogre::Vector3 position = node->_getDerivedPosition();
    // Scale, then rotation, then translation, the order in which OGRE applies a node's transform;
    // another order would misplace the box of a node that is both turned and unevenly scaled.
    const auto toWorld = [&](const Ogre::Vector3& local) { return orientation * (local * scale) + position; };
    ObjectFrame frame;
    // A null or infinite box has no usable centre or corners, so all three points fall back to the
    // node's position.
    if (box.isNull() || box.isInfinite()) {
        frame.centre = frame.minimum = frame.maximum = position;
        return frame;
    }
    frame.centre = toWorld(box.getCenter());
    frame.minimum = toWorld(box.getMinimum());
    frame.maximum = toWorld(box.getMaximum());
    return frame;
}

// ---- Shared --------------------------------------------------------------------

ZelCore::OgreEditorSystem* ViewHandler::engine() const
{
    return m_view->engine();
}

ZelCore::OperateObject* ViewHandler::controller() const
{
    return m_view->controller();
}

// Used as a divisor when panning, hence 1 and not 0 for a window without size. Needs an engine;
// the mouse handlers make sure of it by testing camera() first.
float ViewHandler::renderWidth() const
{
    Ogre::RenderWindow* window = engine()->getOgreRenderWindow();
    return window && window->getWidth() > 0 ? static_cast<float>(window->getWidth()) : 1.0f;
}

float ViewHandler::renderHeight() const
{
    Ogre::RenderWindow* window = engine()->getOgreRenderWindow();
    return window && window->getHeight() > 0 ? static_cast<float>(window->getHeight()) : 1.0f;
}

// Call this for every move event, also those that are then ignored. Otherwise the first event of a
// drag would measure from an old position and the camera would jump.
QPointF ViewHandler::moveDelta(const QPointF& position)
{
    const QPointF delta = m_hasLastMove ? position - m_lastMove : QPointF(0, 0);
    m_lastMove = position;
    m_hasLastMove = true;
    return delta;
}

bool ViewHandler::held(KeyAction action) const
{
    return m_view->input().held(keyOf(action));
}

// Buttons share one table with the keys. The left, right and middle buttons have the Qt codes 1, 2
// and 4, below the first key code (0x20, space), so they do not clash.
bool ViewHandler::held(Qt::MouseButton button) const
{
    return m_view->input().held(static_cast<int>(button));
}

// A null result also covers a missing engine, so code that has tested the camera may use engine()
// directly.
Ogre::Camera* ViewHandler::camera() const
{
    return engine() ? engine()->getOgreCamera() : nullptr;
}

// ---- Free view -------------------------------------------------------------------

BaseView::BaseView(EventHandlingOgreWidget* view)
    : ViewHandler(view)
    , m_savedOrientation(engine() ? engine()->getCameraOrigin() : Ogre::Quaternion::IDENTITY)
{
}

// The first activation finds no stored pose and starts at the world's zero point with the engine's
// camera origin as orientation. The projection must be set here because an orthographic mode
// leaves the camera orthographic.
void BaseView::activate()
{
    Ogre::Camera* cam = camera();
    if (!cam)
        return;
    cam->setFOVy(Ogre::Degree(60));
    ZelCore::setCameraPosition(cam, m_savedPosition);
    ZelCore::setCameraOrientation(cam, m_savedOrientation);
    if (Ogre::SceneNode* node = engine()->getCameraNode())
        node->setPosition(Ogre::Vector3::ZERO);
    cam->setProjectionType(Ogre::PT_PERSPECTIVE);
}

// Must run before the next mode's activate(), which moves the same camera; afterwards the free
// view's pose would be lost.
void BaseView::deactivate()
{
    Ogre::Camera* cam = camera();
    if (!cam)
        return;
    m_savedPosition = ZelCore::cameraPosition(cam);
    m_savedOrientation = cam->getDerivedOrientation();
}

// Walks first, then turns or circles, and tests for collision last, against the position the frame
// began with. The walking step is speed times seconds, so the pace does not depend on the frame
// rate; opposite keys cancel out.
void BaseView::frameUpdate(float seconds)
{
    Ogre::Camera* cam = camera();
    if (!cam)
        return;
    ZelCore::OperateObject* ctl = controller();
    const Ogre::Vector3 start = ZelCore::cameraPosition(cam);
    const ViewInput& input = m_view->input();
    const CameraMotion& motion = m_view->cameraMotion();
    const float dx = static_cast<float>(input.mouse.x() - input.lastMouse.x()) * 0.5f;
    const float dy = static_cast<float>(input.mouse.y() - input.lastMouse.y()) * 0.5f;
    const float step = motion.moveSpeed * seconds;

    Ogre::Vector3 position = start;
    if (held(KeyAction::WalkForward))
        position += ZelCore::cameraDirection(cam) * step;
    if (held(KeyAction::WalkBack))
        position -= ZelCore::cameraDirection(cam) * step;
    if (held(KeyAction::WalkLeft))
        position -= ZelCore::cameraRight(cam) * step;
    if (held(KeyAction::WalkRight))
        position += ZelCore::cameraRight(cam) * step;
    ZelCore::setCameraPosition(cam, position);

    const bool middle = held(Qt::MiddleButton);
    const bool right = held(Qt::RightButton);
    // The outdoor flight pauses while the right or middle button is held, since the right-button
    // turn below is also barred during it. The exception is middle button plus tumble key without
    // collision, which keeps the flight going.
    const bool tumbling = (middle && held(KeyAction::Tumble) && !motion.collision) || (motion.orbiting && !middle && !right);
    if (tumbling) {
        tumble(dx, dy, seconds);
    } else if (right && !motion.orbiting) {
        // Looking round gives up the selected object as centre, so a later tumble goes round the
        // pivot and frameSelection() will frame again.
        if (ctl)
            ctl->setCenterObjectExist(false);
        // The mouse move was halved above: 60 pixels give dx = 30, and with a rotate speed of 6
        // the camera yaws by 5 degrees.
        ZelCore::yawCamera(cam, Ogre::Degree(-dx / motion.rotateSpeed));
        ZelCore::pitchCamera(cam, Ogre::Degree(-dy / motion.rotateSpeed));
    }

    // A hit takes back the whole move of this frame, without sliding along the obstacle; a turn
    // made in the same frame stays. Standing still is not tested.
    const bool walking = held(KeyAction::WalkForward) || held(KeyAction::WalkBack) || held(KeyAction::WalkLeft)
        || held(KeyAction::WalkRight);
    if (motion.collision && walking && ctl
        && ctl->collidesWithEntity(start, ZelCore::cameraPosition(cam), 0.2f, -0.1f, 256))
        ZelCore::setCameraPosition(cam, start);
}

// Circles the scene centre during the flight, else the selected object, else the pivot. The first
// two push the eye sideways and scale the offset back to its old length, so the distance is kept.
// The caller has checked the camera.
void BaseView::tumble(float dx, float dy, float seconds)
{
    Ogre::Camera* cam = camera();
    ZelCore::OperateObject* ctl = controller();
    const Ogre::Vector3 eye = cam->getDerivedPosition();
    const Ogre::Vector3 up = cam->getDerivedUp();
    const Ogre::Vector3 right = cam->getDerivedRight();
    const CameraMotion& motion = m_view->cameraMotion();

    if (motion.orbiting) {
        const Ogre::Vector3 centre = m_view->sceneBounds().centre;
        // The sideways push is h * dist / 48, so the angle is about h / 48 radians at any
        // distance. At a move speed of 1 that is 1/48 radian per second, or roughly 300 seconds
        // for a full circle.
        const float h = motion.moveSpeed * seconds;
        const float v = 0.0f;
        const float dist = eye.distance(centre);
        Ogre::Vector3 offset = (up * v * dist) / 96.0f + (right * -h * dist) / 48.0f + (eye - centre);
        // A zero offset has no direction to normalise, so the camera stays where it is.
        if (offset.isZeroLength() || dist <= 0.0f)
            return;
        ZelCore::setCameraPosition(cam, centre + offset.normalisedCopy() * dist);
        ZelCore::lookCameraAt(cam, centre);
        return;
    }
    if (ctl && ctl->selection().currentNode() && ctl->selection().currentEntity() && ctl->getCenterObjectExist()) {
        const Ogre::Vector3 centre = objectFrame(ctl->selection().currentEntity(), ctl->selection().currentNode()).centre;
        const float dist = eye.distance(centre);
        // The push is dx / 192 of the distance sideways and dy / 384 vertically. A drag of 10
        // pixels across arrives as dx = 5 and turns the camera by about 0.026 radians, or 1.5
        // degrees.
        Ogre::Vector3 offset = (up * dy * dist / 4.0f) / 96.0f + (right * -dx * dist / 4.0f) / 48.0f + (eye - centre);
        if (offset.isZeroLength() || dist <= 0.0f)
            return;
        ZelCore::setCameraPosition(cam, centre + offset.normalisedCopy() * dist);
        ZelCore::setCameraDirection(cam, centre - ZelCore::cameraPosition(cam));
        return;
    }
    // Here a slide and a turn, both growing with the distance, stand in for an exact circle. With
    // distance 10, dx = 3 and rotate speed 6, h is -30: the camera slides by -0.05 units and yaws
    // by -5 degrees. At the pivot itself nothing moves.
    const float dist = eye.distance(motion.pivot);
    const float h = -dx * dist;
    const float rotate = motion.rotateSpeed;
    ZelCore::moveCameraRelative(cam, Ogre::Vector3(h / 100.0f / rotate, dy * dist / 100.0f / rotate, 0));
    ZelCore::yawCamera(cam, Ogre::Degree(h / rotate));
    ZelCore::pitchCamera(cam, Ogre::Degree(-dy * dist / rotate));
}

// Pans by the dragged share of the window times the move speed: 100 of 1000 pixels at speed 1 is
// 0.1 units. The camera moves against the mouse, so the scene goes with it; y keeps its sign
// because pixels count downwards.
void BaseView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF delta = moveDelta(event->localPos());
    Ogre::Camera* cam = camera();
    if (!cam || !(event->buttons() & Qt::MiddleButton) || (event->modifiers() & Qt::AltModifier))
        return;
    const float dx = static_cast<float>(delta.x()), dy = static_cast<float>(delta.y());
    ZelCore::moveCameraRelative(cam, Ogre::Vector3(-(dx / renderWidth()) * m_view->cameraMotion().moveSpeed,
                                                   (dy / renderHeight()) * m_view->cameraMotion().moveSpeed, 0));
    if (ZelCore::OperateObject* ctl = controller())
        ctl->setCenterObjectExist(false);
}

// Does nothing while the selected object is still the centre; panning and looking round clear that
// flag.
void BaseView::frameSelection()
{
    ZelCore::OperateObject* ctl = controller();
    if (ctl && !ctl->getCenterObjectExist())
        m_view->focusOnNode(ctl->selection().currentNode(), false);
}

// ---- Orthographic views -------------------------------------------------------------

void OrthoView::resetToOrigin()
{
    Ogre::Camera* cam = camera();
    const Ogre::Quaternion origin = engine()->getCameraOrigin();
    ZelCore::setCameraOrientation(cam, origin);
    if (Ogre::SceneNode* node = engine()->getCameraNode()) {
        node->setOrientation(origin);
        node->setPosition(Ogre::Vector3::ZERO);
    }
    cam->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
}

void OrthoView::frameUpdate(float seconds)
{
    Ogre::Camera* cam = camera();
    if (!cam)
        return;
    const Ogre::Vector3 step = ZelCore::cameraUp(cam) * (m_view->cameraMotion().moveSpeed * seconds);
    if (held(KeyAction::WalkForward))
        ZelCore::setCameraPosition(cam, ZelCore::cameraPosition(cam) + step);
    if (held(KeyAction::WalkBack))
        ZelCore::setCameraPosition(cam, ZelCore::cameraPosition(cam) - step);
}

// The window size in the product makes the scene keep pace with the mouse at speed 1: with 1000
// pixels showing 20 units, a drag of 100 pixels moves the camera by 2 units, which is 100 pixels
// again.
void OrthoView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF delta = moveDelta(event->localPos());
    Ogre::Camera* cam = camera();
    if (!cam || !(event->buttons() & Qt::MiddleButton))
        return;
    const float dx = static_cast<float>(delta.x()), dy = static_cast<float>(delta.y());
    ZelCore::moveCameraRelative(
        cam, Ogre::Vector3(-(dx / renderWidth()) * m_view->cameraMotion().moveSpeed * cam->getOrthoWindowWidth(),
                           (dy / renderHeight()) * m_view->cameraMotion().moveSpeed * cam->getOrthoWindowHeight(), 0));
}

// The modes' frameObject() may count on a camera, a node and an entity. The camera node is reset
// before the entity is tested, so a selected node without an entity still resets it.
void OrthoView::frameSelection()
{
    ZelCore::OperateObject* ctl = controller();
    if (!ctl || !ctl->selection().currentNode() || !camera())
        return;
    if (Ogre::SceneNode* node = engine()->getCameraNode()) {
        node->setOrientation(engine()->getCameraOrigin());
        node->setPosition(Ogre::Vector3::ZERO);
    }
    Ogre::Entity* entity = ctl->selection().currentEntity();
    if (!entity)
        return;
    frameObject(entity, ctl->selection().currentNode());
}

void TopView::activate()
{
    Ogre::Camera* cam = camera();
    if (!cam)
        return;
    const Ogre::Quaternion origin = engine()->getCameraOrigin();
    ZelCore::setCameraPosition(cam, Ogre::Vector3(0, 30, 0));
    ZelCore::setCameraOrientation(cam, origin);
    if (Ogre::SceneNode* node = engine()->getCameraNode())
        node->setPosition(Ogre::Vector3::ZERO);
    ZelCore::pitchCamera(cam, Ogre::Degree(-90));
    cam->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    const Ogre::Vector3& centre = m_view->sceneBounds().centre;
    const Ogre::Vector3& size = m_view->sceneBounds().size;
    // Only the height of 30 remains from the first position; the window then covers twice the
    // scene's depth and width, subject to the viewport's aspect.
    ZelCore::setCameraPosition(cam, Ogre::Vector3(centre.x, 30, centre.z));
    setOrthoWindowClamped(cam, 2 * size.z, 2 * size.x);
}

void TopView::frameObject(const Ogre::Entity* entity, Ogre::SceneNode* node)
{
    Ogre::Camera* cam = camera();
    const Ogre::Vector3 c = objectFrame(entity, node).centre;
    const Ogre::Vector3 s = entity->getBoundingBox().isFinite() ? entity->getBoundingBox().getHalfSize() * 2
                                                                : Ogre::Vector3::ZERO;
    // Three times the larger ground extent: a box of 0.8 by 2.0 gives 6. A box that is not finite
    // gives 0, which the clamp raises to the minimum.
    const float m = 3 * std::max(s.x, s.z);
    const Ogre::Vector3 p = ZelCore::cameraPosition(cam);
    ZelCore::setCameraPosition(cam, Ogre::Vector3(c.x, p.y, c.z));
    setOrthoWindowClamped(cam, m, m);
}

void FrontView::activate()
{
    Ogre::Camera* cam = camera();
    if (!cam)
        return;
    // Every activation that finds a camera swaps sides. The flag starts false, so the first one
    // looks from negative z.
    m_side = !m_side;
    resetToOrigin();
    if (m_side) {
        ZelCore::setCameraPosition(cam, Ogre::Vector3(0, 2, -30));
        ZelCore::yawCamera(cam, Ogre::Degree(180));
    } else {
        ZelCore::setCameraPosition(cam, Ogre::Vector3(0, 2, 30));
    }
    const Ogre::Vector3& centre = m_view->sceneBounds().centre;
    const Ogre::Vector3& size = m_view->sceneBounds().size;
    // Only z is kept from the position chosen above; x and y come from the scene's centre.
    ZelCore::setCameraPosition(cam, Ogre::Vector3(centre.x, centre.y, ZelCore::cameraPosition(cam).z));
    setOrthoWindowClamped(cam, 2 * size.y, 2 * size.x);
}

namespace {

// Centre, size and largest extent of the node's world box.
struct WorldBox {
    Ogre::Vector3 centre = Ogre::Vector3::ZERO;
    float largest = 0;
};

// Updates the node and its children first, since OGRE otherwise refreshes the world box only when
// the scene is next updated. Without a finite box the result is the world's zero point with extent
// 0.
WorldBox worldBoxOf(Ogre::SceneNode* node)
{
    node->_update(true, false);
    const Ogre::AxisAlignedBox& box = node->_getWorldAABB();
    WorldBox result;
    if (!box.isFinite())
        return result;
    result.centre = box.getCenter();
    const Ogre::Vector3 s = box.getSize();
    result.largest = std::max(s.x, std::max(s.y, s.z));
    return result;
}

} // namespace

void FrontView::frameObject(const Ogre::Entity*, Ogre::SceneNode* node)
{
    Ogre::Camera* cam = camera();
    const WorldBox box = worldBoxOf(node);
    const Ogre::Vector3 p = box.centre + Ogre::Vector3(0, 0, box.largest);
    // Keeps the camera's z, so framing stays on the side activate() chose.
    ZelCore::setCameraPosition(cam, Ogre::Vector3(p.x, p.y, ZelCore::cameraPosition(cam).z));
    setOrthoWindowClamped(cam, std::fabs(p.z), std::fabs(p.z));
}

void LeftView::activate()
{
    Ogre::Camera* cam = camera();
    if (!cam)
        return;
    // Swaps sides as FrontView does, here along x: first from +30, then from -30, with opposite
    // yaws.
    m_side = !m_side;
    resetToOrigin();
    if (m_side) {
        ZelCore::yawCamera(cam, Ogre::Degree(90));
        ZelCore::setCameraPosition(cam, Ogre::Vector3(30, 2, 0));
    } else {
        ZelCore::setCameraPosition(cam, Ogre::Vector3(-30, 2, 0));
        ZelCore::yawCamera(cam, Ogre::Degree(-90));
    }
    const Ogre::Vector3& centre = m_view->sceneBounds().centre;
    const Ogre::Vector3& size = m_view->sceneBounds().size;
    ZelCore::setCameraPosition(cam, Ogre::Vector3(ZelCore::cameraPosition(cam).x, centre.y, centre.z));
    setOrthoWindowClamped(cam, 2 * size.y, 2 * size.z);
}

void LeftView::frameObject(const Ogre::Entity*, Ogre::SceneNode* node)
{
    Ogre::Camera* cam = camera();
    const WorldBox box = worldBoxOf(node);
    const Ogre::Vector3 p = box.centre + Ogre::Vector3(-box.largest, 0, 0);
    // Keeps x, and with it the current side; only y and z move to the object.
    ZelCore::setCameraPosition(cam, Ogre::Vector3(ZelCore::cameraPosition(cam).x, p.y, p.z));
    setOrthoWindowClamped(cam, std::fabs(p.x), std::fabs(p.x));
}

} // namespace Zel

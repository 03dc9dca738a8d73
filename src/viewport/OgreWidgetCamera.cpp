// The 3D view's camera modes: creating them, switching, the per-frame camera
// step, the scene bounds they frame, object framing and the light toggle.
#include "OgreWidget.h"

#include "CameraPose.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "OrthoViewLight.h"
#include "ViewHandlers.h"
#include "ZelFileAccess.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>

namespace Zel {

namespace {

// Render queues from here up hold the editor's aids drawn over the scene
// (the gizmo's handles and the colour panel).
constexpr Ogre::uint8 kEditorAidsQueue = 90;

} // namespace

void EventHandlingOgreWidget::createViews()
{
    if (m_modes.modes[0])
        return;
    m_modes.modes[0] = std::make_unique<BaseView>(this);
    m_modes.modes[1] = std::make_unique<FrontView>(this);
    m_modes.modes[2] = std::make_unique<TopView>(this);
    m_modes.modes[3] = std::make_unique<LeftView>(this);
}

QtEventHandler* EventHandlingOgreWidget::activeView() const
{
    const int current = m_modes.current;
    return current >= 0 && current < 4 ? m_modes.modes[static_cast<std::size_t>(current)].get() : nullptr;
}

void EventHandlingOgreWidget::switchView(int index)
{
    if (index < 0 || index > 3 || !m_modes.modes[static_cast<std::size_t>(index)])
        return;
    // The orthographic views frame the scene as it is now: a house
    // generated or objects moved since the last switch count.
    if (index != 0)
        fitSceneBounds();
    if (QtEventHandler* active = activeView())
        active->deactivate();
    m_modes.current = index;
    m_modes.modes[static_cast<std::size_t>(index)]->activate();
    ZelCore::OgreEditorSystem* engine = this->engine();
    if (engine)
        showOrthoViewLight(engine->getOgreSceneManager(), engine->getOgreCamera(), index != 0);
}

void EventHandlingOgreWidget::updateCamera(float seconds)
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    if (!camera)
        return;
    if (!m_motion.collision || m_modes.current != 0) {
        const float step = m_motion.moveSpeed * seconds;
        if (m_input.held(keyOf(KeyAction::WalkLeft)))
            ZelCore::setCameraPosition(camera, ZelCore::cameraPosition(camera) - ZelCore::cameraRight(camera) * step);
        if (m_input.held(keyOf(KeyAction::WalkRight)))
            ZelCore::setCameraPosition(camera, ZelCore::cameraPosition(camera) + ZelCore::cameraRight(camera) * step);
        if (!m_frame.first) {
            const int d = m_input.wheel - m_input.lastWheel;
            const bool perspective = camera->getProjectionType() == Ogre::PT_PERSPECTIVE;
            if (d > 1) {
                if (perspective) {
                    const float zoom = seconds * 2.2f;
                    ZelCore::setCameraPosition(camera, ZelCore::cameraPosition(camera)
                                                           + ZelCore::cameraDirection(camera) * (zoom * 3.0f));
                } else {
                    const float h = camera->getOrthoWindowHeight() - 0.5f;
                    camera->setOrthoWindowHeight(h > kMinOrthoWindow ? h : kMinOrthoWindow);
                    const float w = camera->getOrthoWindowWidth() - 0.5f;
                    setOrthoWindowClamped(camera, camera->getOrthoWindowHeight(), w > kMinOrthoWindow ? w : kMinOrthoWindow);
                }
            } else if (d < -1) {
                if (perspective) {
                    ZelCore::setCameraPosition(camera, ZelCore::cameraPosition(camera)
                                                           - ZelCore::cameraDirection(camera) * (seconds * 2.2f * 3.0f));
                } else {
                    camera->setOrthoWindowHeight(camera->getOrthoWindowHeight() + 0.5f);
                    camera->setOrthoWindowWidth(camera->getOrthoWindowWidth() + 0.5f);
                }
            }
        }
    }
    if (!isBusy())
        if (QtEventHandler* active = activeView())
            active->frameUpdate(seconds);
}

namespace {

// The box around what is on screen: every shown entity of the scene (placed
// products, the house, a house generated from the plan, light markers), not
// the editor's gizmo and colour panel, which are drawn above the scene and
// are no part of it. Null when nothing is shown.
Ogre::AxisAlignedBox shownBounds(Ogre::SceneManager& scene)
{
    Ogre::AxisAlignedBox bounds;
    for (const auto& entry : scene.getMovableObjects(Ogre::EntityFactory::FACTORY_TYPE_NAME)) {
        auto* entity = static_cast<Ogre::Entity*>(entry.second);
        if (!entity->isInScene() || !entity->isVisible() || entity->getRenderQueueGroup() >= kEditorAidsQueue)
            continue;
        const Ogre::AxisAlignedBox& placed = entity->getWorldBoundingBox(true);
        if (placed.isFinite())
            bounds.merge(placed);
    }
    return bounds;
}

} // namespace

void EventHandlingOgreWidget::fitSceneBounds()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    if (!scene)
        return;
    const Ogre::AxisAlignedBox bounds = shownBounds(*scene);
    if (bounds.isFinite()) {
        m_bounds.centre = bounds.getCenter();
        m_bounds.size = bounds.getSize();
    } else {
        m_bounds = SceneBounds();
    }
}

bool EventHandlingOgreWidget::frameScene()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    if (!scene || !camera)
        return false;
    const Ogre::AxisAlignedBox bounds = shownBounds(*scene);
    if (!bounds.isFinite())
        return false;
    // Far enough that the ball around the box fits the view's height (its
    // width is the wider side), from above one corner, looking at the middle.
    const Ogre::Vector3 centre = bounds.getCenter();
    const Ogre::Real radius = std::max(bounds.getHalfSize().length(), Ogre::Real(0.5));
    const Ogre::Real halfHeight = std::min(std::max(camera->getFOVy().valueRadians() * 0.5f, 0.1f), 1.4f);
    const Ogre::Real distance = radius / std::sin(halfHeight);
    const Ogre::Vector3 eye = centre + Ogre::Vector3(1, 1, 1).normalisedCopy() * distance;
    // The camera moves itself; its node stays where the scene put it.
    Ogre::SceneNode* node = camera->getParentSceneNode();
    ZelCore::setCameraPosition(camera, node ? node->convertWorldToLocalPosition(eye) : eye);
    const Ogre::Vector3 ahead = centre - eye;
    ZelCore::setCameraDirection(camera, node ? node->_getDerivedOrientation().Inverse() * ahead : ahead);
    return true;
}

void EventHandlingOgreWidget::focusOnNode(Ogre::SceneNode* node, bool force)
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    ZelCore::OperateObject* controller = this->controller();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    if (!node || !controller || !camera || !controller->selection().currentEntity())
        return;
    if (controller->getCenterObjectExist() && !force)
        return;
    const ObjectFrame frame = objectFrame(controller->selection().currentEntity(), node);
    const float length = frame.minimum.distance(frame.maximum);
    ZelCore::setCameraPosition(camera, frame.centre - ZelCore::cameraDirection(camera) * length);
    ZelCore::lookCameraAt(camera, frame.centre);
    controller->setCenterObjectExist(true);
    m_motion.pivot = frame.centre;
}

void EventHandlingOgreWidget::toggleLights()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    if (!engine || !engine->getSceneLoader() || !engine->getOgreSceneManager())
        return;
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    for (const ZelCore::ZelEntityNode* record : engine->getSceneLoader()->records().entities) {
        if (!record || !record->entity)
            continue;
        const std::string name = record->entity->name;
        if (name.compare(0, 5, "light") != 0 || !scene->hasEntity(name))
            continue;
        Ogre::Entity* entity = scene->getEntity(name);
        const bool show = !entity->isVisible();
        entity->setVisible(show);
        entity->setQueryFlags(show ? 256 : 0);
    }
}

} // namespace Zel

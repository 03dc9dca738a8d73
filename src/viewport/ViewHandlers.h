// The four camera modes of the 3D view: the free perspective view and the
// orthographic views from the front, the top and the left. Each moves the
// engine's one camera; the view forwards its input to the active mode and
// calls its frame update once per frame.
#pragma once

#include "CommandKeys.h"
#include "QtEventHandler.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <QPointF>

namespace ZelCore {
class OgreEditorSystem;
class OperateObject;
}

namespace Ogre {
class Camera;
class SceneNode;
class Entity;
}

namespace Zel {

class EventHandlingOgreWidget;

// Smallest orthographic window: zooming in stops there, and an empty scene
// never gives a zero (or negative) window.
constexpr float kMinOrthoWindow = 0.5f;

// Sets an orthographic window, height first and then width, each kept at or
// above kMinOrthoWindow (a NaN size becomes the minimum).
void setOrthoWindowClamped(Ogre::Camera* camera, float height, float width);

// An object's world centre and the world positions of its local box's
// corners, from the entity's bounding box and the node's world transform.
struct ObjectFrame {
    Ogre::Vector3 centre = Ogre::Vector3::ZERO;
    Ogre::Vector3 minimum = Ogre::Vector3::ZERO;
    Ogre::Vector3 maximum = Ogre::Vector3::ZERO;
};
ObjectFrame objectFrame(const Ogre::Entity* entity, const Ogre::SceneNode* node);

// What every mode shares: the widget, no-op event handlers and the pixel
// move since the previous mouse move this mode handled.
class ViewHandler : public QtEventHandler
{
public:
    explicit ViewHandler(EventHandlingOgreWidget* view) : m_view(view) {}
    void keyPressEvent(QKeyEvent*) override {}
    void keyReleaseEvent(QKeyEvent*) override {}
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent*) override {}
    void frameUpdate(float) override {}
    void frameSelection() override {}
    void activate() override {}
    void deactivate() override {}

protected:
    // Pixel move since the previous move event of this mode (zero first).
    QPointF moveDelta(const QPointF& position);
    // Whether the key of the action, or the mouse button, is held down.
    bool held(KeyAction action) const;
    bool held(Qt::MouseButton button) const;
    Ogre::Camera* camera() const;
    // The view's engine and the controller of its scene (null between scenes).
    ZelCore::OgreEditorSystem* engine() const;
    ZelCore::OperateObject* controller() const;
    // Size of the render window in pixels (1 when unknown).
    float renderWidth() const;
    float renderHeight() const;

    EventHandlingOgreWidget* m_view;
    QPointF m_lastMove;
    bool m_hasLastMove = false;
};

class BaseView : public ViewHandler
{
public:
    explicit BaseView(EventHandlingOgreWidget* view);
    void frameSelection() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void frameUpdate(float seconds) override;
    void activate() override;
    void deactivate() override;

private:
    void tumble(float dx, float dy, float seconds);
    Ogre::Vector3 m_savedPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_savedOrientation;
};

// The three orthographic modes share W/S, panning and the framing of the
// selected object.
class OrthoView : public ViewHandler
{
public:
    using ViewHandler::ViewHandler;
    void frameSelection() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void frameUpdate(float seconds) override;

protected:
    // Frames the controller's current object.
    virtual void frameObject(const Ogre::Entity* entity, Ogre::SceneNode* node) = 0;
    // Camera and camera node at the engine's camera origin, node at zero,
    // orthographic projection.
    void resetToOrigin();
};

class FrontView : public OrthoView
{
public:
    using OrthoView::OrthoView;
    void activate() override;

protected:
    void frameObject(const Ogre::Entity* entity, Ogre::SceneNode* node) override;

private:
    bool m_side = false;
};

class TopView : public OrthoView
{
public:
    using OrthoView::OrthoView;
    void activate() override;

protected:
    void frameObject(const Ogre::Entity* entity, Ogre::SceneNode* node) override;
};

class LeftView : public OrthoView
{
public:
    using OrthoView::OrthoView;
    void activate() override;

protected:
    void frameObject(const Ogre::Entity* entity, Ogre::SceneNode* node) override;

private:
    bool m_side = false;
};

} // namespace Zel

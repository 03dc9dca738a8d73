// The program's scene: the engine and the editing controller of the scene
// it shows, owned together. The engine creates every scene; the session
// gives each one its controller (and takes the old one away) through the
// engine's editing factory, so the engine never knows the controller's type.
#pragma once

#include "SceneEditing.h"

#include <QObject>

#include <memory>

namespace ZelCore {
class OgreEditorSystem;
class OperateObject;
class Poterlistener;
}

namespace Zel {

class SceneSession : public QObject, public ZelCore::SceneEditingFactory
{
    Q_OBJECT
public:
    // Creates the engine with the GUI's call-back object (not owned).
    explicit SceneSession(ZelCore::Poterlistener* porter, QObject* parent = nullptr);
    ~SceneSession() override;
    SceneSession(const SceneSession&) = delete;
    SceneSession& operator=(const SceneSession&) = delete;

    ZelCore::OgreEditorSystem& engine() const { return *m_engine; }
    // The editing controller of the current scene (null between scenes).
    ZelCore::OperateObject* controller() const { return m_controller.get(); }

    // The engine's editing factory.
    void releaseSceneEditing() override;
    ZelCore::SceneEditing* createSceneEditing(Ogre::SceneManager* scene, Ogre::RenderWindow* window) override;

private:
    // The controller goes before the engine it works on.
    std::unique_ptr<ZelCore::OgreEditorSystem> m_engine;
    std::unique_ptr<ZelCore::OperateObject> m_controller;
};

} // namespace Zel

#include "SceneSession.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"

namespace Zel {

SceneSession::SceneSession(ZelCore::Poterlistener* porter, QObject* parent)
    : QObject(parent)
    , m_engine(std::make_unique<ZelCore::OgreEditorSystem>(porter))
{
    m_engine->setEditingFactory(this);
}

SceneSession::~SceneSession()
{
    m_engine->setEditingFactory(nullptr);
    m_controller.reset();
}

void SceneSession::releaseSceneEditing()
{
    m_controller.reset();
}

ZelCore::SceneEditing* SceneSession::createSceneEditing(Ogre::SceneManager* scene, Ogre::RenderWindow* window)
{
    m_controller = std::make_unique<ZelCore::OperateObject>(*m_engine, scene, window);
    return m_controller.get();
}

} // namespace Zel

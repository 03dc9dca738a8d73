/*
 * Starts and stops OGRE's managers around a piece of work. withOgre makes an OgreSession when
 * there is no root yet, runs the work and turns standard exceptions into a false result with a
 * message. Its session ends with the try block, before a handler runs.
 */
#include "DemoOgre.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>

#include <memory>
#include <stdexcept>

namespace ZelDemo {

OgreSession::OgreSession(const std::string& logPath)
{
    // Root makes a log manager of its own unless one exists, so this comes first.
    m_log = new Ogre::LogManager;
    m_log->createLog(logPath.empty() ? std::string("demolib.log") : logPath, true, false, logPath.empty());
    m_root = new Ogre::Root("", "", "");
    m_buffers = new Ogre::DefaultHardwareBufferManager;
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup(group());
}

OgreSession::~OgreSession()
{
    // Meshes give their buffers back to the buffer manager, so they go first.
    Ogre::MeshManager::getSingleton().removeAll();
    delete m_buffers;
    delete m_root;
    // Goes last, since the root still logs while it shuts down.
    delete m_log;
}

bool withOgre(const std::function<void()>& work, std::string* error)
{
    try {
        std::unique_ptr<OgreSession> session;
        if (!Ogre::Root::getSingletonPtr())
            session = std::make_unique<OgreSession>();
        work();
        return true;
    } catch (const Ogre::Exception& e) {
        if (error)
            *error = e.getFullDescription();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
    }
    return false;
}

const char* OgreSession::group()
{
    return "DemoLibrary";
}

} // namespace ZelDemo

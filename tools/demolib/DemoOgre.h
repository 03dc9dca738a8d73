// OGRE without a render system: the resource managers and a hardware buffer
// manager that keeps buffers in memory, enough to write and read meshes.
#pragma once

#include <functional>
#include <string>

namespace Ogre {
class DefaultHardwareBufferManager;
class LogManager;
class Root;
} // namespace Ogre

namespace ZelDemo {

class OgreSession {
public:
    // OGRE's log goes to logPath, or nowhere when it is empty.
    explicit OgreSession(const std::string& logPath = std::string());
    ~OgreSession();
    OgreSession(const OgreSession&) = delete;
    OgreSession& operator=(const OgreSession&) = delete;

    // The resource group that meshes and materials are made in.
    static const char* group();

private:
    Ogre::LogManager* m_log = nullptr;
    Ogre::Root* m_root = nullptr;
    Ogre::DefaultHardwareBufferManager* m_buffers = nullptr;
};

// Runs `work` with OGRE's managers at hand (a session of its own when no
// OGRE root exists). False with the reason when it threw.
bool withOgre(const std::function<void()>& work, std::string* error);

} // namespace ZelDemo

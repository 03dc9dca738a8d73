// OGRE for tests that need a live scene: the GL render system with a 1 by 1
// window (run under Xvfb), its log written to a file only, and meshes of
// plain triangles made in memory.
#pragma once

#include "OgreWorkerThreads.h"

#include <Ogre.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zeltest {

class OgreTestRoot {
public:
    // Starts OGRE with the GL render system and the extra plug-ins (bare
    // names, from pluginDir). Returns the scene manager, or null with the
    // reason in `why`.
    Ogre::SceneManager* start(const std::string& logFile, const std::string& pluginDir,
                              const std::vector<std::string>& extraPlugins, std::string& why)
    {
        if (!std::getenv("DISPLAY")) {
            why = "no X display (run under xvfb-run)";
            return nullptr;
        }
        try {
            m_log = new Ogre::LogManager;
            m_log->createLog(logFile, true, false, false);
            m_root = new Ogre::Root("", "", "");
            ZelCore::withoutOgreWorkerThreads(*m_root);
            m_root->loadPlugin(pluginDir + "/RenderSystem_GL");
            for (const std::string& plugin : extraPlugins)
                m_root->loadPlugin(pluginDir + "/" + plugin);
            Ogre::RenderSystem* rs = m_root->getRenderSystemByName("OpenGL Rendering Subsystem");
            if (!rs) {
                why = "OGRE's GL render system is not available";
                return nullptr;
            }
            m_root->setRenderSystem(rs);
            m_root->initialise(false);
            m_root->createRenderWindow("ogre-test", 1, 1, false);
            return m_root->createSceneManager();
        } catch (const Ogre::Exception& e) {
            why = "OGRE could not start: " + e.getFullDescription();
            return nullptr;
        }
    }

    void stop()
    {
        delete m_root;
        m_root = nullptr;
        delete m_log;
        m_log = nullptr;
    }

private:
    Ogre::LogManager* m_log = nullptr;
    Ogre::Root* m_root = nullptr;
};

// A mesh "parts<N>.mesh" of `parts` sub-meshes, one triangle each showing
// "BaseWhite"; made once.
inline std::string triangleMesh(int parts)
{
    const std::string name = "parts" + std::to_string(parts) + ".mesh";
    if (Ogre::MeshManager::getSingleton().resourceExists(name))
        return name;
    Ogre::ManualObject mo("builder" + std::to_string(parts));
    for (int i = 0; i < parts; ++i) {
        mo.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        mo.position(0, 0, static_cast<float>(i));
        mo.textureCoord(0, 0);
        mo.position(1, 0, static_cast<float>(i));
        mo.textureCoord(1, 0);
        mo.position(0, 1, static_cast<float>(i));
        mo.textureCoord(0, 1);
        mo.triangle(0, 1, 2);
        mo.end();
    }
    mo.convertToMesh(name);
    return name;
}

} // namespace zeltest

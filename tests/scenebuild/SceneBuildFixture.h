// A live OGRE scene for the scene-building tests: OGRE's GL render system
// with a 1 by 1 window (Xvfb), the placeholder and test meshes made here,
// the effects library replaced by a recorder, and the log collected.
#pragma once

#include "../support/OgreTestScene.h"
#include "RecordingEffects.h"
#include "ZelFileAccess.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace scenebuild {

// Set up once for the program (scene_ogre_env.cpp); null when OGRE could
// not start, with the reason.
extern Ogre::SceneManager* g_sceneMgr;
extern std::string g_skipReason;

// Log lines written by the test's thread while a test runs. OGRE does not
// lock its log, so a line from any other thread is only counted.
class LogLines : public Ogre::LogListener {
public:
    std::vector<std::string> lines;
    std::atomic<int> otherThreads{0};
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                       bool&) override
    {
        if (std::this_thread::get_id() != m_owner) {
            ++otherThreads;
            return;
        }
        lines.push_back(message);
    }
    // The "ERROR:" lines that mention `part`.
    int errorsAbout(const std::string& part) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.compare(0, 6, "ERROR:") == 0 && l.find(part) != std::string::npos;
        }));
    }
    int errors() const { return errorsAbout(""); }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
};

// A mesh of `parts` sub-meshes, each a triangle showing "BaseWhite".
inline std::string meshOf(int parts)
{
    return zeltest::triangleMesh(parts);
}
// Makes the placeholder mesh when it does not exist (a test may remove it).
void ensurePlaceholderMesh();
// A material of `passes` passes; each pass gets a texture unit when
// `textured`.
Ogre::MaterialPtr makeMaterial(const std::string& name, int passes = 1, bool textured = true);

class SceneBuild : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Records of the model.
    ZelCore::ZelEntityFix* addObject(const std::string& name, const std::string& parent = "",
                                     const std::string& mesh = "chair.mesh");
    ZelCore::ZelLight* addLight(const std::string& name, const std::string& nodeName);
    ZelCore::ZelCamera* addCamera(const std::string& name, const std::string& parent = "");
    ZelCore::ZelEntityEffect* addEffect(const std::string& name, int index);

    // An entity of the scene as the loading of products leaves it: mesh of
    // `parts` sub-entities, sub-entity i showing material name + "_" + i,
    // on its own node under the root.
    Ogre::Entity* product(const std::string& name, int parts = 1, int passes = 1, bool textured = true);
    // An object still showing the placeholder.
    Ogre::Entity* placeholder(const std::string& name);

    Ogre::SceneNode* node(const std::string& name) { return sm->getSceneNode(name, false); }
    Ogre::SceneNode* root() { return sm->getRootSceneNode(); }
    static Ogre::Pass* pass0(Ogre::SubEntity* sub)
    {
        return sub->getMaterial()->getTechnique(0)->getPass(0);
    }

    Ogre::SceneManager* sm = nullptr;
    Ogre::Camera* mainCamera = nullptr;
    Ogre::Light* mainLight = nullptr;
    RecordingEffects fx;
    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess access{model};
    LogLines log;
};

} // namespace scenebuild

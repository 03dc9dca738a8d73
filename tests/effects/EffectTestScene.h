// A small OGRE scene for the effects tests: OpenGL render system, a hidden
// 1x1 window (needs an X display; the suite runs under Xvfb), one scene
// manager, camera and viewport for the whole test program, and helpers that
// make entities with materials of a chosen texture layout. Everything a test
// makes is destroyed after it, so tests do not see each other's objects.
#pragma once

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include "IZelEffectManager.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace EffectTest {

// Keeps the OGRE log lines so tests can look for the library's messages.
// OGRE's worker threads log too, hence the lock.
class LogCollector : public Ogre::LogListener {
public:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool,
                       const Ogre::String&, bool&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(message, level);
    }
    // True when exactly this line was logged at normal level.
    bool contains(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& l : m_lines)
            if (l.first == line && l.second == Ogre::LML_NORMAL)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, Ogre::LogMessageLevel>> m_lines;
};

// One effect request through the interface.
inline int requestEffect(IZelEffectManager* manager, Ogre::SubEntity* sub, int kind, float value = 0.0f,
                         Ogre::Camera* camera = nullptr)
{
    EffectRequest request;
    request.kind = kind;
    request.subEntity = sub;
    request.camera = camera;
    request.value = value;
    return manager->applyEffect(&request);
}

class OgreScene : public ::testing::Environment {
public:
    static OgreScene& get() { return *s_instance; }

    void SetUp() override
    {
        s_instance = this;
        logManager = new Ogre::LogManager();
        logManager->createLog("effects_tests.log", true, false, true)->addListener(&log);
        root = new Ogre::Root("", "", "");
        root->loadPlugin(std::string(ZEL_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
        Ogre::RenderSystem* rs = root->getRenderSystemByName("OpenGL Rendering Subsystem");
        ASSERT_NE(rs, nullptr);
        root->setRenderSystem(rs);
        root->initialise(false);
        Ogre::NameValuePairList params;
        params["hidden"] = "true";
        window = root->createRenderWindow("effects test", 1, 1, false, &params);
        sceneManager = root->createSceneManager();
        camera = sceneManager->createCamera("effects test camera");
        viewport = window->addViewport(camera);
        Ogre::MeshManager::getSingleton().createPlane(
            "effects_test_plane", Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 1, 1,
            1, 1, true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
    }

    void TearDown() override
    {
        delete root;
        root = nullptr;
        logManager->getDefaultLog()->removeListener(&log);
        delete logManager;
        s_instance = nullptr;
    }

    LogCollector log;
    Ogre::LogManager* logManager = nullptr;
    Ogre::Root* root = nullptr;
    Ogre::RenderWindow* window = nullptr;
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::Camera* camera = nullptr;
    Ogre::Viewport* viewport = nullptr;

private:
    static inline OgreScene* s_instance = nullptr;
};

// Base fixture: makes materials and entities and removes them again.
class SceneTest : public ::testing::Test {
protected:
    Ogre::SceneManager* scene() { return OgreScene::get().sceneManager; }
    Ogre::Viewport* viewport() { return OgreScene::get().viewport; }
    Ogre::Camera* camera() { return OgreScene::get().camera; }
    LogCollector& log() { return OgreScene::get().log; }

    // A material whose technique 0, pass 0 has the given number of texture
    // units, named "<name>_tex<i>.png".
    Ogre::Material* makeMaterial(const std::string& name, int textureUnits = 1)
    {
        Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
        for (int i = 0; i < textureUnits; ++i)
            mat->getTechnique(0)->getPass(0)->createTextureUnitState(name + "_tex" + std::to_string(i) + ".png");
        m_materials.push_back(name);
        return mat.get();
    }

    // An entity of the plane mesh showing the material, on its own node.
    Ogre::Entity* makeEntity(const std::string& name, const std::string& material)
    {
        Ogre::Entity* entity = scene()->createEntity(name, "effects_test_plane");
        entity->setMaterialName(material);
        scene()->getRootSceneNode()->createChildSceneNode(name + "_node")->attachObject(entity);
        return entity;
    }

    // A plain surface with a material of its own ("<name>_mat").
    Ogre::SubEntity* surface(const std::string& name, int textureUnits = 1)
    {
        makeMaterial(name + "_mat", textureUnits);
        return makeEntity(name, name + "_mat")->getSubEntity(0);
    }

    // An entity with two sub-entities showing the two materials.
    Ogre::Entity* makeTwoPartEntity(const std::string& name, const std::string& first,
                                    const std::string& second)
    {
        Ogre::ManualObject* manual = scene()->createManualObject(name + "_manual");
        for (const std::string& material : {first, second}) {
            manual->begin(material);
            manual->position(0, 0, 0);
            manual->position(1, 0, 0);
            manual->position(0, 1, 0);
            manual->triangle(0, 1, 2);
            manual->end();
        }
        manual->convertToMesh(name + "_mesh");
        scene()->destroyManualObject(manual);
        m_meshes.push_back(name + "_mesh");
        Ogre::Entity* entity = scene()->createEntity(name, name + "_mesh");
        scene()->getRootSceneNode()->createChildSceneNode(name + "_node")->attachObject(entity);
        return entity;
    }

    static bool materialExists(const std::string& name)
    {
        return Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT);
    }

    void TearDown() override
    {
        scene()->destroyAllEntities();
        scene()->destroyAllManualObjects();
        scene()->getRootSceneNode()->removeAndDestroyAllChildren();
        for (const std::string& name : m_materials)
            if (materialExists(name))
                Ogre::MaterialManager::getSingleton().remove(name, Ogre::RGN_DEFAULT);
        for (const std::string& name : m_meshes)
            Ogre::MeshManager::getSingleton().remove(name, Ogre::RGN_DEFAULT);
        m_materials.clear();
        m_meshes.clear();
        log().clear();
    }

    std::vector<std::string> m_materials;
    std::vector<std::string> m_meshes;
};

} // namespace EffectTest

// A real OGRE scene for the editing tests: the engine singleton, a render
// widget of 800 by 600 pixels and an empty scene with its editing controller.
// The engine binds the stand-in effects library of fake_effects.h.
#pragma once

#include "ViewTestSupport.h"

#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "fake_effects.h"

#include <OgreLog.h>
#include <OgreVector.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace editing_test {

// Triangles of one sub-mesh, three corners each.
typedef std::vector<Ogre::Vector3> Section;

// Collects every log line while it lives.
class LogCapture : public Ogre::LogListener
{
public:
    LogCapture();
    ~LogCapture() override;
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                       const Ogre::String& logName, bool& skipThisMessage) override;
    bool contains(const std::string& text) const;
    std::vector<std::string> lines;
};

class EditingScene : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // False: the stand-in effects library refuses to make its manager.
    virtual bool bindEffects() const { return true; }

    ZelCore::OperateObject* op() const { return session->controller(); }
    Ogre::SceneManager* scene() const { return engine->getOgreSceneManager(); }
    FakeEffects* effects() const { return static_cast<FakeEffects*>(engine->getEffectsManager()); }

    // A mesh of our own made from triangle sections (one sub-mesh each).
    static void makeMesh(const std::string& name, const std::vector<Section>& sections);
    // An entity of a mesh on a new node under the root.
    Ogre::Entity* place(const std::string& name, const std::string& mesh, const Ogre::Vector3& position,
                        const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY,
                        const Ogre::Vector3& scale = Ogre::Vector3::UNIT_SCALE, unsigned flags = 256);
    // A prefab cube of side 2 (OGRE's cube is 100 wide).
    Ogre::Entity* cube(const std::string& name, const Ogre::Vector3& position, unsigned flags = 256);
    // A square of side `side` in the XY plane, centred, facing +Z.
    static Section square(float side);
    // Puts the engine camera at a point, looking along a direction.
    void putCamera(const Ogre::Vector3& position, const Ogre::Vector3& direction = Ogre::Vector3::NEGATIVE_UNIT_Z);
    Ogre::Vector3 cameraPosition() const;
    // What a rendered frame does to the scene graph: world transforms and
    // world bounding boxes brought up to date (ray queries read them).
    void frame() const;

    zeltest::TestPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};

// An editing scene with a second scene manager of its own, for a part of
// the controller tested without it (made after the scene, destroyed before
// it).
class EditingSceneWithOwnManager : public EditingScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    Ogre::SceneManager* other = nullptr;
};

// The demo house of the program folder's library, opened on the GUI thread
// as the loading thread opens it, with every product on disk.
class DemoScene : public EditingScene
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers the library's files as present and opens the demo house.
    void openDemoHouse();
    // The scene as its file: written to a folder of its own under the name
    // the scene was opened from, read back whole.
    std::string savedScene();
    // The placed products (not the house, not lights), in record order.
    std::vector<std::string> products() const;
    // Window point of a world point through the engine camera (800 x 600).
    Ogre::Vector2 screenPoint(const Ogre::Vector3& world) const;

    std::string scratch;   // a temporary folder of this test
    int saves = 0;
};

// The demo house seen from above its middle, looking down at 45 degrees, so
// that the mouse rays of drags and drops meet the floor and the drag planes.
class DemoHouseFromAbove : public DemoScene
{
protected:
    void SetUp() override;
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

} // namespace editing_test

/*
 * Exercises the engine object, its list of local resources, the folder part of a path and the
 * loading of shared libraries through a factory function. The engine tests build the engine as a
 * local variable over the porter and model of the fixture, so both outlive it and no engine
 * carries over to the next test. The binding tests need no engine: they hand a LibraryBinding to
 * bindLibrary, look at the module and object left in it, and finish with freeBinding.
 */
#include "DefaultPorter.h"
#include "LibraryBinding.h"
#include "OgreEditorSystem.h"

#include <IZelEffectManager.h>
#include <OgreRoot.h>
#include <OgreWorkQueue.h>
#include <ZelDataInterface.h>

#include <gtest/gtest.h>

using ZelCore::OgreEditorSystem;

namespace {

class EngineTest : public ::testing::Test {
protected:
    ZelCore::DefaultPorter porter;
    ZelCore::SceneModel model;
};

} // namespace

TEST_F(EngineTest, ConstructionRegistersSingletonAndBindsEffects)
{
    // Holds only while no engine is alive. The inner block ends the engine's life before the last
    // check, so the pointer is seen to return to null.
    EXPECT_EQ(OgreEditorSystem::getSingletonPtr(), nullptr);
    {
        OgreEditorSystem engine(&porter, model);
        EXPECT_EQ(OgreEditorSystem::getSingletonPtr(), &engine);
        EXPECT_NE(engine.getEffectsManager(), nullptr) << engine.getLibraryError();
        EXPECT_EQ(engine.getSceneState(), SCENE_INITIAL);
        EXPECT_FALSE(engine.getIsInitialised());
        EXPECT_EQ(engine.getOgreSceneManager(), nullptr);
        EXPECT_EQ(engine.getOgreRenderWindow(), nullptr);
        EXPECT_EQ(engine.getSceneEditing(), nullptr);
        EXPECT_EQ(engine.getPoterListener(), &porter);
        const std::string exe = engine.getExePath();
        // back() on an empty string is undefined, so an empty path has to stop the test here.
        ASSERT_FALSE(exe.empty());
        EXPECT_EQ(exe.back(), '/');
        EXPECT_EQ(exe, std::string(ZEL_TEST_BIN_DIR) + "/");
    }
    EXPECT_EQ(OgreEditorSystem::getSingletonPtr(), nullptr);
}

// The program queues no work for OGRE: its work queue gets no worker threads,
// which would otherwise write into OGRE's unlocked log from their own threads
// and can hang OGRE's shutdown.
TEST_F(EngineTest, OgreStartsWithoutWorkerThreads)
{
    OgreEditorSystem engine(&porter, model);
    ASSERT_TRUE(engine.setupOgre());
    // The cast gives null for a queue of another class, and the ASSERT catches that before the
    // thread count is read.
    auto* queue = dynamic_cast<Ogre::DefaultWorkQueueBase*>(engine.getOgreRoot()->getWorkQueue());
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getWorkerThreadCount(), 0u);
}

TEST_F(EngineTest, LocalResourcesIgnoreCaseAndKeepDiskName)
{
    OgreEditorSystem engine(&porter, model);
    engine.addLocalResource("Chair_01.ZIP");
    // The same key in another spelling: the later add replaces the stored name, so the lookup
    // further down gives "chair_01.zip" and not "Chair_01.ZIP".
    engine.addLocalResource("chair_01.zip");
    EXPECT_TRUE(engine.isDownloaded("CHAIR_01.zip"));
    EXPECT_TRUE(engine.isDownloaded("chair_01.zip"));
    EXPECT_EQ(engine.localResourceName("CHAIR_01.ZIP"), "chair_01.zip");

    engine.addLocalResource(u8"木地板A.jpg");
    EXPECT_TRUE(engine.isDownloaded(u8"木地板a.JPG"));
    EXPECT_FALSE(engine.isDownloaded(u8"木地板B.jpg"));

    // One removal is enough after two adds, because both spellings share one entry. The next
    // removal returns false, just as for a name that was never added.
    EXPECT_TRUE(engine.removeLocalRes("Chair_01.zip"));
    EXPECT_FALSE(engine.isDownloaded("chair_01.zip"));
    EXPECT_FALSE(engine.removeLocalRes("chair_01.zip"));
    EXPECT_FALSE(engine.removeLocalRes("never_added.zip"));
    EXPECT_TRUE(engine.isDownloaded(u8"木地板A.jpg"));
}

TEST(EngineFolders, FolderOfPathKeepsSeparator)
{
    // The folder runs up to and including the last slash or backslash. Dots in folder names play
    // no part, and a bare "prog" gives an empty string.
    struct Case { const char* path; const char* folder; };
    const Case cases[] = {
        {"/opt/tirnavel/bin/Tirnavel", "/opt/tirnavel/bin/"},
        {"C:\\Tirnavel\\bin\\Tirnavel.exe", "C:\\Tirnavel\\bin\\"},
        {"/a.b/c.d/prog", "/a.b/c.d/"},
        {"prog", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OgreEditorSystem::folderOfPath(c.path), c.folder) << c.path;
}

TEST(EngineBinding, FailuresLeaveNoInterface)
{
    const std::string tests = std::string(ZEL_TEST_BUILD_DIR) + "/tests/";
    // One text per stage: load, resolve, create. A factory that returns 0 and one that returns 1
    // but stores null both end in the third.
    const ZelCore::LibraryErrors errors = {"Can not load X", "Can not GetProcAddress('CreateZelDataInterface')",
                                           "CreateZelDataInterface() error"};
    struct Case { std::string path; const char* expect; };
    const Case cases[] = {
        {tests + "libNoSuchLibrary.so", "Can not load X"},
        {tests + "libZelFakeNoExport.so", "Can not GetProcAddress('CreateZelDataInterface')"},
        {tests + "libZelFakeFactoryFails.so", "CreateZelDataInterface() error"},
        {tests + "libZelFakeFactoryNull.so", "CreateZelDataInterface() error"},
    };
    for (const Case& c : cases) {
        ZelCore::LibraryBinding<Zel::ZelDataInterface> binding;
        std::string error;
        EXPECT_EQ(ZelCore::bindLibrary(binding, c.path, "CreateZelDataInterface", errors, &error), nullptr) << c.path;
        EXPECT_EQ(binding.object, nullptr) << c.path;
        // rfind with position 0 matches at the start only: the error must begin with the expected
        // text but may go on with details.
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << c.path << ": " << error;
        ZelCore::freeBinding(binding);
        EXPECT_EQ(binding.module, nullptr);
    }
}

TEST(EngineBinding, FactoryRefusesAFilledInterface)
{
    const ZelCore::LibraryErrors errors = {"load", "resolve", "create"};
    ZelCore::LibraryBinding<IZelEffectManager> binding;
    const std::string path = std::string(ZEL_TEST_BIN_DIR) + "/libZelEffect.so";
    IZelEffectManager* first = ZelCore::bindLibrary(binding, path, "CreateIGetZelEffectManager", errors, nullptr);
    ASSERT_NE(first, nullptr);
    // A second binding into the same (filled) field is a failure.
    ZelCore::LibraryBinding<IZelEffectManager> again = binding;
    // Without this the copy would hold the same module handle as the first binding, and both would
    // pass it to freeBinding.
    again.module = nullptr;
    std::string error;
    EXPECT_EQ(ZelCore::bindLibrary(again, path, "CreateIGetZelEffectManager", errors, &error), nullptr);
    EXPECT_EQ(error, "create");
    EXPECT_EQ(again.object, first);
    ZelCore::freeBinding(again);
    // The object's code lives in the library, so the object is released before the binding that
    // holds the library is freed.
    first->release();
    ZelCore::freeBinding(binding);
}

TEST_F(EngineTest, SecondInitProductXmlLoadsNothing)
{
    OgreEditorSystem engine(&porter, model);
    EXPECT_EQ(engine.getXMLDataInterface(), nullptr);
    engine.initProductXML();
    Zel::ZelDataInterface* bound = engine.getXMLDataInterface();
    ASSERT_NE(bound, nullptr) << engine.getLibraryError();
    // False here means nothing new was loaded, not that no interface is bound, so the pointer is
    // what tells whether there is one.
    EXPECT_FALSE(engine.initProductXML());
    EXPECT_EQ(engine.getXMLDataInterface(), bound);
}

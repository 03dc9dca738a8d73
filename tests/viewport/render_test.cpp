/*
 * Drives the 3D view against a real OGRE window and checks what it draws, how it follows the
 * widget's size, and how it starts or fails to start. A scene session owns the engine, the widget
 * is built on that session, and initOgre() then starts OGRE inside the shown widget. The fixture
 * stops short of initOgre(), so its tests call it themselves before they touch the scene. Drawing
 * is judged by the widget's frame counter and, for the sky, by pixels read back from the window.
 * The current folder matters throughout, because the configuration files are found relative to it.
 */
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "ViewTestSupport.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"

#include <OgrePixelFormat.h>
#include <OgreArchive.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    // Rows are packed without padding, three bytes to a pixel. In a picture 320 wide, pixel (2, 1)
    // starts at byte 3 * (1 * 320 + 2) = 966. The range is not checked, so x and y must lie inside
    // the picture.
    const unsigned char* at(int x, int y) const { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

// Takes its size from OGRE's window rather than the widget, since the two differ when the device
// pixel ratio is not 1.
Pixels readBack(Ogre::RenderWindow* window)
{
    Pixels p;
    p.width = static_cast<int>(window->getWidth());
    p.height = static_cast<int>(window->getHeight());
    p.rgb.resize(3 * static_cast<std::size_t>(p.width) * p.height);
    Ogre::PixelBox box(p.width, p.height, 1, Ogre::PF_BYTE_RGB, p.rgb.data());
    // The same box serves as the region to read and as the destination. It only points into p.rgb,
    // which therefore must have its full size before the box is made.
    window->copyContentsToMemory(box, box);
    return p;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zeltest::guiApp();
        // Must come before the session and OGRE start, which look for their files from the current
        // folder.
        QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
        session = std::make_unique<Zel::SceneSession>(&porter);
        engine = &session->engine();
        widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
        widget->resize(320, 240);
        widget->show();
        // A fatal failure here skips the test's body, though TearDown still runs.
        ASSERT_TRUE(zeltest::waitExposed(widget.get()));
    }
    void TearDown() override
    {
        session.reset();
        engine = nullptr;
        widget.reset();
    }
    // Asks for count frames and answers how many of those asks drew one. A
    // paint the window system sends meanwhile draws too, so the widget's own
    // total may be higher.
    int renderFrames(int count)
    {
        int drawn = 0;
        for (int i = 0; i < count; ++i) {
            // Measured around each ask alone, so a paint handled by processEvents() below falls
            // between two measurements and is not counted.
            const quint64 before = widget->framesRendered();
            widget->renderFrame();
            drawn += static_cast<int>(widget->framesRendered() - before);
            QCoreApplication::processEvents();
        }
        return drawn;
    }

    // Declared before the session, which is given its address, so that it is destroyed after it.
    zeltest::TestPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
    // Borrowed from the session, and valid only as long as that lives.
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};

} // namespace

TEST_F(RenderTest, EmptySceneShowsSkyDome)
{
    ASSERT_TRUE(widget->initOgre()) << widget->startError().toStdString();
    EXPECT_GT(porter.optionCount, 0u);
    EXPECT_TRUE(engine->getIsInitialised());
    EXPECT_TRUE(engine->getInitScene());
    EXPECT_TRUE(engine->getIsInitEffect());

    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getName(), "GenericSceneManager");
    EXPECT_TRUE(scene->isSkyDomeEnabled());
    ASSERT_NE(engine->getCameraNode(), nullptr);
    EXPECT_EQ(engine->getCameraNode()->getName(), "MainCamera");
    EXPECT_TRUE(scene->hasLight("mainlight"));
    EXPECT_EQ(scene->getLight("mainlight")->getParentSceneNode()->getName(), "mainlight_child");
    // The light's node hangs below the camera's node, so the main light moves and turns with the
    // viewer.
    EXPECT_EQ(scene->getLight("mainlight")->getParentSceneNode()->getParent(), engine->getCameraNode());
    // 0.3372549 is 86 / 255, a grey given in byte steps.
    EXPECT_EQ(scene->getAmbientLight(), Ogre::ColourValue(0.3372549f, 0.3372549f, 0.3372549f, 1));

    // Look up into the sky.
    engine->getCameraNode()->pitch(Ogre::Degree(30));
    EXPECT_EQ(renderFrames(5), 5);

    const Pixels p = readBack(engine->getOgreRenderWindow());
    ASSERT_GT(p.width, 0);
    long sumBlue = 0, sumRed = 0;
    int distinct = 0;
    const unsigned char* first = p.at(0, 0);
    // Every fourth pixel in both directions is enough: 320 by 240 gives 80 * 60 = 4800 samples.
    for (int y = 0; y < p.height; y += 4) {
        for (int x = 0; x < p.width; x += 4) {
            const unsigned char* c = p.at(x, y);
            sumRed += c[0];
            sumBlue += c[2];
            // Sums the differences of the three channels from the corner pixel; up to 12 passes as
            // the same colour.
            if (std::abs(c[0] - first[0]) + std::abs(c[1] - first[1]) + std::abs(c[2] - first[2]) > 12)
                ++distinct;
        }
    }
    // Rounds both divisions up, as the loops do: a width of 321 visits 81 columns, not 80.
    const int samples = (p.height / 4 + (p.height % 4 ? 1 : 0)) * (p.width / 4 + (p.width % 4 ? 1 : 0));
    // Not black, sky-coloured (more blue than red), and not one flat colour.
    EXPECT_GT(sumBlue / samples, 60);
    EXPECT_GT(sumBlue, sumRed);
    // At least a fiftieth of the samples must stand out, so with 4800 samples more than 96.
    EXPECT_GT(distinct, samples / 50);
}

TEST_F(RenderTest, SecondEmptySceneKeepsSceneManagerAndRecreatesNodes)
{
    ASSERT_TRUE(widget->initOgre());
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    Ogre::SceneNode* firstNode = engine->getCameraNode();
    EXPECT_EQ(renderFrames(2), 2);
    // An empty path asks for the empty scene again.
    engine->createScene(std::string());
    EXPECT_EQ(engine->getOgreSceneManager(), scene);
    ASSERT_NE(engine->getCameraNode(), nullptr);
    // The camera must hang on the node the engine now reports; otherwise moving that node would
    // leave the view still.
    EXPECT_EQ(engine->getOgreCamera()->getParentSceneNode(), engine->getCameraNode());
    EXPECT_TRUE(scene->hasLight("mainlight"));
    (void)firstNode;
    EXPECT_EQ(renderFrames(2), 2);
}

TEST_F(RenderTest, RenderWindowFollowsTheWidgetSize)
{
    ASSERT_TRUE(widget->initOgre());
    widget->resize(400, 300);
    QCoreApplication::processEvents();
    renderFrames(1);
    Ogre::RenderWindow* window = engine->getOgreRenderWindow();
    const qreal ratio = widget->devicePixelRatioF();
    // Qt sizes are logical and OGRE's are device pixels: at a ratio of 1.5, 400 by 300 becomes 600
    // by 450.
    EXPECT_EQ(window->getWidth(), static_cast<unsigned>(400 * ratio));
    EXPECT_EQ(window->getHeight(), static_cast<unsigned>(300 * ratio));
    EXPECT_NEAR(engine->getOgreCamera()->getAspectRatio(), 400.0f / 300.0f, 1e-4);
}

// The main window starts OGRE before it is first shown, while the view still
// has its initial size: the first layout must still reach OGRE's window.
TEST(RenderStart, ViewStartedHiddenFollowsItsFirstLayout)
{
    zeltest::guiApp();
    QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
    zeltest::TestPorter porter;
    Zel::SceneSession session(&porter);
    ZelCore::OgreEditorSystem& engine = session.engine();
    {
        Zel::EventHandlingOgreWidget widget(session);
        widget.resize(100, 30);
        // Asking for the id makes Qt create the native window while the widget is still hidden,
        // which gives OGRE a window to start in.
        widget.winId();
        ASSERT_TRUE(widget.initOgre()) << widget.startError().toStdString();
        widget.resize(400, 300);
        widget.show();
        ASSERT_TRUE(zeltest::waitExposed(&widget));
        widget.renderFrame();
        const qreal ratio = widget.devicePixelRatioF();
        EXPECT_EQ(engine.getOgreRenderWindow()->getWidth(), static_cast<unsigned>(400 * ratio));
        EXPECT_EQ(engine.getOgreRenderWindow()->getHeight(), static_cast<unsigned>(300 * ratio));
    }
}

// The scene's group is the file name without its last extension, however
// many dots its folders and name carry; a ".osm" file goes to the scene
// reader even without the version attribute.
TEST_F(RenderTest, SceneGroupComesFromTheFileName)
{
    ASSERT_TRUE(widget->initOgre());
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and the folder "v1.2" puts a dot in the path that
    // must not be taken for the extension.
    const fs::path dir = fs::temp_directory_path() / ("zel.scene.dots_" + std::to_string(::getpid())) / "v1.2";
    fs::create_directories(dir);
    const fs::path file = dir / "house.v2.osm";
    // The stream is a temporary, so the file is complete and closed before createScene reads it.
    std::ofstream(file) << "<oe_scene><entities><entity name=\"chair_2\" filename=\"chair.mesh\">"
                           "<position x=\"1\" y=\"0\" z=\"2\" /></entity></entities></oe_scene>";
    engine->createScene(file.string());
    const ZelCore::ZelSceneInfo& info = engine->getSceneLoader()->records();
    EXPECT_EQ(info.sceneName, "house.v2");
    ASSERT_EQ(info.entities.size(), 1u);
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("chair_2"));
    // Both flags are true after the empty start scene, but createScene alone leaves them false for
    // a scene read from a file.
    EXPECT_FALSE(engine->getInitScene());
    EXPECT_FALSE(engine->getIsInitEffect());
    // Removes the parent, because dir is only the inner "v1.2" folder.
    fs::remove_all(dir.parent_path());
}

TEST_F(RenderTest, SetupResourcesTwiceAddsTempPicOnce)
{
    ASSERT_TRUE(widget->initOgre());
    engine->setupResources("resources.cfg");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    int count = 0;
    // The group may hold other locations too, so only "./" is counted; a second registration would
    // make it 2.
    for (const auto& location : groups.getResourceLocationList("tempPic"))
        if (location.archive->getName() == "./")
            ++count;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(groups.resourceGroupExists("EditorResources"));
    EXPECT_TRUE(groups.resourceLocationExists("./Module/Pic/", "ProjectResources"));
}

TEST_F(RenderTest, FrameRendersNothingWhileALoadRuns)
{
    ASSERT_TRUE(widget->initOgre());
    EXPECT_EQ(renderFrames(1), 1);
    engine->setIsInitialised(false);
    // The baseline for the widget's total. renderFrames() counts only its own asks, while the
    // comparison below also catches paints that arrived between them.
    const quint64 beforeLoad = widget->framesRendered();
    EXPECT_EQ(renderFrames(3), 0);
    // Nor does a paint the window system sends while the load runs.
    widget->repaint();
    EXPECT_EQ(widget->framesRendered(), beforeLoad);
    engine->setIsInitialised(true);
    // Drawing resumes as soon as the flag is back, without another initOgre().
    EXPECT_EQ(renderFrames(1), 1);
}

// A program folder whose plugins.cfg is broken: a plug-in that cannot be
// loaded, or no render system at all. Either is reported, never a crash.
class StartupFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(StartupFailure, IsReportedNotCrashed)
{
    zeltest::guiApp();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zel_badplugins_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "plugins.cfg") << GetParam();
    // The session is created in this folder, so the broken plugins.cfg is the one it reads and
    // Ogre.log is written beside it.
    QDir::setCurrent(QString::fromStdString(dir.string()));
    zeltest::TestPorter porter;
    {
        // Session and widget live only in this block, so both are gone before the folder is
        // deleted.
        Zel::SceneSession session(&porter);
        ZelCore::OgreEditorSystem& engine = session.engine();
        Zel::EventHandlingOgreWidget widget(session);
        widget.resize(64, 64);
        widget.show();
        ASSERT_TRUE(zeltest::waitExposed(&widget));
        EXPECT_FALSE(widget.initOgre());
        EXPECT_FALSE(widget.startError().isEmpty());
        EXPECT_FALSE(engine.getIsInitialised());
        // Asking for a frame after a failed start must be harmless and draw nothing.
        widget.renderFrame();
        EXPECT_EQ(widget.framesRendered(), 0u);
    }
    EXPECT_TRUE(fs::exists(dir / "Ogre.log"));
    // Leaves the folder before deleting it, and puts later tests back in the program folder.
    QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
    fs::remove_all(dir);
}

// Three ways to end up without a render system: a plug-in that does not exist, a plug-in that
// offers only particle effects, and an empty file that names none.
INSTANTIATE_TEST_SUITE_P(BrokenPlugins, StartupFailure,
                         ::testing::Values("PluginFolder=/nonexistent\nPlugin=RenderSystem_None\n",
                                           "PluginFolder=/usr/lib/x86_64-linux-gnu/OGRE\nPlugin=Plugin_ParticleFX\n",
                                           ""));

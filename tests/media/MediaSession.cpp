/*
 * Starts OGRE once for the whole test process and lets tests draw into textures of their own, read
 * back as floats. gtest runs SetUp before the first test and TearDown after the last; between them
 * g_session holds the root, window and captured log that tests share. A failed start keeps the
 * session, with startError telling REQUIRE_OGRE why. An OffscreenScene uses the live root in its
 * constructor, render and destructor, so it must be gone before TearDown.
 */
#include "MediaSession.h"

#include <Overlay/OgreOverlaySystem.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

namespace MediaTest {

namespace {

Session* g_session = nullptr;

std::string lower(std::string s)
{
    // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Starts OGRE as the program does: plug-ins, GL render system, a window, the
// resource locations of resources.cfg, all groups initialised.
class OgreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_session = new Session;
        Session& s = *g_session;
        std::error_code ec;
        // Must come before start(), which opens resources.cfg by relative name; with the error
        // code a failed change does not throw.
        std::filesystem::current_path(ZEL_TEST_BIN_DIR, ec);
        // Made before the Root, which then uses this log manager, so the listener hears the
        // start-up lines and the capture outlives a retry.
        s.logManager = std::make_unique<Ogre::LogManager>();
        s.logManager->createLog("media_test.log", true, false, true)->addListener(&s.log);
        // Xvfb now and then refuses a connection while other test processes
        // come and go: a start that cannot open the display is tried again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            s.startError.clear();
            if (start(s) || s.startError.find("X display") == std::string::npos)
                return;
            // Root is a singleton, so the half-built one has to go before the next attempt; the
            // waits then grow from 200 ms to 1000 ms.
            stop(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
        }
    }

    static bool start(Session& s)
    {
        // Taken anew on each attempt, so lines of an earlier failed one stay outside the range.
        s.startLine = s.log.size();
        try {
            s.root = std::make_unique<Ogre::Root>("", "", "");
            s.root->loadPlugin(ZEL_OGRE_PLUGIN_DIR "/RenderSystem_GL");
            s.root->loadPlugin(ZEL_OGRE_PLUGIN_DIR "/Codec_STBI");
            Ogre::RenderSystem* rs = s.root->getRenderSystemByName("OpenGL Rendering Subsystem");
            if (!rs) {
                s.startError = "no OpenGL render system";
                return false;
            }
            s.root->setRenderSystem(rs);
            s.root->initialise(false);
            Ogre::NameValuePairList params;
            params["vsync"] = "false";
            s.window = s.root->createRenderWindow("media test", 64, 64, false, &params);
            // Needs the Root, and has to exist before the groups are initialised so that overlay
            // scripts and fonts can be parsed.
            s.overlay = new Ogre::OverlaySystem();

            Ogre::ConfigFile cfg;
            cfg.load("resources.cfg", "\t:=", true);
            // The section is the group, the key the location type and the value the path:
            // "FileSystem=media" under [General] adds "media" as a FileSystem location of General.
            for (const auto& section : cfg.getSettingsBySection())
                for (const auto& entry : section.second)
                    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(entry.second, entry.first,
                                                                                   section.first);
            Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
            return true;
        } catch (const Ogre::Exception& e) {
            s.startError = e.getFullDescription();
            return false;
        }
    }

    // Also works on a start that broke off midway, as null members are harmless. The overlay
    // system goes before the Root it depends on; the window belongs to the Root, so its pointer is
    // only cleared.
    static void stop(Session& s)
    {
        delete s.overlay;
        s.overlay = nullptr;
        s.window = nullptr;
        s.root.reset();
    }

    void TearDown() override
    {
        if (!g_session)
            return;
        stop(*g_session);
        // After the Root, which still logs while shutting down, and before the session, whose log
        // member is the registered listener.
        g_session->logManager.reset();
        delete g_session;
        g_session = nullptr;
    }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new OgreEnvironment);

int g_counter = 0;

} // namespace

Session* session() { return g_session; }

// One counter serves every prefix, so a first OffscreenScene could get scene_1, camera_2 and
// target_3.
std::string uniqueName(const std::string& prefix) { return prefix + "_" + std::to_string(++g_counter); }

std::string LogCapture::errorsSince(size_t from) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::string errors;
    for (size_t i = from; i < mLines.size(); ++i) {
        const std::string text = lower(mLines[i].text);
        // The render system's list of extensions names error-handling ones.
        if (text.rfind("gl_extensions", 0) == 0 || text.rfind("glx_extensions", 0) == 0)
            continue;
        // Wording counts whatever the level, so an ordinary message containing "Error" is reported
        // too.
        bool bad = mLines[i].level == Ogre::LML_CRITICAL || text.find("error") != std::string::npos ||
                   text.find("exception") != std::string::npos ||
                   text.find("cannot locate") != std::string::npos ||
                   text.find("unsupported") != std::string::npos ||
                   text.find("not supported") != std::string::npos;
        if (bad)
            errors += mLines[i].text + "\n";
    }
    return errors;
}

// The rectangle is clipped to the picture: x from -2 to 2 averages columns 0 and 1. An empty or
// fully outside rectangle gives 0; the channel must be 0 to 3.
float Picture::mean(int channel, int x0, int y0, int x1, int y1) const
{
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(width, x1);
    y1 = std::min(height, y1);
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            sum += at(x, y)[channel];
    return n ? float(sum / n) : 0.0f;
}

// The weights add up to 1, so a grey of 0.5 gives 0.5; alpha is ignored and the position is not
// range-checked.
float Picture::luminance(int x, int y) const
{
    const float* p = at(x, y);
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

OffscreenScene::OffscreenScene(int width, int height, Ogre::PixelFormat format, const std::string& sceneType)
    : mFormat(format)
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    mScene = root.createSceneManager(sceneType.empty() ? Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME : sceneType,
                                     uniqueName("scene"));
    mCamera = mScene->createCamera(uniqueName("camera"));
    mCamera->setNearClipDistance(0.01f);
    mCamera->setFOVy(Ogre::Degree(60));
    mCamera->setAspectRatio(Ogre::Real(width) / Ogre::Real(height));
    mCameraNode = mScene->getRootSceneNode()->createChildSceneNode();
    mCameraNode->attachObject(mCamera);
    mTexture = Ogre::TextureManager::getSingleton().createManual(
        uniqueName("target"), Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D,
        Ogre::uint(width), Ogre::uint(height), 0, format, Ogre::TU_RENDERTARGET);
    mTarget = mTexture->getBuffer()->getRenderTarget();
    // Keeps OGRE's own frame loop from drawing this target; it is drawn when render() updates it.
    mTarget->setAutoUpdated(false);
    mViewport = mTarget->addViewport(mCamera);
    mViewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    mViewport->setOverlaysEnabled(false);
}

// Undone from the outside in: the compositor chain hangs on the viewport, and the viewport refers
// to a camera that dies with the scene manager.
OffscreenScene::~OffscreenScene()
{
    Ogre::CompositorManager::getSingleton().removeCompositorChain(mViewport);
    mTarget->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(mTexture);
    mTexture.reset();
    Ogre::Root::getSingleton().destroySceneManager(mScene);
}

Picture OffscreenScene::render(int frames)
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    for (int i = 0; i < frames; ++i) {
        // Fired by hand because renderOneFrame is not used; frame listeners would otherwise not
        // advance between updates.
        root._fireFrameStarted();
        mTarget->update();
        root._fireFrameRenderingQueued();
        root._fireFrameEnded();
    }
    Picture pic;
    pic.width = int(mTarget->getWidth());
    pic.height = int(mTarget->getHeight());
    pic.rgba.resize(size_t(pic.width) * pic.height * 4);
    // Wraps the vector's memory without owning it, so the resize must come first; the blit
    // converts the texture's format to floats.
    Ogre::PixelBox box(Ogre::uint32(pic.width), Ogre::uint32(pic.height), 1, Ogre::PF_FLOAT32_RGBA,
                       pic.rgba.data());
    mTexture->getBuffer()->blitToMemory(box);
    return pic;
}

Ogre::Vector2 OffscreenScene::project(const Ogre::Vector3& world) const
{
    // Multiplying a Vector3 by the projection matrix also divides by w. On a 64x64 target, ndc (0,
    // 0) lands on (32, 32), and ndc y = 1 on row 0 because y is flipped.
    Ogre::Vector3 ndc = mCamera->getProjectionMatrix() * (mCamera->getViewMatrix() * world);
    return {(ndc.x * 0.5f + 0.5f) * mTarget->getWidth(), (0.5f - ndc.y * 0.5f) * mTarget->getHeight()};
}

} // namespace MediaTest

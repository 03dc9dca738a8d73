// One OGRE start per test process: RenderSystem_GL on a small window, the
// resource locations of the program folder's resources.cfg, every group
// initialised. Log lines are kept for the checks.
#pragma once

#include <Ogre.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Ogre {
class OverlaySystem;
}

namespace MediaTest {

struct LogLine {
    std::string text;
    Ogre::LogMessageLevel level;
};

// Keeps every log line; OGRE's worker threads log too, hence the lock.
class LogCapture : public Ogre::LogListener {
public:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool, const Ogre::String&,
                       bool&) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back({message, lml});
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines.size();
    }
    // The lines from `from` on that report an error of scripts, programs or
    // resources, one per line; empty when there is none.
    std::string errorsSince(size_t from) const;
    // How many lines from `from` on hold every one of the parts.
    size_t countSince(size_t from, const std::vector<std::string>& parts) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        size_t n = 0;
        for (size_t i = from; i < mLines.size(); ++i) {
            bool all = true;
            for (const std::string& part : parts)
                all = all && mLines[i].text.find(part) != std::string::npos;
            n += all;
        }
        return n;
    }

private:
    mutable std::mutex mMutex;
    std::vector<LogLine> mLines;
};

struct Session {
    LogCapture log;
    std::unique_ptr<Ogre::LogManager> logManager;
    std::unique_ptr<Ogre::Root> root;
    Ogre::OverlaySystem* overlay = nullptr;
    Ogre::RenderWindow* window = nullptr;
    size_t startLine = 0;       // first log line of the start that succeeded
    std::string startError;     // set when OGRE could not start
};

// The running session (started by the test environment), or null.
Session* session();

// An RGBA picture read back from a render target, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<float> rgba; // 0..1, or raw values for float targets

    const float* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    // Mean of one channel over a rectangle [x0, x1) x [y0, y1).
    float mean(int channel, int x0, int y0, int x1, int y1) const;
    float luminance(int x, int y) const;
};

// A scene manager with a camera rendering into a texture of its own; torn
// down with the object. `sceneType` names the scene manager's factory (its
// factory must be registered); empty: OGRE's default scene manager.
class OffscreenScene {
public:
    OffscreenScene(int width, int height, Ogre::PixelFormat format = Ogre::PF_BYTE_RGBA,
                   const std::string& sceneType = std::string());
    ~OffscreenScene();
    OffscreenScene(const OffscreenScene&) = delete;
    OffscreenScene& operator=(const OffscreenScene&) = delete;

    Ogre::SceneManager* scene() const { return mScene; }
    Ogre::Camera* camera() const { return mCamera; }
    Ogre::SceneNode* cameraNode() const { return mCameraNode; }
    Ogre::Viewport* viewport() const { return mViewport; }
    Ogre::RenderTexture* target() const { return mTarget; }

    // Renders `frames` frames and reads the texture back.
    Picture render(int frames = 1);
    // Pixel position of a world point on the target (x right, y down).
    Ogre::Vector2 project(const Ogre::Vector3& world) const;

private:
    Ogre::SceneManager* mScene = nullptr;
    Ogre::Camera* mCamera = nullptr;
    Ogre::SceneNode* mCameraNode = nullptr;
    Ogre::TexturePtr mTexture;
    Ogre::RenderTexture* mTarget = nullptr;
    Ogre::Viewport* mViewport = nullptr;
    Ogre::PixelFormat mFormat;
};

// A unique name for objects a test creates.
std::string uniqueName(const std::string& prefix);

} // namespace MediaTest

// Fails the current test when OGRE did not start.
#define REQUIRE_OGRE()                                                                                  \
    do {                                                                                                \
        ASSERT_NE(::MediaTest::session(), nullptr) << "OGRE session missing";                         \
        ASSERT_TRUE(::MediaTest::session()->startError.empty()) << ::MediaTest::session()->startError;  \
    } while (0)

// The 3D view: a Qt widget that OGRE renders into directly. OgreWidget owns
// the OGRE side (start-up on the native window, resizing); the derived
// EventHandlingOgreWidget adds the input state and runs the frame.
#pragma once

#include "SceneLoadView.h"
#include "ScenePictureView.h"
#include "CommandKeys.h"
#include "ViewControls.h"
#include "ViewState.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Ogre {
class SceneNode;
class Root;
class RenderWindow;
class Viewport;
}

class PFXSSAO;
struct IZelEffectManager;

namespace ZelCore {
class OgreEditorSystem;
class OperateObject;
}

namespace Zel {

class SceneSession;

class QtEventHandler;
class ViewHost;
class StandaloneViewHost;

class OgreWidget : public QWidget
{
    Q_OBJECT
public:
    // A view of the session's scene.
    explicit OgreWidget(SceneSession& session, QWidget* parent = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());

    // The window that hosts the view (a stand-in when there is none).
    ViewHost& host() const { return *m_host; }
    ~OgreWidget() override;

    SceneSession& session() const { return m_session; }
    // The session's engine (never null) and the controller of its current
    // scene (null between scenes).
    ZelCore::OgreEditorSystem* engine() const;
    ZelCore::OperateObject* controller() const;

    // Starts OGRE on this widget's native window with an empty scene.
    // Returns false (after logging why) when OGRE could not start.
    virtual bool initOgre();
    virtual void createViews() = 0;
    virtual void resetInput() = 0;

    // Why the last initOgre failed (empty after a success).
    const QString& startError() const { return m_startError; }

    // The ambient-occlusion effect (J switches it), made once OGRE started.
    PFXSSAO* ssao() const { return m_ssao.get(); }

protected:
    QPaintEngine* paintEngine() const override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Size of the widget in device pixels (what OGRE's window must match).
    QSize pixelSize() const;
    // Gives OGRE's window, its viewports and the overlay the widget's size.
    void applyWindowSize();

    // The window that hosts the view, given once by the derived view.
    void setHost(ViewHost* host) { m_host = host; }
    // OGRE started on this widget's window.
    bool ogreStarted() const { return m_ogreStarted; }
    // The session, or null once it is gone (a view may outlive it at shutdown).
    SceneSession* liveSession() const;

private:
    SceneSession& m_session;
    ViewHost* m_host = nullptr;
    QPointer<SceneSession> m_liveSession;
    bool m_ogreStarted = false;
    QString m_startError;

    // Creates the ambient-occlusion effect for the engine's window and
    // camera (switched off).
    void createSSAO();

    std::unique_ptr<PFXSSAO> m_ssao;
};

class EventHandlingOgreWidget : public OgreWidget,
                                public ViewControls,
                                public SceneLoadView,
                                public ScenePictureView
{
    Q_OBJECT
public:
    // A view of the session's scene in the window that hosts it (null: the
    // view runs on its own with a StandaloneViewHost).
    explicit EventHandlingOgreWidget(SceneSession& session, ViewHost* host = nullptr, QWidget* parent = nullptr,
                                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~EventHandlingOgreWidget() override;

    void createViews() override;
    void resetInput() override;

    // Web pages draw with GL contexts of their own on this thread: OGRE's is
    // made current again before OGRE reads or writes its buffers outside a
    // frame (the placement under a drag reads meshes, a save exports them,
    // a save as makes the house entities again).
    void claimRenderContext() override;

    // ---- What the window asks of the view (ViewControls) --------------------------------
    int cameraMode() const override { return m_modes.current; }
    // Deactivates the active mode and activates mode index (0 free, 1
    // front, 2 top, 3 left); the orthographic ones fit the scene bounds first.
    void switchView(int index) override;
    void forgetSceneBounds() override { m_bounds = SceneBounds(); }
    void recordViewPoint() override;
    int nextViewPoint() override;
    void rewindViewPoints() override { m_viewpoints.cursor = 0; }
    // Removes every recorded viewpoint.
    void deleteAllViewPoints() override;
    int viewpointCount() const override { return m_viewpoints.count; }
    void startTrackRecording() override;
    bool isRecordingTrack() const override { return m_track.recording; }
    bool startCameraAnimation(bool indoor) override;
    bool stopCameraAnimation(bool indoor) override;
    // True while the recorded track plays on the viewport.
    bool isTrackPlaying() const override { return m_track.playing; }
    bool isOrbiting() const override { return m_motion.orbiting; }
    bool isBusy() const override { return m_busy.load(std::memory_order_acquire); }
    bool collision() const override { return m_motion.collision; }
    void setCollision(bool on) override { m_motion.collision = on; }
    void setLockObject(bool locked) override;
    float moveSpeed() const override { return m_motion.moveSpeed; }
    float rotateSpeed() const override { return m_motion.rotateSpeed; }
    void setMoveSpeed(float speed) override { m_motion.moveSpeed = speed; }
    void setRotateSpeed(float speed) override { m_motion.rotateSpeed = speed; }
    bool isOnScreen() const override { return !visibleRegion().isEmpty(); }

    // The view takes no input while busy (a scene load, the track's play).
    void setBusy(bool on) { m_busy.store(on, std::memory_order_release); }

    // ---- The view's state, as its camera modes read it -------------------------------------
    const ViewInput& input() const { return m_input; }
    const CameraMotion& cameraMotion() const { return m_motion; }
    const SceneBounds& sceneBounds() const { return m_bounds; }
    const ViewPoints& viewpoints() const { return m_viewpoints; }
    // The animation state of the camera track (null until one is recorded or played).
    Ogre::AnimationState* trackState() const { return m_track.state; }

    // ---- Frames ------------------------------------------------------------------------
    // Renders one frame by hand (the body of the paint event).
    void renderFrame();
    // Draws the scene as it stands, without the frame's input, camera,
    // effects and deferred jobs (while a modal dialog holds the frames).
    void redrawScene();
    // Number of frames rendered since start-up.
    quint64 framesRendered() const { return m_frame.rendered; }
    // Whether the next frame may start: once as much time has passed since
    // the last frame ended as that frame took (at most a quarter second).
    // The frame timer asks it, so that however slow the frames, the rest of
    // the GUI thread (web pages run their message pump on it, input) gets
    // at least half of it.
    bool frameDue() const;
    // The clock, in milliseconds, the frames measure their step with instead
    // of OGRE's timer (a test that must show an exact time); it counts from
    // its reading now.
    void setFrameClock(std::function<unsigned int()> clock);
    // The end of a frame's input: the next frame's mouse move and wheel turn
    // count from here, and the wheel counts from now on.
    void takeFrameInput();
    // Every key and button counts as let go (the view lost the keyboard).
    void forgetHeldKeys() { m_input.keys.clear(); }

    // The session's scene loads borrow the view (SceneLoadView).
    bool isInFrame() const override { return m_frame.inFrame; }
    void beginSceneLoad() override;
    void enterLoadThread() override;
    void leaveLoadThread() override;
    void endSceneLoad() override;
    void sceneReplaced() override;
    // The house picture of the document's save (ScenePictureView).
    QImage drawHousePicture() override;

    // ---- Camera modes ----------------------------------------------------------
    // The camera step of a frame: strafing, wheel zoom, the active mode.
    void updateCamera(float seconds);
    // Size and centre of the box around the scene's entities.
    void fitSceneBounds();
    // Frames the object on node (unless one is centred already, or force).
    void focusOnNode(Ogre::SceneNode* node, bool force);
    // Shows or hides every light object of the scene.
    void toggleLights();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QPaintEngine* paintEngine() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The active camera mode (null before the modes exist).
    QtEventHandler* activeView() const;
    // The input state a derived view's own event handlers record into.
    ViewInput& recordInput() { return m_input; }

private:
    IZelEffectManager* effects() const;
    void refreshShadows();
    void setMultiSelectOff();
    // Runs the action of a row of the key table the view answers itself;
    // true when the key ends there.
    bool runViewKey(const KeyRow& row);
    void makeSeeThrough();
    void releaseLeftButton();
    void deleteSelection();

    // Puts the camera where the whole box around the scene's entities is in
    // view, above one of its corners and looking at its middle; false (the
    // camera left) when the scene shows nothing.
    bool frameScene();
    // The end of a load: the camera stands where the scene's file recorded
    // it, at the scene's first viewpoint when it has viewpoints, and looks at
    // the whole scene when the file recorded neither.
    void placeCameraAfterLoad();
    // Adds the camera's pose as the next key of the track being recorded.
    void addTrackKey();

    void handOverThumbnail();
    void renderFrameBody();
    // What a frame draws into; false while nothing can be drawn.
    struct DrawTargets {
        Ogre::Root* root = nullptr;
        Ogre::RenderWindow* window = nullptr;
        Ogre::Viewport* viewport = nullptr;
    };
    bool drawTargets(DrawTargets* targets);
    // The viewport cleared, the scene rendered and shown.
    static void drawAndSwap(const DrawTargets& targets);

    // The host made for a view without a window.
    std::unique_ptr<StandaloneViewHost> m_ownHost;
    std::atomic<bool> m_busy{false};
    ViewInput m_input;
    CameraMotion m_motion;
    SceneBounds m_bounds;
    CameraModes m_modes;
    ViewPoints m_viewpoints;
    CameraTrack m_track;
    FrameClock m_frame;
    // M hid the tool windows.
    bool m_toolWindowsHidden = false;
    // The render context was handed to the loading thread.
    bool m_contextLent = false;
};

} // namespace Zel

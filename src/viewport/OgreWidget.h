// The 3D view: a Qt widget that OGRE renders into directly. OgreWidget owns
// the OGRE side (start-up on the native window, resizing); the derived
// EventHandlingOgreWidget adds the input state and runs the frame.
#pragma once

#include "SceneLoadView.h"
#include "ScenePictureView.h"
#include "CommandKeys.h"

#include <OgreFrameListener.h>
#include <OgreVector.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Ogre {
class AnimationState;
class Animation;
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

    // Creates the ambient-occlusion effect for the engine's window and
    // camera (switched off).
    void createSSAO();

    // Why the last initOgre failed (empty after a success).
    const QString& startError() const { return m_startError; }

    bool isBusy() const { return m_busy.load(std::memory_order_acquire); }
    void setBusy(bool on) { m_busy.store(on, std::memory_order_release); }

    bool m_collision = false;
    std::atomic<bool> m_busy{false};
    bool m_orbiting = false;
    std::unique_ptr<PFXSSAO> m_ssao;

protected:
    QPaintEngine* paintEngine() const override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Size of the widget in device pixels (what OGRE's window must match).
    QSize pixelSize() const;
    // Gives OGRE's window, its viewports and the overlay the widget's size.
    void applyWindowSize();

    SceneSession& m_session;
    ViewHost* m_host = nullptr;
    // Null once the session is gone (a view may outlive it at shutdown).
    QPointer<SceneSession> m_liveSession;
    bool m_ogreStarted = false;
    QString m_startError;
};

class EventHandlingOgreWidget : public OgreWidget, public SceneLoadView, public ScenePictureView
{
    Q_OBJECT
public:
    // Web pages draw with GL contexts of their own on this thread: OGRE's is
    // made current again before OGRE reads or writes its buffers outside a
    // frame (the placement under a drag reads meshes, a save exports them,
    // a save as makes the house entities again).
    void claimRenderContext() override;
    // The camera's move and rotate speeds the view handlers read every frame.
    float moveSpeed() const { return m_moveSpeed; }
    float rotateSpeed() const { return m_rotateSpeed; }
    void setMoveSpeed(float speed) { m_moveSpeed = speed; }
    void setRotateSpeed(float speed) { m_rotateSpeed = speed; }
    // One undo (redo false) or redo of the editing controller: the light
    // list follows a light that came or went, and the host is told the step.
    void undoOrRedo(bool redo);
    // Runs a command of the key table as its key does in the view (the view
    // has the keyboard or not); false for a command the view does not run.
    bool runKeyCommand(KeyCommand command);
    // A view of the session's scene in the window that hosts it (null: the
    // view runs on its own with a StandaloneViewHost).
    explicit EventHandlingOgreWidget(SceneSession& session, ViewHost* host = nullptr, QWidget* parent = nullptr,
                                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~EventHandlingOgreWidget() override;

    void createViews() override;
    void resetInput() override;

    // Renders one frame by hand (the body of the paint event).
    void renderFrame();
    // Draws the scene as it stands, without the frame's input, camera,
    // effects and deferred jobs (while a modal dialog holds the frames).
    void redrawScene();

    // The session's scene loads borrow the view (SceneLoadView).
    bool isInFrame() const override { return m_inFrame; }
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
    // Puts the camera where the whole box around the scene's entities is in
    // view, above one of its corners and looking at its middle; false (the
    // camera left) when the scene shows nothing.
    bool frameScene();
    // Frames the object on node (unless one is centred already, or force).
    void focusOnNode(Ogre::SceneNode* node, bool force);
    // Shows or hides every light object of the scene.
    void toggleLights();
    // Deactivates the active mode and activates mode index (0 free, 1
    // front, 2 top, 3 left); the orthographic ones fit the scene bounds first
    // when they are unknown.
    void switchView(int index);
    QtEventHandler* activeView() const;

    // ---- Viewpoints and camera track -----------------------------------------------
    void recordViewPoint();
    // Moves the camera to the next recorded viewpoint; 0.
    int nextViewPoint();
    // The end of a load: the camera stands where the scene's file recorded
    // it, at the scene's first viewpoint when it has viewpoints, and looks at
    // the whole scene when the file recorded neither.
    void placeCameraAfterLoad();
    // Removes every recorded viewpoint.
    void deleteAllViewPoints();
    void startTrackRecording();
    // Adds the camera's pose as the next key of the track being recorded.
    void addTrackKey();
    // Indoor (true): plays the recorded track; outdoor: circles the scene.
    bool startCameraAnimation(bool indoor);
    bool stopCameraAnimation(bool indoor);
    // True while the recorded track plays on the viewport.
    bool isTrackPlaying() const;

    // ---- Input -----------------------------------------------------------------------
    // Locks or releases the selected object and shows the matching cursor.
    void setLockObject(bool locked);

    int m_viewpointCount = 0;
    Ogre::Vector3 m_sceneSize = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_sceneCentre = Ogre::Vector3::ZERO;
    float m_step = 0;
    Ogre::Vector3 m_pivot = Ogre::Vector3::ZERO;
    int m_currentView = 0;
    QtEventHandler* m_views[4] = {nullptr, nullptr, nullptr, nullptr};
    QHash<int, int> m_keys;
    // Z, Y or T while held down after a press with Control only: its command
    // runs on release even when Control was let go first.
    int m_controlKey = 0;
    // Keys held down that were pressed without Control, Alt or Meta: only
    // their release runs the command of the bare key.
    QSet<int> m_bareKeys;
    QPointF m_lastMouse;
    QPointF m_mouse;
    float m_moveSpeed = 1.0f;
    float m_rotateSpeed = 6.0f;
    Ogre::AnimationState* m_trackState = nullptr;
    Ogre::Animation* m_track = nullptr;
    int m_trackKeyCount = 0;
    bool m_recording = false;
    int m_viewpointCursor = 0;
    int m_lastWheel = 0;
    int m_wheel = 0;
    unsigned int m_lastTime = 0;
    unsigned int m_time = 0;
    // The clock, in milliseconds, a frame measures its step with: OGRE's
    // timer unless one is set here (a test that must show an exact time).
    std::function<unsigned int()> m_frameClock;
    bool m_firstFrame = true;
    float m_frameTime = 0;
    Ogre::FrameEvent m_frameEvent{0, 0};
    bool m_panelsHidden = false;

    // Number of frames rendered since start-up.
    quint64 framesRendered() const { return m_framesRendered; }
    // Whether the next frame may start: once as much time has passed since
    // the last frame ended as that frame took (at most a quarter second).
    // The frame timer asks it, so that however slow the frames, the rest of
    // the GUI thread (web pages run their message pump on it, input) gets
    // at least half of it.
    bool frameDue() const;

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

private:
    IZelEffectManager* effects() const;
    void refreshShadows();
    void setMultiSelectOff();
    // Key rows that run a command and end the key press; true when one did.
    bool runPressCommand(QKeyEvent* event);
    void runPressKey(QKeyEvent* event);
    void makeSeeThrough();
    void releaseLeftButton();
    void deleteSelection();

    // The recorded track plays on the viewport (set by a successful start,
    // cleared by the stop and by resetInput).
    bool m_trackPlaying = false;
    // The host made for a view without a window.
    std::unique_ptr<StandaloneViewHost> m_ownHost;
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
    quint64 m_framesRendered = 0;
    QElapsedTimer m_sinceFrameEnd;
    qint64 m_lastFrameCost = 0;
    // The render context was handed to the loading thread.
    bool m_contextLent = false;
    bool m_inFrame = false;
};

} // namespace Zel

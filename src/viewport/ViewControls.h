// What the window may ask of the 3D view, in one interface: which camera
// mode shows the scene, the framing of a scene that came, the viewpoints and
// the camera track, and the state of the view's input (busy, collision, the
// lock of the selection, the camera's speeds). The window's commands steer
// the view through these calls and nothing else; the view's state itself is
// its own. EventHandlingOgreWidget implements it.
#pragma once

namespace Zel {

class ViewControls
{
public:
    virtual ~ViewControls() = default;

    // ---- Camera mode -------------------------------------------------------------------
    // The mode that shows the scene: 0 free, 1 front, 2 top, 3 left.
    virtual int cameraMode() const = 0;
    // Leaves the active mode (which keeps its camera pose for the way back)
    // for mode `index`; the orthographic ones measure the scene first.
    virtual void switchView(int index) = 0;

    // ---- Framing -----------------------------------------------------------------------
    // Another scene came: the box around the scene is measured again when a
    // mode or the outdoor flight next needs it.
    virtual void forgetSceneBounds() = 0;

    // ---- Viewpoints --------------------------------------------------------------------
    // Adds the camera's pose as a viewpoint and says how many there are.
    virtual void recordViewPoint() = 0;
    // Moves the camera to the next recorded viewpoint; 0.
    virtual int nextViewPoint() = 0;
    // The next viewpoint shown is the first again.
    virtual void rewindViewPoints() = 0;
    // Removes every recorded viewpoint and says so.
    virtual void deleteAllViewPoints() = 0;
    virtual int viewpointCount() const = 0;

    // ---- Camera track and outdoor flight -------------------------------------------------
    // Starts a new track: Space adds the camera's pose as its next key.
    virtual void startTrackRecording() = 0;
    virtual bool isRecordingTrack() const = 0;
    // Indoor (true): plays the recorded track; outdoor: circles the scene.
    // True when something started (outdoor always).
    virtual bool startCameraAnimation(bool indoor) = 0;
    // True when an indoor play was stopped; outdoor: the flight ends, false.
    virtual bool stopCameraAnimation(bool indoor) = 0;
    virtual bool isTrackPlaying() const = 0;
    virtual bool isOrbiting() const = 0;

    // ---- Input state -------------------------------------------------------------------
    // A scene load or the track's play holds the view: it takes no input.
    virtual bool isBusy() const = 0;
    // Walking stops at the scene's walls.
    virtual bool collision() const = 0;
    virtual void setCollision(bool on) = 0;
    // Locks or releases the selected object and shows the matching cursor.
    virtual void setLockObject(bool locked) = 0;
    // The camera's move and rotate speeds, read every frame.
    virtual float moveSpeed() const = 0;
    virtual float rotateSpeed() const = 0;
    virtual void setMoveSpeed(float speed) = 0;
    virtual void setRotateSpeed(float speed) = 0;

    // ---- On screen ---------------------------------------------------------------------
    // Some of the view shows on screen: its frames come (the plan editor
    // takes its place while it is up).
    virtual bool isOnScreen() const = 0;
};

} // namespace Zel

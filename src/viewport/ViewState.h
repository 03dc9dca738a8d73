// The 3D view's state, in small parts: what its input holds between
// frames, how its camera moves, the box around the scene that the camera
// modes frame, the recorded viewpoints, the camera track and the frame's
// clock. The view owns one of each; its camera modes and its tests read
// them through the view's const accessors.
#pragma once

#include "QtEventHandler.h"

#include <OgreFrameListener.h>
#include <OgreVector.h>

#include <QElapsedTimer>
#include <QHash>
#include <QPointF>
#include <QSet>

#include <array>
#include <functional>
#include <memory>

namespace Ogre {
class Animation;
class AnimationState;
}

namespace Zel {

// The keys, mouse buttons, mouse and wheel as the frames read them.
struct ViewInput {
    // Keys and mouse buttons by their Qt code: 1 held down, 0 let go.
    QHash<int, int> keys;
    // Z, Y or T while held down after a press with Control only: its command
    // runs on release even when Control was let go first.
    int controlKey = 0;
    // Keys held down that were pressed without Control, Alt or Meta: only
    // their release runs the view's action of the bare key.
    QSet<int> bareKeys;
    // The mouse where the last frame saw it, and where it is now.
    QPointF lastMouse;
    QPointF mouse;
    // The wheel's running total at the last frame, and now.
    int lastWheel = 0;
    int wheel = 0;

    bool held(int key) const { return keys.value(key, 0) == 1; }
};

// How the camera moves and what it moves around.
struct CameraMotion {
    float moveSpeed = 1.0f;
    float rotateSpeed = 6.0f;
    // The centre of the object framed last (Z), which the free camera tumbles around.
    Ogre::Vector3 pivot = Ogre::Vector3::ZERO;
    // Walking stops at the scene's walls.
    bool collision = false;
    // The outdoor flight circles the scene.
    bool orbiting = false;
};

// The box around what the scene shows: measured when an orthographic mode
// or the outdoor flight needs it, zero while unknown.
struct SceneBounds {
    Ogre::Vector3 size = Ogre::Vector3::ZERO;
    Ogre::Vector3 centre = Ogre::Vector3::ZERO;

    bool known() const { return size != Ogre::Vector3::ZERO; }
};

// The four camera modes (0 free, 1 front, 2 top, 3 left) and the active one.
struct CameraModes {
    std::array<std::unique_ptr<QtEventHandler>, 4> modes;
    int current = 0;
};

// The viewpoints recorded with Return, and the one N shows next.
struct ViewPoints {
    int count = 0;
    int cursor = 0;
};

// The camera track recorded with B and Space and played with F1.
struct CameraTrack {
    Ogre::AnimationState* state = nullptr;
    Ogre::Animation* animation = nullptr;
    int keyCount = 0;
    // Space adds the camera's pose as the next key.
    bool recording = false;
    // The track plays on the viewport (set by a successful start, cleared
    // by the stop and by the view's input reset).
    bool playing = false;
};

// The frame's clock and what a frame measures of itself.
struct FrameClock {
    // Milliseconds at the last frame and at this one.
    unsigned int lastTime = 0;
    unsigned int time = 0;
    // The clock the frame reads: OGRE's timer unless one is set (a test
    // that must show an exact time).
    std::function<unsigned int()> clock;
    // No frame has taken the input yet: the wheel does not count.
    bool first = true;
    // Seconds since the last frame.
    float seconds = 0;
    Ogre::FrameEvent event{0, 0};
    quint64 rendered = 0;
    QElapsedTimer sinceEnd;
    qint64 lastCost = 0;
    // A frame runs (a dialog opened inside one runs the event loop).
    bool inFrame = false;
};

} // namespace Zel

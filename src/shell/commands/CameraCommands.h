// Camera and view commands of the main window: camera modes, viewpoints, the
// camera track and its play actions, world or local gizmo axes, camera
// collision, shadow updating and the measurement labels.
#pragma once

#include <QObject>

class QAction;

namespace ZelCore {
class OperateObject;
class Selection;
}

namespace Zel {

class CommandWindow;
class SceneSession;

class CameraCommands : public QObject
{
    Q_OBJECT
public:
    CameraCommands(SceneSession& session, CommandWindow& window, QObject* parent = nullptr);

    // A camera-track play was started from the play actions and not yet
    // stopped (one flag for indoor and outdoor play).
    bool animationPlaying() const { return m_animationPlaying; }

    // The free camera (when another mode is on), then the next viewpoint.
    void showNextViewPoint();

public slots:
    void viewModeIndexChanged(int index);
    void recView();
    void delAllView();
    void recordPlay();
    void playAnimation(int kind);
    void pauseAnimation();
    void stopAnimation(bool indoor);
    void stopAnimation();
    // The play action's command: its play (the indoor track, or the outdoor
    // flight) started, or stopped when one runs.
    void animationControl(QAction* play);
    void toggleIndoorPlay();
    void toggleOutdoorPlay();
    void transWorld();
    void enableCollision();
    void setShadow();
    void showSize();
    void showDistance();

private:
    bool viewIdle() const;
    // A scene load is requested or running (or the 3D view is missing). The
    // play commands use this alone: the busy mark also covers a playing
    // camera track, which they must be able to stop.
    bool loadUnderWay() const;
    void uncheckPlayActions();
    // A measurement label switch follows its action's check mark (put back
    // while the 3D view is busy).
    void showMeasurement(const char* actionName, void (ZelCore::Selection::*show)(bool));

    SceneSession& m_session;
    CommandWindow& m_window;
    bool m_animationPlaying = false;
};

} // namespace Zel

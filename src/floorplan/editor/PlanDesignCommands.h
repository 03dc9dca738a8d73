// The house-design commands of the main window: show the plan for drawing
// (and leave it for the 3D view again), put a house-plan picture under it,
// and build the 3D house from it, always into a fresh scene the window opens
// for it. The window supplies what they change through a small host record.
#pragma once

#include "EditorModes.h"

#include <QObject>
#include <QString>

#include <functional>

namespace Zel {

class DiagramScene;

class PlanDesignCommands : public QObject
{
    Q_OBJECT
public:
    struct Host
    {
        std::function<void(bool)> showPlan;          // plan view and toolbox shown or hidden
        std::function<bool()> planShown;             // the plan is on screen
        std::function<void(bool)> hideToolWindows;   // floating tool buttons hidden or shown
        std::function<void(bool)> enableGenerate;    // the generate command's action
        std::function<void(SceneSource)> setSceneSource; // ManualDesign: built from the plan
        std::function<QString()> choosePlanPicture;  // empty when cancelled
        std::function<bool()> busy;                  // a scene load is running
        // The open scene given up for the house about to be generated: the
        // save question for a changed scene, then a fresh, empty scene.
        // False when the open scene stays (the user cancelled, or it is
        // being named for its save first).
        std::function<bool()> freshScene;
        // A house was built into the fresh scene (at least one room).
        std::function<void()> houseGenerated;
        // A message for the user (one OK button).
        std::function<void(const QString&)> tellUser;
    };

    PlanDesignCommands(DiagramScene* scene, Host host, QObject* parent = nullptr);

public slots:
    // Shows the plan; over the plan, it goes back to the 3D view (the
    // drawing kept for the next time).
    void manualCreate();
    void importUnitMap();
    void generateH();
    // The plan leaves the screen for the 3D view; nothing is built.
    void leavePlan();
    // Another scene took the open one's place (opened, imported, closed):
    // its 3D view is shown, and the plan of the scene before is gone.
    void sceneReplaced();

private:
    void call(const std::function<void(bool)>& f, bool on) const
    {
        if (f)
            f(on);
    }

    DiagramScene* m_scene = nullptr;
    Host m_host;
};

} // namespace Zel

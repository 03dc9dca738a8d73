// Editing commands of the main window: the edit tools, the property panel's
// pages, undo and redo, the panel toggles, the shopping list, the house dock,
// the material copy mode and the colour sliders.
//
// Every command that reaches the engine, the editing controller or the
// scene does nothing while the 3D view is busy (a scene load or a camera
// track play runs): the controller and the scene may be being replaced.
#pragma once

#include "EditorModes.h"
#include "ShellLayout.h"

#include <QObject>

class QDockWidget;
class QSlider;
struct Operate;

namespace ZelCore {
class OperateObject;
}

namespace Zel {

class CommandWindow;
class SceneSession;

class EditCommands : public QObject
{
    Q_OBJECT
public:
    struct State {
        // The page the property panel was last given.
        PropertyPage propertyPage = PropertyPage::None;
        // The colour sliders pass their values to the colour panel only
        // while this is set.
        bool colourSlidersArmed = false;
        // The material copy mode of the 3D view's clicks.
        PaintMode paintMode = PaintMode::None;
        // The house dock that displayHouse shows; none exists yet.
        QDockWidget* houseDock = nullptr;
    };

    EditCommands(SceneSession& session, CommandWindow& window, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    void setPaintMode(PaintMode mode) { m_state.paintMode = mode; }
    void setColourSlidersArmed(bool on) { m_state.colourSlidersArmed = on; }
    // The page the property panel is given (its content is told too).
    void setPropertyPage(PropertyPage page);
    // The three colour sliders (hue, saturation, brightness) the commands
    // move; their value changes come back through the slots below.
    void attachColourSliders(QSlider* hue, QSlider* saturation, QSlider* brightness);

    // What the undo and redo buttons would take back or apply again:
    // "撤销：移动 chair_2", or that there is nothing to undo or redo. Camera
    // and view settings leave no undo record, so the step named is the scene
    // edit an undo really reverts.
    QString undoToolTip() const;
    QString redoToolTip() const;
    // Shows the panel when hidden, hides it when shown.
    void toggleWebViewer();
    void toggleRecentSkins();
    void toggleHouseUnitView();
    // Puts the colour sliders at the colour's values (0 to 1 each) without
    // passing them on, recolours the selection and arms the sliders.
    void setColourSliders(float hue, float saturation, float brightness);
    // The next click in the 3D view picks a material to copy; the end of
    // the copy mode.
    void startMaterialCopy();
    void endMaterialCopy();

public slots:
    void setToolSelect();
    void setToolMove();
    void setToolRotate();
    void setToolSelMaterial();
    void setToolPanel();
    void closeProerDialog();
    // Page None and the select tool (the property panel was closed).
    void resetPropertyPanel();
    void setCameraProperties();
    void setScenemanger();
    void setLightProperties();
    void setProperties();
    void setResources();
    void addLight();
    void openNetProducts();
    // One step back or forth on the scene's undo list (the menu, the keys
    // and the tool buttons): the light list follows a light that came or
    // went, the object page and the light page show the scene as it is now,
    // and the status bar names the step (or says there was none).
    void undoOperate();
    void redoOperate();
    void showPriceList();
    void displayHouse();
    void HueValueChanged(int value);
    void SaturationValueChanged(int value);
    void BrightnessValueChanged(int value);

private:
    void takeUndoStep(bool redo);
    // An undo or redo has been taken: what the pages and the status bar say.
    void undoStepTaken(bool redo, const Operate* step);
    // The busy guard of a command: false while the 3D view is missing or busy.
    bool viewIdle() const;
    ZelCore::OperateObject* controller() const;
    void setTool(unsigned tool);
    // A toggle tool chosen again: the select tool, property panel closed.
    bool closeIfToolChosen(unsigned tool);
    // The move or rotate tool; with a selection, its gizmo axes engaged.
    void setGizmoTool(unsigned tool, int axes);
    void setPropertiesTitle(const char* title);
    void showPropertyPanel(const char* title);
    void hidePropertyPanel();
    void togglePanel(ShellPanel which);
    // What an armed colour slider passes to the colour panel.
    void passSliderColour(float hue, float saturation, float brightness);

    SceneSession& m_session;
    CommandWindow& m_window;
    State m_state;
    QSlider* m_sliders[3] = {nullptr, nullptr, nullptr};
};

} // namespace Zel

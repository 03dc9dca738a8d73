// Every key the program answers, in one table: the keys of the window's
// commands (the 3D view asks its window for them when it has the keyboard,
// and the main window gives the same keys to its menu commands wherever else the
// keyboard is), the 3D view's own keys (the stand-alone viewer's walk keys
// and N are the view's rows), the keys the light list's and the scene
// tree's lists keep from their trees, and the keys of the plan editor, the
// recent skins, the product panel and the property browser's tree. Each of
// them looks its keys up here. Keys a web page's browser answers are Qt
// WebEngine's own, not the program's.
#pragma once

#include <Qt>
#include <QKeySequence>

#include <vector>

namespace Zel {

enum class KeyCommand {
    OpenScene,
    CloseScene,
    Resources,
    SaveSkin,
    SaveScene,
    SaveAsScene,
    Quit,
    ProductProperties,
    SaveAsModel,
    SaveSingleEffect,
    Collision,
    DeleteViewPoints,
    ToolSelect,
    ToolMove,
    ToolRotate,
    MaterialProperties,
    GlobalSettings,
    ToolPanel,
    LightManager,
    CameraProperties,
    Undo,
    Redo,
    Screenshot,
    AxisSpace,
    IndoorPlay,
    RecordViewPoint,
    RecordTrack,
    // Commands without a row of the window's own that the view's own keys
    // ask of its host: the tool windows hidden or shown again (M), the tool
    // panel shown or hidden (X), the web viewer shown or hidden (F3), super
    // full screen left (Escape).
    HideToolWindows,
    ShowToolWindows,
    ToggleToolPanel,
    ToggleWebViewer,
    ToggleSuperFullScreen,
};

// Where a key of the table acts.
enum class KeyScope {
    // A command of the window, held with exactly the row's modifiers (the
    // keypad's flag aside): the 3D view asks its host for it while it has
    // the keyboard when the row says so (and claims the key before any window
    // shortcut), and the window's shortcut gives a row of a menu command
    // held with Control or Alt, or a function key, to the rest of the window.
    Window,
    // The 3D view alone, while it has the keyboard. Going down, the key acts
    // with any modifiers for which no command row has it. Let go, it acts
    // when it was pressed and let go without Control, Alt or Meta (a
    // modifier key itself always counts). A row with Shift acts only while
    // Shift is held down in the view, and a row of the same key after it
    // only while it is not.
    View,
    // The light list's and the scene tree's lists, with any modifiers: the
    // key does not reach the tree, and acts as it is let go.
    Lists,
    // The rows below act with any modifiers, at the row's moment, while the
    // widget named has the keyboard.
    // The plan editor's drawing.
    PlanEditor,
    // The recent skins' list.
    RecentSkins,
    // The product panel.
    ProductPanel,
    // The property browser's tree, while no value is being edited and the
    // current property may be edited.
    PropertyTree,
};

// When a row acts.
enum class KeyMoment {
    // As the key goes down.
    Press,
    // As the key is let go, even while the view is busy (a track plays).
    Release,
    // As the key is let go after a press with Control only, or let go with
    // Control only.
    ControlRelease,
    // As the key is let go after a press without Control, Alt or Meta.
    BareRelease,
    // While the key is held down: the camera modes read it every frame (and
    // the mouse's clicks and drags while it is held).
    Held,
};

// What a row of the 3D view or of the lists does.
enum class KeyAction {
    // The row's command of the window (every row of the window's scope).
    Command,
    // ---- The 3D view, going down ----------------------------------------------------
    RecordViewPoint,         // the camera's pose recorded; the key ends there
    MultiSelect,             // several objects may be selected while it is held
    ClearSelection,          // nothing selected and nothing locked
    ToggleGrid,              // the ground grid shown or hidden
    ToggleAmbientOcclusion,  // the ambient occlusion switched on or off
    ToggleLightMarkers,      // the lights' markers shown or hidden
    ToggleToolWindows,       // the tool windows hidden, or shown again
    NextPolygonMode,         // solid, wire frame, points
    FrameSelection,          // the active camera mode frames the selected object
    // ---- The 3D view, let go ----------------------------------------------------------
    SeeThrough,              // the selected surface made see-through
    TrackKeyOrLock,          // the next key of a track being recorded, else the selection locked or released
    NextViewPoint,           // the camera goes to the next recorded viewpoint
    FreeView,                // the camera modes
    FrontView,
    TopView,
    LeftView,
    MeasureScene,            // the box around the scene measured when it is unknown
    DeleteSelection,         // the selected objects deleted
    LeaveSuperFullScreen,    // super full screen left
    EndMultiSelect,          // one object selected again, the shadows drawn anew
    // ---- The 3D view, held down --------------------------------------------------------
    WalkForward,             // the free camera walks; the orthographic ones move up and down (W, S)
    WalkBack,
    WalkLeft,
    WalkRight,
    Tumble,                  // with the middle button dragged: the free camera tumbles
    CloneOwnMaterials,       // a drag of the move or rotate tool clones, each clone with copies of the materials
    CloneSharedMaterials,    // ... each clone sharing the source's materials
    // ---- The lists -------------------------------------------------------------------------
    ListKeeps,               // nothing (the tree's search by first letter does not take it)
    ListDeletes,             // the selected rows deleted
    // ---- The plan editor ---------------------------------------------------------------
    PlanKeepsViewPlace,      // the plan view's place and size remembered in the settings
    PlanDeletes,             // the selected items deleted
    // ---- The recent skins ----------------------------------------------------------------
    SkinDeletes,             // the current skin forgotten and taken from the list
    // ---- The product panel -----------------------------------------------------------------
    ProductPanelShowHide,    // the panel hidden, or shown
    // ---- The property browser's tree -------------------------------------------------------
    PropertySwitches,        // a yes/no property switched
    PropertyEdits,           // the editor of any other property opened
};

struct KeyRow {
    KeyScope scope;
    int key;
    Qt::KeyboardModifiers modifiers;   // window rows: the exact set held with the key; view rows: Shift or none
    KeyMoment moment;
    KeyAction does;
    KeyCommand command;                // window rows, and view rows that run a command of the window
    const char* action;                // window rows: the menu action of the command, or nullptr
    bool viewRuns;                     // window rows: the 3D view asks its host for it while it has the keyboard
};

// Every row of the table.
const std::vector<KeyRow>& keyTable();

// The rows of the window's commands.
const std::vector<KeyRow>& commandKeys();

// The command row of a key pressed with exactly these modifiers (the keypad's
// flag aside), or nullptr.
const KeyRow* commandKeyFor(int key, Qt::KeyboardModifiers modifiers);

// The command row that runs as the key is let go after a press with
// Control only, or nullptr.
const KeyRow* controlReleaseKeyFor(int key);

// The row the 3D view runs for a key at this moment (Press or BareRelease),
// pressed with these modifiers, Shift held down in the view or not: a view
// row, or the command row that runs as a bare key is let go; nullptr when
// none. See KeyScope::View.
const KeyRow* viewKeyFor(int key, Qt::KeyboardModifiers modifiers, KeyMoment moment, bool shiftHeld);

// The row of a key the lists keep from their trees, or nullptr.
const KeyRow* listKeyFor(int key);

// The row of a key in a scope whose rows act with any modifiers (the lists,
// the plan editor, the recent skins, the product panel, the property
// browser's tree) at this moment, or nullptr.
const KeyRow* keyFor(KeyScope scope, int key, KeyMoment moment);

// The key of the first row that does this.
int keyOf(KeyAction action);

QKeySequence keySequenceOf(const KeyRow& row);

// The key of a command as its menu entry names it after the entry's text
// ("Ctrl+O", "Ctrl+Enter", "F5"); empty when no row of the window's
// commands gives the command a key.
QString menuKeyText(KeyCommand command);

// The key a held key counts as for walking: the arrow keys walk and turn as
// W, S, A and D do; every other key counts as itself.
int walkKeyFor(int key);

} // namespace Zel

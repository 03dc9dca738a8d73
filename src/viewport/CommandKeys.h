// The keys of the program's commands, in one table: the 3D view runs them
// when it has the keyboard, and the main window gives the same keys to its
// menu commands wherever else the keyboard is.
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
    // Commands without a row in the table that the view asks of its host:
    // the manual design's own save (Control+S on a manual design), the tool
    // windows hidden or shown again (M), the tool panel shown or hidden (X),
    // the web viewer shown or hidden (F3), super full screen left (Escape).
    SaveCustomScene,
    HideToolWindows,
    ShowToolWindows,
    ToggleToolPanel,
    ToggleWebViewer,
    ToggleSuperFullScreen,
};

// When the view runs a command: as the key goes down, or as it is let go.
enum class KeyMoment { Press, Release };

struct CommandKey {
    KeyCommand command;
    int key;
    Qt::KeyboardModifiers modifiers;   // the exact set held with the key
    KeyMoment moment;
    const char* action;                // the menu action of the command, or nullptr
    bool viewRuns;                     // the 3D view runs it itself when it has the keyboard
};

const std::vector<CommandKey>& commandKeys();

// The row of a key pressed with exactly these modifiers (the keypad's flag
// aside), or nullptr.
const CommandKey* commandKeyFor(int key, Qt::KeyboardModifiers modifiers);

QKeySequence keySequenceOf(const CommandKey& row);

// The key a held key counts as for walking: the arrow keys walk and turn as
// W, S, A and D do; every other key counts as itself.
int walkKeyFor(int key);

} // namespace Zel

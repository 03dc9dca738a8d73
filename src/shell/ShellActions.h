// The main window's commands as data, one row a command: its menu action
// (name, text, state, picture), the id a key and the 3D view ask for it by
// (the key itself is the key table's, CommandKeys.h, and the menu's entry
// shows it after its text), and the call that runs it on the object it
// belongs to, made by type. The menu bar's menus with their entries in
// order are a table too. WindowMenus makes the window's actions and menus
// from these tables; WindowCommands runs a row.
#pragma once

#include "CommandKeys.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace Zel {

class CameraCommands;
class EditCommands;
class ExportCommands;
class PlanDesignCommands;
class ProgramCommands;
class QuitCommand;
class SceneFileCommands;
class SceneSaveCommands;
class SceneSession;
class ScreenshotCommands;
class WindowScreenModes;
class WindowToolButtons;

enum class ShellMenu {
    None = -1,
    File,
    Edit,
    Material,
    Animation,
    Camera,
    Light,
    Log,
    Settings,
    HouseDesign,
    Help,
};

// What the window's commands run on; null where there is none (not made
// yet, or gone with the window's teardown).
struct CommandTargets {
    SceneSession* session = nullptr;
    SceneFileCommands* files = nullptr;
    SceneSaveCommands* saves = nullptr;
    EditCommands* edit = nullptr;
    CameraCommands* camera = nullptr;
    ScreenshotCommands* screenshots = nullptr;
    ExportCommands* exporter = nullptr;
    PlanDesignCommands* plan = nullptr;
    ProgramCommands* program = nullptr;
    WindowScreenModes* screenModes = nullptr;
    WindowToolButtons* toolButtons = nullptr;
    QuitCommand* quit = nullptr;
};

// Runs a command on its object (nothing when that object is not there).
using CommandRun = void (*)(const CommandTargets& targets);

struct ShellCommandRow {
    // The menu action, e.g. "openSceneAction"; null: the command has no
    // menu entry (only a key or the 3D view asks for it).
    const char* member = nullptr;
    // The entry's text as shown; the command's key (menuKeyText) follows it.
    const char* text = nullptr;
    // The id a key or the 3D view asks for the command by; none for a
    // command of the menus alone.
    std::optional<KeyCommand> command;
    CommandRun run = nullptr;
    bool checkable = false;
    bool checked = false;
    const char* statusTip = nullptr;
    // Resource path of the action's picture.
    const char* icon = nullptr;
    // The action is made while the menus are built.
    bool fromMenus = false;
    // Run by a key: it ends a multiple selection held in the 3D view (the
    // file and property commands); it runs once the key's handler has
    // returned (it tears the 3D view down).
    bool endsMultiSelect = false;
    bool afterKeyHandler = false;
};

// Every command, the 46 with a menu action in their creation order.
const std::vector<ShellCommandRow>& shellCommandRows();
// The row of the command a key or the 3D view asks for, or nullptr.
const ShellCommandRow* shellCommandOf(KeyCommand command);
// The menu action's text with the command's key after it.
QString menuEntryText(const ShellCommandRow& row);

struct ShellMenuRow {
    ShellMenu menu;
    const char* member; // e.g. "fileMenu"
    const char* title;
    const char* const* entries; // action names in order, null-terminated
};

// The ten menus in menu-bar order.
const ShellMenuRow* shellMenuRows(std::size_t* count);

// The log actions also offered in the log window's context menu, in order.
extern const char* const kLogListActions[6];

} // namespace Zel

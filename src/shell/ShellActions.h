// The main window's commands as data: every menu action with its text,
// state, icon and slot, and the menu bar's menus with their entries in
// order. createActions and createMenus build the window's actions and menus
// from these tables.
#pragma once

#include <cstddef>

namespace Zel {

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

struct ShellActionRow {
    const char* member;    // the action's name, e.g. "openSceneAction"
    const char* text;      // its text, as shown
    const char* slot;      // normalised slot signature on the main window;
                           // null: connected elsewhere (play actions, Clear)
    bool checkable;
    bool checked;
    const char* statusTip; // null when none
    const char* icon;      // resource path, null when none
    bool fromMenus;        // created while the menus are built
};

// The 46 actions in creation order.
const ShellActionRow* shellActionRows(std::size_t* count);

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

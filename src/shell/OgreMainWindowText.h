// Texts of the main window shared by its source files and its menus.
#pragma once

namespace Zel {

// The window title, also the title of the question boxes.
inline constexpr const char* kWindowTitle = "Quorvane(Beta1.0)";
// The context the window's own texts (menus, actions) are translated in.
inline constexpr const char* kWindowTranslationContext = "Zel::OgreMainWindow";

} // namespace Zel

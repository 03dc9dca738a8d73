// Texts of the main window shared by its source files.
#pragma once

namespace Zel {

// The window title, also the title of the question boxes.
inline constexpr const char* kWindowTitle = "Quorvane(Beta1.0)";

} // namespace Zel

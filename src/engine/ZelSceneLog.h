// Log lines of the scene files, packages and skins. They go to OGRE's log
// when one exists: "NORMAL:" lines at the normal level, "ERROR:" lines at the
// critical level.
#pragma once

#include <string>

namespace ZelCore {
namespace SceneLog {

void normal(const std::string& text);
void critical(const std::string& text);

// "NORMAL:", a row of 72 "*", the title after 12 blanks and padded with
// `trailingBlanks` blanks, and a second row of 72 "*".
std::string banner(const std::string& title, int trailingBlanks);

} // namespace SceneLog
} // namespace ZelCore

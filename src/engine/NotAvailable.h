// Operations that wait for a later part of the program say so in the log with
// one recognisable line, "not available yet: <what>", and change nothing.
#pragma once

#include <string>

namespace ZelCore {

// Logs "not available yet: <what>" (OGRE's log when one exists, else the
// standard error stream).
void notAvailableYet(const std::string& what);
// The same, once per process for each text: for calls made every frame.
void notAvailableYetOnce(const std::string& what);

} // namespace ZelCore

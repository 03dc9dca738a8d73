// The program's lines in OGRE's log. Before OGRE starts and after it ends
// there is no log and a line is dropped.
#pragma once

#include <OgreLog.h>

#include <string>

namespace ZelCore {

// One line at the given level.
void logLine(const std::string& text, Ogre::LogMessageLevel level = Ogre::LML_NORMAL);
// "ERROR:" and the text, at the critical level.
void logError(const std::string& text);

} // namespace ZelCore

/*
 * Every line passes through logLine, which looks the log up afresh each time and keeps no pointer
 * to it.
 */
#include "EngineLog.h"

#include <OgreLogManager.h>

namespace ZelCore {

void logLine(const std::string& text, Ogre::LogMessageLevel level)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(text, level);
}

void logError(const std::string& text)
{
    logLine("ERROR:" + text, Ogre::LML_CRITICAL);
}

} // namespace ZelCore

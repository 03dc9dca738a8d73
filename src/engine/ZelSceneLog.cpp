/*
 * Passes scene messages to logLine at a fixed level and builds the starred title blocks for them.
 */
#include "ZelSceneLog.h"

#include "EngineLog.h"

namespace ZelCore {
namespace SceneLog {

void normal(const std::string& text)
{
    logLine(text, Ogre::LML_NORMAL);
}

void critical(const std::string& text)
{
    logLine(text, Ogre::LML_CRITICAL);
}

std::string banner(const std::string& title, int trailingBlanks)
{
    const std::string stars(72, '*');
    // Zero or less adds no blanks; a negative count would convert to a huge length.
    return "NORMAL:\n" + stars + "\n" + std::string(12, ' ') + title
         + std::string(trailingBlanks > 0 ? trailingBlanks : 0, ' ') + "\n" + stars + "\n";
}

} // namespace SceneLog
} // namespace ZelCore

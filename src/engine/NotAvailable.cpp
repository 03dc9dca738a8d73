/*
 * Writes the notice through one function; the once-only form filters out repeated texts before
 * calling it.
 */
#include "NotAvailable.h"

#include <OgreLogManager.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace ZelCore {

void notAvailableYet(const std::string& what)
{
    const std::string line = "not available yet: " + what;
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(line, Ogre::LML_NORMAL);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void notAvailableYetOnce(const std::string& what)
{
    static std::mutex lock;
    static std::set<std::string> told;
    {
        // The lock covers only the set: insert() tells whether the text is new, and logging runs
        // after release.
        std::lock_guard<std::mutex> guard(lock);
        if (!told.insert(what).second)
            return;
    }
    notAvailableYet(what);
}

} // namespace ZelCore

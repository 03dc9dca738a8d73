// Every line OGRE's default log writes while the capture lives.
#pragma once

#include <OgreLog.h>
#include <OgreLogManager.h>

#include <string>
#include <vector>

namespace zeltest {

class OgreLogCapture : public Ogre::LogListener
{
public:
    // The log manager and its default log must already exist; lines logged before this point are
    // missed.
    OgreLogCapture() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
    ~OgreLogCapture() override
    {
        // The log manager may be deleted while a capture lives, as OgreTestRoot::stop() does; the
        // pointer is then null and there is nothing to unregister from.
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->getDefaultLog()->removeListener(this);
    }
    OgreLogCapture(const OgreLogCapture&) = delete;
    OgreLogCapture& operator=(const OgreLogCapture&) = delete;

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
    {
        // The skip flag stays untouched, so capturing a line does not keep it out of the log.
        lines.push_back(message);
    }
    // The lines that hold part.
    std::vector<std::string> linesWith(const std::string& part) const
    {
        std::vector<std::string> found;
        // The match is case-sensitive, and an empty part matches every line.
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
    bool contains(const std::string& part) const { return !linesWith(part).empty(); }

    std::vector<std::string> lines;
};

} // namespace zeltest

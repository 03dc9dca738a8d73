// The engine's call-back interface to the GUI. The engine knows nothing of
// Qt; the shell implements this and hands it to the engine's constructor.
#pragma once

#include <OgreConfigOptionMap.h>

#include <string>

namespace ZelCore {

class Poterlistener
{
public:
    virtual void setRenderOptions(Ogre::ConfigOptionMap options) = 0;
    virtual std::string getFSAA() = 0;
    virtual std::string getVsync() = 0;
    virtual std::string getVsyncInterval() = 0;
    virtual ~Poterlistener() {}
};

} // namespace ZelCore

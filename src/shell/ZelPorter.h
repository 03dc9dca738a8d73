// The shell's side of the engine's call-back interface: the main window's
// display settings, reached through the window the porter is made for.
#pragma once

#include "Poterlistener.h"

namespace Zel {

class OgreMainWindow;

class ZelPorter : public ZelCore::Poterlistener
{
public:
    explicit ZelPorter(OgreMainWindow& window) : m_window(window) {}
    void setRenderOptions(Ogre::ConfigOptionMap options) override;
    std::string getFSAA() override;
    std::string getVsync() override;
    std::string getVsyncInterval() override;

private:
    // A stored text setting of "settings.cfg" (empty when absent).
    std::string storedSetting(const char* key) const;

    OgreMainWindow& m_window;
};

} // namespace Zel

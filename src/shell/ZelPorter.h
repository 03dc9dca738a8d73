// The shell's side of the engine's call-back interface: the main window's
// display settings.
#pragma once

#include "Poterlistener.h"

namespace Zel {

class GraphicsSettingsWidget;

class ZelPorter : public ZelCore::Poterlistener
{
public:
    explicit ZelPorter(GraphicsSettingsWidget* settings) : m_settings(settings) {}
    void setRenderOptions(Ogre::ConfigOptionMap options) override;
    std::string getFSAA() override;
    std::string getVsync() override;
    std::string getVsyncInterval() override;

private:
    // A stored text setting of "settings.cfg" (empty when absent).
    std::string storedSetting(const char* key) const;

    GraphicsSettingsWidget* m_settings;
};

} // namespace Zel

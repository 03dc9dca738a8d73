#include "ZelPorter.h"

#include "GraphicsSettingsWidget.h"
#include "OgreMainWindow.h"

namespace Zel {

void ZelPorter::setRenderOptions(Ogre::ConfigOptionMap options)
{
    if (GraphicsSettingsWidget* settings = m_window.graphicsSettings())
        settings->setRenderOptions(options);
}

std::string ZelPorter::storedSetting(const char* key) const
{
    GraphicsSettingsWidget* settings = m_window.graphicsSettings();
    return settings ? settings->value(QString::fromLatin1(key)).toStdString() : std::string();
}

std::string ZelPorter::getFSAA()
{
    return storedSetting("Graphics/FSAA");
}

std::string ZelPorter::getVsync()
{
    return storedSetting("Graphics/Vsync");
}

std::string ZelPorter::getVsyncInterval()
{
    return storedSetting("Graphics/VsyncInterval");
}

} // namespace Zel

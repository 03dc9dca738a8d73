/*
 * Passes render options from the engine to the graphics settings widget and reads stored FSAA and
 * vsync values back from it as text; without a widget the setter does nothing and the getters
 * return empty strings.
 */
#include "ZelPorter.h"

#include "GraphicsSettingsWidget.h"

namespace Zel {

void ZelPorter::setRenderOptions(Ogre::ConfigOptionMap options)
{
    if (m_settings)
        m_settings->setRenderOptions(options);
}

std::string ZelPorter::storedSetting(const char* key) const
{
    return m_settings ? m_settings->value(QString::fromLatin1(key)).toStdString() : std::string();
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

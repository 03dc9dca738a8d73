#include "ZelPorter.h"

#include "DiagramScene.h"
#include "GraphicsSettingsWidget.h"
#include "OgreMainWindow.h"
#include "ZelLogView.h"

#include <cstdio>

namespace Zel {

void ZelPorter::showToolWindows(std::string)
{
    m_window.hideToolWindows(true);
}

void ZelPorter::noOperation()
{
}

void ZelPorter::attachLog()
{
    if (ZelLogView* log = m_window.logView())
        log->attachToOgreLog();
}

void ZelPorter::deleteFile(std::string path)
{
    std::remove(path.c_str());
}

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

void ZelPorter::deletePlan()
{
    if (DiagramScene* plan = m_window.planScene())
        plan->deleteAllItems();
}

} // namespace Zel

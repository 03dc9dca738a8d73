#include "ZelPorter.h"

#include "GraphicsSettingsWidget.h"
#include "NotAvailable.h"
#include "OgreMainWindow.h"
#include "ZelLogView.h"

#include <cstdio>

namespace Zel {

void ZelPorter::showToolWindows(std::string)
{
    if (g_mainWindow)
        g_mainWindow->hideToolWindows(true);
}

void ZelPorter::noOperation()
{
}

void ZelPorter::attachLog()
{
    if (g_mainWindow && g_mainWindow->logView)
        g_mainWindow->logView->attachToOgreLog();
}

void ZelPorter::deleteFile(std::string path)
{
    std::remove(path.c_str());
}

void ZelPorter::setRenderOptions(Ogre::ConfigOptionMap options)
{
    if (g_mainWindow && g_mainWindow->graphicsSettings)
        g_mainWindow->graphicsSettings->setRenderOptions(options);
}

static std::string storedSetting(const char* key)
{
    if (!g_mainWindow || !g_mainWindow->graphicsSettings)
        return std::string();
    return g_mainWindow->graphicsSettings->value(QString::fromLatin1(key)).toStdString();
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
    ZelCore::notAvailableYet("deleting the drawn floor plan");
}

} // namespace Zel

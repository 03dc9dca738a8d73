/*
 * Looks up OGRE's log manager on each call, so lines written before it exists go to qWarning.
 */
#include "WebShopLog.h"

#include <OgreLogManager.h>

#include <QtGlobal>

namespace Zel {

void webShopLog(const QString& line)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(line.toStdString(), Ogre::LML_NORMAL);
    else
        qWarning("%s", qPrintable(line));
}

} // namespace Zel

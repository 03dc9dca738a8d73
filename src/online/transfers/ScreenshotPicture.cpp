#include "ScreenshotPicture.h"

namespace Zel {

QString screenshotPicturePath(const QString& programFolder, const QString& sceneGroupName)
{
    return programFolder + QLatin1Char('/') + sceneGroupName + QStringLiteral(".jpg");
}

} // namespace Zel

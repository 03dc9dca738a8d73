/*
 * Joins the folder and picture name as given, without checking that the picture exists.
 */
#include "ScreenshotPicture.h"

#include "HouseIdentity.h"

namespace Zel {

QString screenshotPicturePath(const QString& programFolder, const QString& sceneGroupName)
{
    return programFolder + QLatin1Char('/') + pictureOfHouse(sceneGroupName);
}

} // namespace Zel

// Where a screenshot's picture waits between the frame that takes it and the
// save or upload that takes it away: the program folder, under the scene's
// resource group name (the scene file's name as the scene loader read it),
// as a JPEG picture. The shell writes it there; the upload window removes it
// once an upload the house library asked for is done.
#pragma once

#include <QString>

namespace Zel {

// programFolder (without a trailing "/") + "/" + the picture a house of the
// scene's name goes by (pictureOfHouse: "<sceneGroupName>.jpg").
QString screenshotPicturePath(const QString& programFolder, const QString& sceneGroupName);

} // namespace Zel

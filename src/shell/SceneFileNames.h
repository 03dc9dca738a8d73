// The check that a name taken from outside (the signed-in user, a house of
// the service, an entry of an imported folder) is a plain file name before
// it goes into a path.
#pragma once

#include <QString>

namespace Zel {

// True when name is a plain file name (ZelPlatform::isPlainFileName) that
// other systems take as well: none of the characters they refuse in names
// (: * ? " < > |) and no control character of any range. The user's name
// and the house names go into folder names the service shares.
bool isPortableFileName(const QString& name);

// Which file is a scene file, and which is a house's, is one rule of the
// whole program: ZelPlatform::sceneFileExtension and isHouseSceneFileName
// (src/platform/HouseSceneFile.h).

} // namespace Zel

// Names the scene commands derive from paths, and the check that a name
// taken from outside (the signed-in user, a house of the service, an entry
// of an imported folder) is a plain file name before it goes into a path.
#pragma once

#include <QString>

namespace Zel {

// True when name is a plain file name (ZelPlatform::isPlainFileName) that
// other systems take as well: none of the characters they refuse in names
// (: * ? " < > |) and no control character of any range. The user's name
// and the house names go into folder names the service shares.
bool isPortableFileName(const QString& name);

// True when the file name ends in ".osm" or ".scene", in any letter case.
// Only the extension counts: "cosmos.jpg" is no scene file.
bool isSceneFileName(const QString& name);

// The extension a scene file gets in a house folder: ".osm" or ".scene"
// (lower case, which is how the engine tells the two formats apart);
// empty when name is no scene file.
QString houseSceneExtension(const QString& name);

} // namespace Zel

// The files of a house repack: the textures of the present house package
// copied into the merge folder, and the merge folder packed into a new
// package beside the merge file. Nothing here touches OGRE or the house
// folder: the merge stages the new package with the scene document, and the
// save puts it in place.
//
// A failed step makes no package (an older file where the new package goes
// is replaced only by a complete one); the textures a failed hand-over had
// written are listed for the merge to take away.
#pragma once

#include "MergeNames.h"

#include <map>
#include <string>
#include <vector>

namespace Zel {

// A package member name that stays inside the folder it is extracted to:
// with "\" read as "/" (a package may come from Windows), a folder inside
// it (ZelPlatform::isFolderInsideFolder: no "..", "." or empty step, not
// absolute, no drive, no control character).
bool isSafeMemberName(const std::string& name);

// The spelling each texture of a house package has in it, by its
// lower-cased name (names in UTF-8).
using TextureSpellings = std::map<std::string, std::string>;

// Writes every member of the package whose lower-cased name contains ".dds"
// or ".jpg" into the folder under that lower-cased name, unless something
// of that name is there already (never through a link). `spellings` gets
// every such member's own spelling. A package that is not there gives
// nothing and true. False, with the reason and nothing written, when the
// package cannot be read or a member's name would leave the folder; false
// when a texture cannot be written.
bool extractTextures(const std::string& package, const std::string& folder, TextureSpellings* spellings,
                     std::vector<std::string>* written, std::string* error);

// Packs the folder's entries in name order (letter case ignored), leaving
// out those whose names contain "osm" or "scene": one deflated member per
// file, named by the file's name. A file whose name is the lower-cased
// spelling of a texture of the old package is named as the package spelt
// it (the materials name it so, and names are case-sensitive), unless the
// folder holds a file of that spelling too. False, with no package made,
// when an entry is no readable file (a sub-folder, say) or the package
// cannot be written; an older file at zipPath is replaced only by a
// complete package. `members` gets the names of the package's members.
bool packFolder(const std::string& zipPath, const std::string& folder, const TextureSpellings& spellings,
                std::vector<std::string>* members, std::string* error);

// The step of a house repack that failed.
enum class RepackFailure { None, Textures, Package };

// The repack a dotScene merge makes before the open scene changes: the
// textures of the house package handed over into the merge folder
// (extractTextures), then the merge folder packed into the temporary
// package beside the merge file (packFolder). `packed` gets the package's
// member names, `extracted` the textures written into the merge folder
// (the merge takes them back when it is refused after the repack). A step
// that fails takes back the textures it had written and says which step
// it was, with the reason.
RepackFailure repackHouse(const RepackPaths& paths, std::vector<std::string>* packed,
                          std::vector<std::string>* extracted, std::string* error);

} // namespace Zel

// The files of a house repack: the textures of the present house package
// copied into the merge folder, the merge folder packed into a new
// package, and the new package put in place of the house package with the
// old package and the house's scene files kept as backups. Nothing here
// touches OGRE; the merge releases and re-opens the package around it.
//
// The new package is written beside the merge file first and replaces the
// house package in one rename only once it is complete; the old package
// becomes the "_bak.zip" backup only after the new one exists. A failure at
// any step leaves the house package as it was.
#pragma once

#include "MergeNames.h"

#include <map>
#include <string>
#include <vector>

namespace Zel {

// A package member name that stays inside the folder it is extracted to:
// not empty, not absolute (no leading "/" or "\", no drive letter), no ".."
// step (either separator).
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

// Puts a complete package in place of the house package: a copy goes into
// the house folder, the present house package (if any) is copied to the
// backup, and the copy is renamed over the house package. The package
// copied from stays. False, with the house package as it was, when a step
// fails.
bool putPackageInPlace(const std::string& package, const std::string& housePackage, const std::string& backupPackage,
                       std::string* error);

// Puts the complete package at paths.tempPackage in place of the house
// package: a copy goes into the house folder, the present house package (if
// any) is copied to the "_bak.zip" backup, and the copy is renamed over the
// house package; then the temporary package is removed. False, with the
// house package as it was, when a step fails.
bool replaceHousePackage(const RepackPaths& paths, std::string* error);

// Each of the house's scene files (".osm", ".scene") that exists replaces
// its backup ("_bak.osm", "_bak.scene"), so that no backup is older than
// the repack that made it; a backup whose scene file is missing stays.
// The names of the backups that could not be written are returned.
std::vector<std::string> backUpSceneFiles(const RepackPaths& paths);

} // namespace Zel

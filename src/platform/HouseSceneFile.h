// The one rule for which file of a house is its scene file, for every layer:
// the download's unpacking, the house library's reopen and local open, and
// the import. A scene file is known by its last extension, ".osm" or
// ".scene" (the files the open dialog offers and the engine reads), never by
// a piece of its name: a house called "Cosmos" keeps "Cosmos.jpg" and
// "Cosmos.zip" beside "Cosmos.osm". Names are bytes (UTF-8 or the stored
// GB2312); only the ASCII letters of an extension are compared without case.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ZelPlatform {

// The scene-file extension of a name, as the engine tells the two formats
// apart: ".osm" or ".scene" in lower case when the name's last extension is
// one of them in any letter case ("A.OSM" gives ".osm"); empty otherwise
// ("Cosmos.jpg", "a.osm.bak", "house.osmx").
std::string sceneFileExtension(std::string_view name);

// True when name is a file of a house's folder that the program opens as
// the house's scene: a plain file name (isPlainFileName: no folder in it)
// with a scene-file extension, that is no backup a save keeps (it holds
// "_bak.", in any letter case) and not hidden (it starts with ".", as the
// temporary files of a save do).
bool isHouseSceneFileName(std::string_view name);

// The scene file among the names of one folder's files (a package's members
// or a folder's listing), for the house houseName: of the names
// isHouseSceneFileName takes, the one whose name without its last extension
// is houseName (byte for byte; ".osm" before ".scene" when both are there);
// else the first ".osm" in byte order; else the first ".scene" in byte order.
// Empty when the rule takes none.
std::string chooseHouseSceneFile(const std::vector<std::string>& names, std::string_view houseName);

// The scene file of a house folder on disk for the house houseName: its
// files (links to files too; not its sub-folders, not hidden ones) listed by
// their names on disk, chosen by chooseHouseSceneFile. A file whose name on
// disk is no UTF-8 (from the program's Windows days) is passed over: the open
// names a scene file by its UTF-8 path. Empty when the folder holds none or
// cannot be listed.
std::string houseSceneFileIn(const std::filesystem::path& folder, std::string_view houseName);

} // namespace ZelPlatform

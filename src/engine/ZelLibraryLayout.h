// Where the editor keeps the files a scene names in its resource list,
// relative to the program folder: the rule the scene's loading follows, for
// the code that must find the same files (the export to a stand-alone
// viewer) or put them back (the viewer).
#pragma once

#include <string>

namespace ZelCore {

// A resource of the user's own library: its folder names "User".
bool isUserLibraryResource(const std::string& folder);

// The file of a scene's package or picture, relative to the program folder
// (the house's own files excepted):
//   the user's library     "User/UserZip/" or "User/UserPic/" (a name with
//                          "zip" in it is a package)
//   no folder given        houseFolder + "/" (the house's own folder: the
//                          folder of its scene file, wherever that lies)
//   a package (".zip")     "Module/Mesh/"
//   anything else          "Module/Pic/"
// folder is the resource's folder as the scene file gives it, noFolder
// whether it gave none.
std::string libraryFileOf(const std::string& folder, bool noFolder, const std::string& name,
                          const std::string& houseFolder);

} // namespace ZelCore

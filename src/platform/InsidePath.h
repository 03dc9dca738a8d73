// The one rule for a path that is joined to a folder and must stay inside
// it: a resource folder read from a scene file, a member of a house
// package, a line of the viewer's index, a folder the service reports.
#pragma once

#include <string_view>

namespace ZelPlatform {

// True when path names one file or folder inside the folder it is joined
// to, and spells it one way only: steps separated by "/", each a plain file
// name (isPlainFileName: not empty, not "." or "..", no "\" and no control
// character, NUL included); not absolute (no leading "/") and no drive (a
// second character ":", as in "C:x"). "" names the folder itself: false.
bool isPathInsideFolder(std::string_view path);

// The same for a folder, which may be written with its closing "/"
// ("Module/Mesh/").
bool isFolderInsideFolder(std::string_view path);

} // namespace ZelPlatform

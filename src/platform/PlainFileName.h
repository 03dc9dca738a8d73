// The one rule for a name that is joined to a folder to make a path: a name
// read from a file, a page, a reply, the user or a folder listing.
#pragma once

#include <cstddef>
#include <string_view>

namespace ZelPlatform {

// The longest file name the file systems the program runs on accept, in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;

// True when name stands for one file or folder inside a folder and for
// nothing else: not empty, at most kMaxFileNameBytes bytes, not "." or "..",
// no "/" or "\" and no control character (below 0x20, or 0x7f), NUL
// included. The bytes are UTF-8 or the stored GB2312; both spell these
// characters as the single ASCII bytes the check looks for.
bool isPlainFileName(std::string_view name);

} // namespace ZelPlatform

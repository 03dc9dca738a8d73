// Moving whole folders in one step of the file system, so that a reader (or
// a program killed in between) sees the one folder or the other, never a
// mix of both.
#pragma once

#include <string>

namespace ZelPlatform {

enum class FolderMove {
    Done,
    // The file system cannot do it in one step (an older kernel, a network
    // file system): nothing changed; the caller may do it in two.
    Unsupported,
    // It failed: nothing changed (`error` holds the system's errno).
    Failed,
};

// Exchanges the folders at `a` and `b` (both must exist, on one file
// system): afterwards `a` names what was `b` and `b` what was `a`.
FolderMove exchangeFolders(const std::string& a, const std::string& b, int* error);

// Renames `from` to `to` when nothing is at `to` (a folder that is there,
// even an empty one, is kept and the rename fails with EEXIST).
FolderMove renameWithoutReplacing(const std::string& from, const std::string& to, int* error);

} // namespace ZelPlatform

// The walk over the user's own folder: every model, picture and module file
// under User/ becomes one scan entry.
#pragma once

#include <string>
#include <vector>

namespace ZelCatalog {

// Kind texts of the user's files.
extern const char* const kKindModel;    // "模型"
extern const char* const kKindMaterial; // "材质"
extern const char* const kKindModule;   // "模块"

struct ScanEntry {
    std::string title;        // the file name without its last extension
    std::string relativePath; // ".\User\<folders>\<name>", backslashes
    const char* kind;         // one of the kind texts
};

// Kind text of a file name by its ending (compared with case), or null.
const char* kindOfFileName(const std::string& name);

// Walks baseFolder + "User/" depth first, the entries of each folder in byte
// order of their names. Symbolic links to folders are not followed, so the
// walk stays inside the tree and always ends; folders it cannot read are
// skipped. A file whose name is not UTF-8 or holds a backslash, or whose
// relative path would not fit a 256-byte field, is left out: no record could
// name it. baseFolder ends with '/'.
std::vector<ScanEntry> scanUserFolder(const std::string& baseFolder);

} // namespace ZelCatalog

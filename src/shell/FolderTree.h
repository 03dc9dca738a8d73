// Removal of a folder with everything below it.
#pragma once

#include <QString>

namespace Zel {

// Deletes folder and everything below it: the files first, then the folders,
// the last found first. A symbolic link is removed as a link, never
// followed, so nothing outside folder is touched; a folder that is itself
// a link is refused. True when folder is gone (or never existed); false at
// the first entry that cannot be deleted (what was deleted before stays
// deleted).
bool removeFolderTree(const QString& folder);

} // namespace Zel

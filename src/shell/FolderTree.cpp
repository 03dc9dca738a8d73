/*
 * Walks the tree breadth first, deleting files and links on the way and collecting folders, which
 * are then empty and removed in reverse order.
 */
#include "FolderTree.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Zel {

bool removeFolderTree(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const fs::path root(folder.toStdString());
    std::error_code ec;
    // Reads the link itself, not its target. A missing path may set ec too, so not_found is tested
    // first.
    const fs::file_status rootStatus = fs::symlink_status(root, ec);
    if (rootStatus.type() == fs::file_type::not_found)
        return true;
    if (ec || rootStatus.type() != fs::file_type::directory)
        return false;

    std::vector<fs::path> folders{root};
    // By index, because the loop appends to the vector it walks, which would invalidate iterators.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(folders[i], ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        if (ec)
            return false;
        // The listing is complete before anything is deleted, and sorting makes the order
        // repeatable.
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries) {
            const fs::file_status status = fs::symlink_status(entry, ec);
            if (ec)
                return false;
            if (status.type() == fs::file_type::directory) {
                folders.push_back(entry);
                continue;
            }
            // A file, or a link of any kind: the entry itself goes.
            if (!fs::remove(entry, ec) || ec)
                return false;
        }
    }
    // Parents were found before their children: root, a, b, a/c is removed as a/c, b, a, root.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (!fs::remove(*it, ec) || ec)
            return false;
    return true;
}

} // namespace Zel

#include "UserFolderScan.h"

#include "ZelPlatform.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ZelCatalog {

const char* const kKindModel = "模型";
const char* const kKindMaterial = "材质";
const char* const kKindModule = "模块";

namespace {

// A relative path must fit a field of 256 bytes with its NUL.
const std::size_t kLongestPath = 255;
// The shortest name a product file can have (".zip").
const std::size_t kShortestName = 4;

bool endsWith(const std::string& text, const char* ending)
{
    std::size_t n = std::char_traits<char>::length(ending);
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

struct FolderItem {
    std::string name;
    bool folder;
};

// The readable entries of one folder that a record could name, by name.
std::vector<FolderItem> listFolder(const fs::path& folder)
{
    std::vector<FolderItem> items;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!ZelPlatform::isValidUtf8(name) || name.find('\\') != std::string::npos)
            continue;
        std::error_code typeError;
        fs::file_status own = it->symlink_status(typeError);
        if (typeError)
            continue;
        if (fs::is_directory(own)) {
            items.push_back({name, true});
        } else if (fs::is_regular_file(own)) {
            items.push_back({name, false});
        } else if (fs::is_symlink(own)) {
            // A link to a file is listed; a link to a folder is not walked.
            if (fs::is_regular_file(it->status(typeError)) && !typeError)
                items.push_back({name, false});
        }
        // Devices, pipes and sockets are no products.
    }
    std::sort(items.begin(), items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    return items;
}

void walk(const fs::path& folder, const std::string& relative, std::vector<ScanEntry>& entries)
{
    if (relative.size() + kShortestName > kLongestPath)
        return; // nothing below could be named by a record
    for (const FolderItem& item : listFolder(folder)) {
        if (item.folder) {
            walk(folder / item.name, relative + item.name + "\\", entries);
            continue;
        }
        const char* kind = kindOfFileName(item.name);
        if (!kind || relative.size() + item.name.size() > kLongestPath)
            continue;
        std::size_t dot = item.name.rfind('.');
        entries.push_back({item.name.substr(0, dot), relative + item.name, kind});
    }
}

} // namespace

const char* kindOfFileName(const std::string& name)
{
    static const char* const materialEndings[] = {
        ".jpg", ".JPG", ".bmp", ".tga", ".png", ".dds", ".tiff", ".gif",
        ".BMP", ".TGA", ".PNG", ".DDS", ".TIFF", ".GIF"};
    if (endsWith(name, ".zip"))
        return kKindModel;
    for (const char* ending : materialEndings) {
        if (endsWith(name, ending))
            return kKindMaterial;
    }
    if (endsWith(name, ".osm") || endsWith(name, ".OSM"))
        return kKindModule;
    return nullptr;
}

std::vector<ScanEntry> scanUserFolder(const std::string& baseFolder)
{
    std::vector<ScanEntry> entries;
    walk(fs::path(baseFolder) / "User", ".\\User\\", entries);
    return entries;
}

} // namespace ZelCatalog

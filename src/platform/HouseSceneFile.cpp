/*
 * Picks a house's scene file in three stages: the folder listing is reduced to regular files,
 * isHouseSceneFileName drops unfit names, and the smallest key among the rest wins. The choice
 * itself works on names alone, so it serves lists that come from no folder.
 */
#include "HouseSceneFile.h"

#include "HouseFileNames.h"
#include "PlainFileName.h"
#include "ZelPlatform.h"

#include <system_error>
#include <tuple>

namespace ZelPlatform {

std::string sceneFileExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::string();
    const std::string extension = toLowerAscii(std::string(name.substr(dot)));
    return extension == ".osm" || extension == ".scene" ? extension : std::string();
}

bool isHouseSceneFileName(std::string_view name)
{
    // isPlainFileName refuses an empty name, so it must stay ahead of front().
    return isPlainFileName(name) && name.front() != '.' && !sceneFileExtension(name).empty()
        && toLowerAscii(std::string(name)).find("_bak.") == std::string::npos;
}

std::string chooseHouseSceneFile(const std::vector<std::string>& names, std::string_view houseName)
{
    // The smaller key wins: named after the house, then ".osm", then bytes.
    const auto key = [houseName](const std::string& name) {
        // false sorts before true, so a match with the house outweighs the extension: for house
        // "a", "a.scene" (false, true) beats "b.osm" (true, false).
        return std::make_tuple(groupOfResourceName(name) != houseName, sceneFileExtension(name) != ".osm",
                               std::string_view(name));
    };
    const std::string* chosen = nullptr;
    for (const std::string& name : names) {
        if (isHouseSceneFileName(name) && (!chosen || key(name) < key(*chosen)))
            chosen = &name;
    }
    return chosen ? *chosen : std::string();
}

std::string houseSceneFileIn(const std::filesystem::path& folder, std::string_view houseName)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> names;
    for (const FolderEntry& entry : folderEntries(folder, error)) {
        // A fresh code per entry, so a file whose status fails is skipped alone; status follows
        // links, which lets a link to a regular file count.
        std::error_code ec;
        if (entry.diskName == entry.name && fs::is_regular_file(fs::status(entry.path, ec)) && !ec)
            names.push_back(entry.name);
    }
    return chooseHouseSceneFile(names, houseName);
}

} // namespace ZelPlatform

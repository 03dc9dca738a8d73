/*
 * Picks a resource's path by string tests on its folder and name, user library first, so a folder
 * containing "User" decides even when noFolder is set; nothing here touches the disk.
 */
#include "ZelLibraryLayout.h"

#include "LibraryFolders.h"
#include "ZelSceneText.h"

namespace ZelCore {

bool isUserLibraryResource(const std::string& folder)
{
    return folder.find("User") != std::string::npos;
}

std::string libraryFileOf(const std::string& folder, bool noFolder, const std::string& name,
                          const std::string& houseFolder)
{
    if (isUserLibraryResource(folder))
        return (name.find("zip") != std::string::npos ? "User/UserZip/" : "User/UserPic/") + name;
    if (noFolder)
        return houseFolder + "/" + name;
    return std::string(isZipName(name) ? ZelPlatform::kProductPackageFolder : ZelPlatform::kProductPictureFolder) + name;
}

} // namespace ZelCore

/*
 * Sorts a product file into its folder by the lower-cased last extension of its file name.
 */
#include "LibraryFolders.h"

#include "ZelPlatform.h"

namespace ZelPlatform {

std::string productFolderOf(std::string_view name)
{
    // Only the part after the last "/" is searched, so the dot in "a.zip/readme" does not count.
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos)
        return std::string();
    const std::string extension = toLowerAscii(std::string(file.substr(dot)));
    if (extension == ".zip")
        return kProductPackageFolder;
    if (extension == ".jpg")
        return kProductPictureFolder;
    return std::string();
}

} // namespace ZelPlatform

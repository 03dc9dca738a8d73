/*
 * Derives house, scene and package names from one another by plain byte cuts at the last "/" and
 * ".".
 */
#include "HouseFileNames.h"

namespace ZelPlatform {

std::string groupOfResourceName(const std::string& name)
{
    return name.substr(0, name.rfind('.'));
}

std::string sceneNameOfPath(const std::string& path)
{
    // The folders go first, or a dot in one would be taken: "a.v2/house" gives "house", not "a".
    const std::size_t slash = path.rfind('/');
    return groupOfResourceName(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string packageOfHouse(const std::string& houseName)
{
    return houseName + ".zip";
}

std::string housePackageOfScene(const std::string& path)
{
    return packageOfHouse(sceneNameOfPath(path));
}

} // namespace ZelPlatform

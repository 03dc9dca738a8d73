// Entering a merged house entity in the scene's resource list, so that the
// scene file written later lists it under the house package.
#pragma once

#include <string>

namespace ZelCore {
class ZelSceneInfo;
}

namespace Zel {

// Appends entity and mesh to the first resource entry named `resource`
// (exact name), unless an entry of that name lists the entity already.
// Nothing happens when there is no such entry.
void registerResourceEntity(ZelCore::ZelSceneInfo& scene, const std::string& resource, const std::string& entity,
                            const std::string& mesh);

} // namespace Zel

#include "ResourceRegistration.h"

#include "ZelSceneRecords.h"

#include <algorithm>

namespace Zel {

void registerResourceEntity(ZelCore::ZelSceneInfo& scene, const std::string& resource, const std::string& entity,
                            const std::string& mesh)
{
    ZelCore::ZelSingleResource* first = nullptr;
    for (ZelCore::ZelSingleResource* entry : scene.resources) {
        if (resource != entry->name)
            continue;
        if (std::find(entry->entityNames.begin(), entry->entityNames.end(), entity) != entry->entityNames.end())
            return;
        if (!first)
            first = entry;
    }
    if (!first)
        return;
    // The two lists run in parallel: a mesh list left short is filled first.
    first->meshNames.resize(first->entityNames.size());
    first->entityNames.push_back(entity);
    first->meshNames.push_back(mesh);
}

} // namespace Zel

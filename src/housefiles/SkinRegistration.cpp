/*
 * Moves skin records from old sub-entity indexes to new ones by way of the material name, since
 * indexes may differ after the entities are made anew. Records are corrected or erased first, then
 * remembered pictures are pruned, and the last skin is laid again at the end, when the indexes are
 * right.
 */
#include "SkinRegistration.h"

#include "CHouseSkin.h"

#include <algorithm>

namespace Zel {

void registerSkins(ZelCore::CHouseSkin& skins, const SavedEffects& byOldIndex, const SceneMaterials& scene)
{
    const ZelCore::OwnedList<ZelCore::House>& houses = skins.getHouseInfo();
    if (houses.empty())
        return;
    const std::string lastSkin = houses.back()->name;

    for (ZelCore::House* house : houses) {
        ZelCore::OwnedList<ZelCore::FloorWallSkin>& records = house->skins;
        // The loop header does not advance: each branch either steps on or takes the iterator that
        // erase returns.
        for (auto it = records.begin(); it != records.end();) {
            ZelCore::FloorWallSkin* record = *it;
            const auto entry = byOldIndex.find(record->name);
            if (entry == byOldIndex.end() || record->subidx < 0
                || static_cast<std::size_t>(record->subidx) >= entry->second.size()) {
                ++it;
                continue;
            }
            const std::string& material = entry->second[static_cast<std::size_t>(record->subidx)].material;
            const std::optional<std::vector<std::string>> materials = scene(record->name);
            // Without an entity, found is an empty iterator that must not be compared; the test
            // below checks materials first for that reason.
            const auto found = materials ? std::find(materials->begin(), materials->end(), material)
                                         : std::vector<std::string>::const_iterator();
            if (!materials || found == materials->end()) {
                it = records.erase(it);
                continue;
            }
            // With old materials wood, stone and new ones stone, wood, a record at 1 moves to 0.
            record->subidx = static_cast<int>(found - materials->begin());
            ++it;
        }
    }

    skins.keepChangedPics([&](const std::string& entity) {
        const std::optional<std::vector<std::string>> materials = scene(entity);
        // -1 marks an entity that is gone, as distinct from 0 for one without sub-entities.
        return materials ? static_cast<int>(materials->size()) : -1;
    });
    skins.replaceFloorWall(lastSkin);
}

} // namespace Zel

/*
 * Turns the effect values of a removed sub-entity into a plain record, and later deals such
 * records out to new sub-entities by comparing material names. The records from the first step
 * form the saved list the second one searches.
 */
#include "EffectCarryOver.h"

#include <algorithm>

namespace Zel {

ZelCore::ZelEntityEffect savedEffect(const std::string& entity, const std::string& material, int index,
                                     const OSM_Effect_Info& snapshot)
{
    ZelCore::ZelEntityEffect record;
    ZelCore::copyEffectValues(snapshot, record);
    record.name = entity;
    record.material = material;
    record.index = index;
    return record;
}

CarriedEffects carryEffects(const std::string& entity, const std::vector<std::string>& subMaterials,
                            const EffectList& saved, const std::vector<ZelCore::ChangedPic>& pictures)
{
    CarriedEffects out;
    for (std::size_t i = 0; i < subMaterials.size(); ++i) {
        const int index = static_cast<int>(i);
        ZelCore::ZelEntityEffect record;
        // The first match wins. If old sub-entity 2 showed a material that new ones 0 and 3 show,
        // both take its values, and its picture is listed under 0 and 3.
        const auto taken = std::find_if(saved.begin(), saved.end(), [&](const ZelCore::ZelEntityEffect& r) {
            return r.material == subMaterials[i];
        });
        if (taken != saved.end()) {
            record = *taken;
            const auto picture = std::find_if(pictures.begin(), pictures.end(), [&](const ZelCore::ChangedPic& p) {
                return p.index == taken->index;
            });
            if (picture != pictures.end())
                out.pictures.push_back(ZelCore::ChangedPic{index, picture->texture});
        }
        // A taken record still bears its old index, so identity is set last.
        record.name = entity;
        record.material = subMaterials[i];
        record.index = index;
        out.records.push_back(record);
    }
    return out;
}

} // namespace Zel

#include "EffectCarryOver.h"

#include <algorithm>

namespace Zel {

ZelCore::ZelEntityEffect savedEffect(const std::string& entity, const std::string& material, int index,
                                     const OSM_Effect_Info& snapshot)
{
    ZelCore::ZelEntityEffect record;
    record.name = entity;
    record.material = material;
    record.index = index;
    record.type = snapshot.type;
    record.lighttype = snapshot.lighttype;
    record.coltex = snapshot.coltex;
    record.blend = snapshot.blend;
    record.shininess = snapshot.shininess;
    record.emissive = snapshot.emissive;
    record.diffuse = snapshot.diffuse;
    record.ambient = snapshot.ambient;
    record.specular = snapshot.specular;
    // The rest of the look goes along too: without it the surface came back
    // at full brightness, and a saved copy of the house kept it so.
    record.brightness = snapshot.brightness;
    record.halo = snapshot.halo;
    record.anisotropy = snapshot.anisotropy;
    record.ssoft = snapshot.ssoft;
    record.slight = snapshot.slight;
    return record;
}

CarriedEffects carryEffects(const std::string& entity, const std::vector<std::string>& subMaterials,
                            const EffectList& saved, const std::vector<ZelCore::ChangedPic>& pictures)
{
    CarriedEffects out;
    for (std::size_t i = 0; i < subMaterials.size(); ++i) {
        const int index = static_cast<int>(i);
        ZelCore::ZelEntityEffect record;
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
        record.name = entity;
        record.material = subMaterials[i];
        record.index = index;
        out.records.push_back(record);
    }
    return out;
}

} // namespace Zel

// What a merged house keeps of the house it replaces: the effect values of
// each old sub-entity, carried to the new sub-entities that show the same
// material, and the pictures a skin changed, carried with them. Plain
// records in, plain records out; the merge applies them to the scene.
#pragma once

#include "CHouseSkin.h"
#include "ZelSceneRecords.h"

#include <map>
#include <string>
#include <vector>

namespace Zel {

// Effect records of one entity, one per sub-entity; in a saved list the
// position of a record is the old sub-entity's index.
using EffectList = std::vector<ZelCore::ZelEntityEffect>;
// Entity name -> its list.
using SavedEffects = std::map<std::string, EffectList>;

// The record kept for sub-entity `index` of a removed house entity: its
// material and index, and every other value from the scene's snapshot of
// it (the defaults of a fresh snapshot when the scene recorded none): the
// effect kind, light type, colour-texture mode, blend, shininess, the four
// colours, and the rest of the look (glow, filtering, brightness and the
// shadow values; without them a surface came back at full brightness).
ZelCore::ZelEntityEffect savedEffect(const std::string& entity, const std::string& material, int index,
                                     const OSM_Effect_Info& snapshot);

struct CarriedEffects {
    // One record per new sub-entity, in sub-entity order.
    EffectList records;
    // The entity's changed pictures under the new sub-entity indices.
    std::vector<ZelCore::ChangedPic> pictures;
};

// For each new sub-entity i (subMaterials[i] is its material): a record
// named after the entity with index i and that material, which takes every
// value of the first saved record of the same material, or the values of a
// new record when none has it. A taken record's picture (the changed
// picture under the saved record's own index) passes to sub-entity i. A
// saved record may pass to several sub-entities; it is never changed.
CarriedEffects carryEffects(const std::string& entity, const std::vector<std::string>& subMaterials,
                            const EffectList& saved, const std::vector<ZelCore::ChangedPic>& pictures);

} // namespace Zel

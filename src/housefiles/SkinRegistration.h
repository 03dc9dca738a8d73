// After the house entities were made anew: the floor and wall skins point
// at the new sub-entities that show the material the old ones showed, the
// remembered pictures of sub-entities that are gone are forgotten, and the
// current skin is laid again.
#pragma once

#include "EffectCarryOver.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZelCore {
class CHouseSkin;
}

namespace Zel {

// The material names of an entity's sub-entities in the scene, in order;
// nothing when the scene has no entity of that name.
using SceneMaterials = std::function<std::optional<std::vector<std::string>>(const std::string& entity)>;

// `byOldIndex` holds, for each entity whose skin records are to follow the
// materials, its old sub-entities' records (position = old index). A skin
// record of such an entity whose index is inside the list moves to the
// first sub-entity of the entity in the scene that shows the material the
// old sub-entity showed; it is removed when the entity is gone or no
// sub-entity shows that material. Other skin records stay as they are.
// Then the remembered pictures are pruned to the sub-entities the scene has
// and the last skin is laid again. Nothing happens when there is no skin.
void registerSkins(ZelCore::CHouseSkin& skins, const SavedEffects& byOldIndex, const SceneMaterials& scene);

} // namespace Zel

// The OGRE side of a merge: taking the house entities out of the scene
// (keeping their sub-entities' effect records), making the merged ones from
// the house package and giving them the kept effects, and letting go of and
// re-opening the house package's archive. Everything else the merge decides
// is plain logic beside this file.
#pragma once

#include "EffectCarryOver.h"
#include "MergeDocument.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct IZelEffectManager;

namespace Ogre {
class Entity;
class SceneManager;
}

namespace ZelCore {
class CHouseSkin;
class ZelFileAccess;
}

namespace Zel {

// What of the open scene a merge works on.
struct MergeScene {
    Ogre::SceneManager* sceneManager = nullptr;
    ZelCore::ZelFileAccess* records = nullptr;   // the scene record; applies effect records
    ZelCore::CHouseSkin* skins = nullptr;
    IZelEffectManager* effects = nullptr;
    // Drops the editing selection (it may hold the entities that go).
    std::function<void()> dropSelection;
    // Files a picture name as present in the local library.
    std::function<void(const std::string&)> addLocalResource;
};

// Takes the named entities out of the scene, in order; names the scene has
// no entity of are passed over. Each keeps, under its name in `saved` (the
// first list of a name stays), one record per sub-entity (savedEffect of the
// scene record's snapshot). Its effects and highlight go; its materials and
// their textures are unloaded and removed unless another object of the
// scene, or the program's own resource groups, still use them. Its effect
// and entity records leave the scene record; its node is emptied, hidden
// and stripped of child nodes, and the entity and the node of its name are
// destroyed.
void removeHouseEntities(MergeScene& scene, const std::vector<std::string>& names, SavedEffects& saved);

// Makes the entity of one merge element from the house group: its mesh is
// loaded there, the entity (casting shadows, visible) hangs on the node of
// its name (a new child of the root when there is none), is entered under
// houseResource in the resource list, and is placed as the element says.
// Null when the scene has an entity of that name already, or when the mesh
// cannot be loaded (logged).
Ogre::Entity* createHouseEntity(MergeScene& scene, const MergeElement& element, const std::string& houseGroup,
                                const std::string& houseResource);

// Gives a new entity the effects kept for the entity of its name: the new
// records (carryEffects) join the scene record and are applied, the carried
// pictures replace the entity's remembered pictures and are filed as local
// resources. Returns the new records.
EffectList carryEffectsTo(MergeScene& scene, Ogre::Entity* entity, const EffectList& saved);

// The material names of an entity's sub-entities, in order; nothing when
// the scene has no entity of that name.
std::optional<std::vector<std::string>> entityMaterials(Ogre::SceneManager* sceneManager, const std::string& entity);

// Lets go of the house package: its locations leave the house group (which
// is cleared first, when it exists), and each archive of it (under any name
// that leads to the same file) is unloaded unless another resource group
// still reads it. Returns the archive names that stay loaded for others.
std::vector<std::string> releaseHousePackage(const std::string& houseGroup, const std::string& location);

// Adds the house package to the house group (made when missing) as a zip
// location and initialises the group. False, logged, when OGRE refuses.
bool attachHousePackage(const std::string& houseGroup, const std::string& location, std::string* error);

} // namespace Zel

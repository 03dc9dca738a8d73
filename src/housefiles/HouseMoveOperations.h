// What the scene document asks of the live scene when a save as moves the
// open house into the folder of its new name: the house's own entities
// taken out of the scene and made again from the moved package, with what
// they had, and the package itself let go of and added again. OgreHouseMove
// does it with the operations a merge uses on the house entities; a
// session's tests may give a recording one.
#pragma once

#include "ZelSceneRecords.h"

#include <map>
#include <string>
#include <vector>

namespace Zel {

class HouseMoveOperations
{
public:
    virtual ~HouseMoveOperations() = default;

    // Takes the named entities out of the scene, keeping each one's effect
    // records under its name (textures and materials still used elsewhere
    // stay loaded).
    virtual void removeHouseEntities(const std::vector<std::string>& names,
                                     std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) = 0;
    // The house package moved: the old package let go of (archives still
    // read by others stay), the new one added to the house's resource group.
    // False with the reason when OGRE refuses the new package (the group then
    // reads the old one again).
    virtual bool movePackage(const std::string& group, const std::string& oldPackage, const std::string& newPackage,
                             std::string* error) = 0;
    // Makes an entity of the house package again under its name on the
    // node of its name and files it under the house resource; false when the
    // mesh cannot be loaded or the name is taken.
    virtual bool createHouseEntity(const std::string& group, const std::string& resource, const std::string& name,
                                   const std::string& mesh) = 0;
    // Gives a re-made entity the effect records it had.
    virtual void restoreEffects(const std::string& name, const std::vector<ZelCore::ZelEntityEffect>& kept) = 0;
    // The house skins follow the re-made entities' materials.
    virtual void registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) = 0;
};

} // namespace Zel

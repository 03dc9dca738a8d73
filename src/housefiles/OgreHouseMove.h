// The house move operations on the live OGRE scene, with the operations a
// merge uses on the house entities and the house package (HouseEntities.h).
#pragma once

#include "HouseEntities.h"
#include "HouseMoveOperations.h"

#include <functional>

namespace Zel {

class OgreHouseMove : public HouseMoveOperations
{
public:
    // sceneNow gives the open scene as it is at the time of each operation
    // (the engine makes a new scene manager and records with every scene),
    // OGRE's render context made current for it.
    explicit OgreHouseMove(std::function<MergeScene()> sceneNow);

    void removeHouseEntities(const std::vector<std::string>& names,
                             std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) override;
    bool movePackage(const std::string& group, const std::string& oldPackage, const std::string& newPackage,
                     std::string* error) override;
    bool createHouseEntity(const std::string& group, const std::string& resource, const std::string& name,
                           const std::string& mesh) override;
    void restoreEffects(const std::string& name, const std::vector<ZelCore::ZelEntityEffect>& kept) override;
    void registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) override;

private:
    std::function<MergeScene()> m_sceneNow;
};

} // namespace Zel

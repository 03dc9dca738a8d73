// The main window's operations on the house entities and the house package
// that the scene document's save as needs: the merge's operations, run with
// OGRE's render context made current again (the save-house dialog's page
// draws with a context of its own).
#pragma once

#include "HouseMoveOperations.h"

namespace Zel {

class OgreMainWindow;

class WindowHouseMove : public HouseMoveOperations {
public:
    explicit WindowHouseMove(OgreMainWindow& window) : m_window(window) {}

    void removeHouseEntities(const std::vector<std::string>& names,
                             std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) override;
    bool movePackage(const std::string& group, const std::string& oldPackage, const std::string& newPackage,
                     std::string* error) override;
    bool createHouseEntity(const std::string& group, const std::string& resource, const std::string& name,
                           const std::string& mesh) override;
    void restoreEffects(const std::string& name, const std::vector<ZelCore::ZelEntityEffect>& kept) override;
    void registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) override;

private:
    OgreMainWindow& m_window;
};

} // namespace Zel

// The main window as the save-house dialog sees it: the service and the
// user, the house list's last requested house, the engine, the scene-file
// commands' flags and skin save, the plan's house export, and the merge's
// operations on the house entities and the house package.
#pragma once

#include "SaveHouseHost.h"

namespace Zel {

class OgreMainWindow;

class WindowSaveHouse : public SaveHouseHost {
public:
    explicit WindowSaveHouse(OgreMainWindow& window) : m_window(window) {}

    QString serverUrl() const override;
    QString userName() const override;
    QString programFolder() const override;
    QString listedHouseFileName() const override;
    ZelCore::OgreEditorSystem* engine() const override;
    void setSceneOpen(bool on) override;
    void setSceneTitle(const QString& name) override;
    bool saveSkin(bool ask, const QString& scenePath, const QString& note) override;
    bool exportGeneratedHouse(const QString& houseName, const QString& zipPath) override;
    void removeHouseEntities(const std::vector<std::string>& names,
                             std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) override;
    bool movePackage(const std::string& group, const std::string& oldPackage, const std::string& newPackage,
                     std::string* error) override;
    bool createHouseEntity(const std::string& group, const std::string& resource, const std::string& name,
                           const std::string& mesh) override;
    void restoreEffects(const std::string& name, const std::vector<ZelCore::ZelEntityEffect>& kept) override;
    void registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept) override;
    bool acceptsHouseName(const QString& name) const override;
    void reportError(const QString& text) override;
    void logLine(const QString& line) override;

private:
    OgreMainWindow& m_window;
};

} // namespace Zel

// The main window's panels as the 3D view keeps them up to date: the light
// list, the recent skins, the property panel, the product detail page and
// the copy palette (through the window's PanelContent), and the undo step's
// report (the editing commands).
#pragma once

#include "ViewPanels.h"

namespace Zel {

class OgreMainWindow;

class WindowViewPanels : public ViewPanels
{
public:
    explicit WindowViewPanels(OgreMainWindow& window) : m_window(window) {}

    void fillLightTree(const std::vector<ZelCore::ZelLight*>& lights) override;
    void addLightItem(const QString& name, bool bold, bool on) override;
    void deleteLightItem(const QString& name) override;
    void fillSkins(const std::vector<std::string>& skins) override;
    void showLightProperties(Ogre::Light* light) override;
    void undoStepTaken(bool redo, const Operate* step) override;
    void buildObjectPage(Ogre::Entity* entity, int subIndex) override;
    void clearProperties() override;
    void showProduct(Ogre::Entity* entity, int subIndex) override;
    void addMaterialToPalette(const ZelCore::ZelEntityEffect& record) override;
    void removeFromPalette(const QString& entityName) override;
    bool paletteCurrent(QString& entityName, int& subIndex) const override;
    bool propertiesShown() const override;
    PropertyPage propertiesPage() const override;
    void setPropertiesTitle(const QString& title) override;
    bool productDetailShown() const override;

private:
    OgreMainWindow& m_window;
};

} // namespace Zel

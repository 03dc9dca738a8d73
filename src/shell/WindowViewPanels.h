// The main window's panels as the 3D view keeps them up to date: the light
// list, the recent skins, the property panel, the product detail page and
// the copy palette (through the commands' PanelContent), and the property
// panel's page (the editing commands').
#pragma once

#include "ShellLayout.h"
#include "ViewPanels.h"

#include <functional>

class QWidget;

namespace Zel {

class CommandWindow;
class EditCommands;
struct ShellUi;

class WindowViewPanels : public ViewPanels
{
public:
    // editing: the editing commands (null once torn down).
    WindowViewPanels(const ShellUi& ui, CommandWindow& commands, std::function<EditCommands*()> editing)
        : m_ui(ui), m_commands(commands), m_editing(std::move(editing))
    {
    }

    void fillLightTree(const std::vector<ZelCore::ZelLight*>& lights) override;
    void addLightItem(const QString& name, bool bold, bool on) override;
    void deleteLightItem(const QString& name) override;
    void fillSkins(const std::vector<std::string>& skins) override;
    void showLightProperties(Ogre::Light* light) override;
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
    QWidget* panelOf(ShellPanel which) const;

    const ShellUi& m_ui;
    CommandWindow& m_commands;
    std::function<EditCommands*()> m_editing;
};

} // namespace Zel

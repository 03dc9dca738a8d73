#include "WindowViewPanels.h"

#include "EditCommands.h"
#include "OgreMainWindow.h"
#include "WindowCommandHost.h"
#include "PanelContent.h"

#include <QWidget>

namespace Zel {

void WindowViewPanels::fillLightTree(const std::vector<ZelCore::ZelLight*>& lights)
{
    m_window.commandHost().panelContent().fillLightTree(lights);
}

void WindowViewPanels::addLightItem(const QString& name, bool bold, bool on)
{
    m_window.commandHost().panelContent().addLightItem(name, bold, on);
}

void WindowViewPanels::deleteLightItem(const QString& name) { m_window.commandHost().panelContent().removeLightItem(name); }

void WindowViewPanels::fillSkins(const std::vector<std::string>& skins) { m_window.commandHost().panelContent().fillSkins(skins); }

void WindowViewPanels::showLightProperties(Ogre::Light* light)
{
    m_window.commandHost().panelContent().showLightProperties(light);
}

void WindowViewPanels::undoStepTaken(bool redo, const Operate* step)
{
    if (EditCommands* edit = m_window.editCommands())
        edit->undoStepTaken(redo, step);
}

void WindowViewPanels::buildObjectPage(Ogre::Entity* entity, int subIndex)
{
    m_window.commandHost().panelContent().buildObjectPage(entity, subIndex);
}

void WindowViewPanels::clearProperties() { m_window.commandHost().panelContent().clearProperties(); }

void WindowViewPanels::showProduct(Ogre::Entity* entity, int subIndex)
{
    m_window.commandHost().panelContent().showProduct(entity, subIndex);
}

void WindowViewPanels::addMaterialToPalette(const ZelCore::ZelEntityEffect& record)
{
    m_window.commandHost().panelContent().addMaterialToPalette(record);
}

void WindowViewPanels::removeFromPalette(const QString& entityName)
{
    m_window.commandHost().panelContent().removeFromPalette(entityName);
}

bool WindowViewPanels::paletteCurrent(QString& entityName, int& subIndex) const
{
    return m_window.commandHost().panelContent().paletteCurrent(entityName, subIndex);
}

bool WindowViewPanels::propertiesShown() const
{
    QWidget* panel = m_window.panel(ShellPanel::Properties);
    return panel && panel->isVisible();
}

PropertyPage WindowViewPanels::propertiesPage() const
{
    EditCommands* edit = m_window.editCommands();
    return edit ? edit->state().propertyPage : PropertyPage::None;
}

void WindowViewPanels::setPropertiesTitle(const QString& title)
{
    if (QWidget* panel = m_window.panel(ShellPanel::Properties))
        panel->setWindowTitle(title);
}

bool WindowViewPanels::productDetailShown() const
{
    QWidget* panel = m_window.panel(ShellPanel::ProductDetail);
    return panel && panel->isVisible();
}

} // namespace Zel

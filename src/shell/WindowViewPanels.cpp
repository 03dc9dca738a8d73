/*
 * Keeps the window's panels in step with the 3D view along two routes. Content, such as lights,
 * skins, object pages and the palette, goes through the command window's panel content, while
 * visibility and titles are handled on the panel widgets from the ui's table. The current property
 * page comes from neither: it is read from the editing commands' state.
 */
#include "WindowViewPanels.h"

#include "EditCommands.h"
#include "CommandWindow.h"
#include "PanelContent.h"
#include "ShellUi.h"

#include <QWidget>

namespace Zel {

// The table is indexed by the enum's value and an entry can be null, so callers test the result
// before using it.
QWidget* WindowViewPanels::panelOf(ShellPanel which) const
{
    return m_ui.panels[static_cast<int>(which)];
}

void WindowViewPanels::fillLightTree(const std::vector<ZelCore::ZelLight*>& lights)
{
    m_commands.panelContent().fillLightTree(lights);
}

void WindowViewPanels::addLightItem(const QString& name, bool bold, bool on)
{
    m_commands.panelContent().addLightItem(name, bold, on);
}

void WindowViewPanels::deleteLightItem(const QString& name) { m_commands.panelContent().removeLightItem(name); }

void WindowViewPanels::fillSkins(const std::vector<std::string>& skins) { m_commands.panelContent().fillSkins(skins); }

void WindowViewPanels::showLightProperties(Ogre::Light* light)
{
    m_commands.panelContent().showLightProperties(light);
}

void WindowViewPanels::buildObjectPage(Ogre::Entity* entity, int subIndex)
{
    m_commands.panelContent().buildObjectPage(entity, subIndex);
}

void WindowViewPanels::clearProperties() { m_commands.panelContent().clearProperties(); }

void WindowViewPanels::showProduct(Ogre::Entity* entity, int subIndex)
{
    m_commands.panelContent().showProduct(entity, subIndex);
}

void WindowViewPanels::addMaterialToPalette(const ZelCore::ZelEntityEffect& record)
{
    m_commands.panelContent().addMaterialToPalette(record);
}

void WindowViewPanels::removeFromPalette(const QString& entityName)
{
    m_commands.panelContent().removeFromPalette(entityName);
}

// Both arguments are passed on by reference for the panel content to fill; the result is its own
// answer.
bool WindowViewPanels::paletteCurrent(QString& entityName, int& subIndex) const
{
    return m_commands.panelContent().paletteCurrent(entityName, subIndex);
}

// A panel that is open but sits under a hidden parent counts as not shown, since isVisible() takes
// the parents into account.
bool WindowViewPanels::propertiesShown() const
{
    QWidget* panel = panelOf(ShellPanel::Properties);
    return panel && panel->isVisible();
}

// m_editing is called each time and its pointer not kept, because it can become null; the page is
// then None.
PropertyPage WindowViewPanels::propertiesPage() const
{
    EditCommands* edit = m_editing();
    return edit ? edit->state().propertyPage : PropertyPage::None;
}

// The title is set on the widget whether or not it is visible, and is lost if the panel does not
// exist.
void WindowViewPanels::setPropertiesTitle(const QString& title)
{
    if (QWidget* panel = panelOf(ShellPanel::Properties))
        panel->setWindowTitle(title);
}

bool WindowViewPanels::productDetailShown() const
{
    QWidget* panel = panelOf(ShellPanel::ProductDetail);
    return panel && panel->isVisible();
}

} // namespace Zel

/*
 * Passes each request to the panel concerned, or to the PanelContent base when that panel is
 * absent. The panels are held in QPointers and not owned: a pointer turns null when its panel is
 * deleted, so requests arriving during teardown take the same fallback as those arriving before
 * the panel was set. A setter may therefore be called at any point, and each request tests its
 * pointer anew.
 */
#include "WindowPanels.h"

#include "CSpreadSheet.h"
#include "EffectCopyView.h"
#include "EntityViewWidget.h"
#include "PropertiesView.h"
#include "HouseUnitView.h"
#include "ObjectViewWidget.h"
#include "RecentFloorWallSkin.h"

#include <QListWidget>

namespace Zel {

void WindowPanels::setPropertiesView(PropertiesView* view)
{
    m_properties = view;
}

void WindowPanels::setCopyPalette(EffectCopyView* palette)
{
    m_palette = palette;
}

void WindowPanels::setPageType(PropertyPage page)
{
    // The view takes a plain number, so the values of PropertyPage must agree with the view's own
    // page numbers.
    if (m_properties)
        m_properties->setPageType(static_cast<int>(page));
    else
        PanelContent::setPageType(page);
}

void WindowPanels::buildCameraPage(Ogre::Camera* camera)
{
    if (m_properties)
        m_properties->buildCameraPage(camera);
    else
        PanelContent::buildCameraPage(camera);
}

void WindowPanels::buildScenePage(Ogre::SceneManager* scene)
{
    if (m_properties)
        m_properties->buildScenePage(scene);
    else
        PanelContent::buildScenePage(scene);
}

void WindowPanels::buildObjectPage(Ogre::Entity* entity, int subIndex)
{
    if (m_properties)
        m_properties->buildObjectPage(entity, subIndex);
    else
        PanelContent::buildObjectPage(entity, subIndex);
}

void WindowPanels::clearProperties()
{
    if (m_properties)
        m_properties->clearProperties();
    else
        PanelContent::clearProperties();
}

void WindowPanels::refreshObjectPage()
{
    if (m_properties)
        m_properties->refreshObjectPage();
    else
        PanelContent::refreshObjectPage();
}

// This goes to the light list, not the properties view, because the list is what refreshes the
// light being shown. It therefore depends on setLightList.
void WindowPanels::refreshLightPage()
{
    if (m_lights)
        m_lights->refreshShownLight();
    else
        PanelContent::refreshLightPage();
}

void WindowPanels::addMaterialToPalette(const ZelCore::ZelEntityEffect& record)
{
    if (m_palette)
        m_palette->addMaterial(record);
    else
        PanelContent::addMaterialToPalette(record);
}

void WindowPanels::removeFromPalette(const QString& entityName)
{
    if (m_palette)
        m_palette->removeCopy(entityName);
    else
        PanelContent::removeFromPalette(entityName);
}

void WindowPanels::clearCopies()
{
    if (m_palette)
        m_palette->clearCopies();
    else
        PanelContent::clearCopies();
}

// False leaves both outputs as they were when the palette has no current copy, so callers must
// check the result before reading them.
bool WindowPanels::paletteCurrent(QString& entityName, int& subIndex) const
{
    if (!m_palette)
        return PanelContent::paletteCurrent(entityName, subIndex);
    const ZelCore::ZelEntityEffect* copy = m_palette->currentCopy();
    if (!copy)
        return false;
    // A current copy named chair with index 2 gives chair and 2, and the result is true. Both
    // values are copied out at once, so the caller keeps no pointer into the palette.
    entityName = QString::fromStdString(copy->name);
    subIndex = copy->index;
    return true;
}

void WindowPanels::houseListBackToHome()
{
    if (!m_houseLibrary)
        return PanelContent::houseListBackToHome();
    m_houseLibrary->backToHome();
}

HousePictureRequest WindowPanels::housePictureRequest() const
{
    // With no house library the answer is whatever the base returns, so the caller gets a request
    // in either case.
    if (!m_houseLibrary)
        return PanelContent::housePictureRequest();
    // Filled by position: house id, room, colour. The order must follow the fields of
    // HousePictureRequest.
    return {m_houseLibrary->getHouseId(), m_houseLibrary->getRoom(), m_houseLibrary->getColour()};
}

void WindowPanels::openNet()
{
    if (!m_webShop)
        return PanelContent::openNet();
    m_webShop->openNet();
}

void WindowPanels::webProductsBackToHome()
{
    if (!m_webShop)
        return PanelContent::webProductsBackToHome();
    m_webShop->backToHome();
}

void WindowPanels::showProduct(Ogre::Entity* entity, int subIndex)
{
    if (!m_productDetail)
        return PanelContent::showProduct(entity, subIndex);
    m_productDetail->showProduct(entity, subIndex);
}

// One pointer serves every light operation, from the tree and its items to the shown light's
// properties and the drag test, so clearing it sends them all to the base.
void WindowPanels::setLightList(ObjectViewWidget* lights)
{
    m_lights = lights;
}

void WindowPanels::setRecentSkins(RecentFloorWallSkin* skins)
{
    m_skins = skins;
}

void WindowPanels::showLightProperties(Ogre::Light* light)
{
    if (m_lights)
        m_lights->showLightProperties(light);
    else
        PanelContent::showLightProperties(light);
}

void WindowPanels::fillLightTree(const std::vector<ZelCore::ZelLight*>& lights)
{
    if (m_lights)
        m_lights->fillLightTree(lights);
    else
        PanelContent::fillLightTree(lights);
}

void WindowPanels::addLightItem(const QString& name, bool bold, bool on)
{
    if (m_lights)
        m_lights->addLightItem(name, bold, on);
    else
        PanelContent::addLightItem(name, bold, on);
}

void WindowPanels::removeLightItem(const QString& name)
{
    if (m_lights)
        m_lights->removeLightItem(name);
    else
        PanelContent::removeLightItem(name);
}

void WindowPanels::resetLightTree()
{
    if (m_lights)
        m_lights->resetLightTree();
    else
        PanelContent::resetLightTree();
}

// Tells whether a drag came from the light icons by climbing from its source through the parents.
// A drag reported by the list's viewport matches one step up, at the list itself.
bool WindowPanels::isLightDrag(const QObject* source) const
{
    if (!m_lights)
        return PanelContent::isLightDrag(source);
    // The drag starts on the light icon's list (or its viewport).
    for (const QObject* at = source; at; at = at->parent())
        if (at == m_lights->lightIcons())
            return true;
    // Reached when no ancestor is the icon list, and also for a null source, for which the loop
    // never runs.
    return false;
}

void WindowPanels::fillSkins(const std::vector<std::string>& skins)
{
    if (m_skins)
        m_skins->fillSkins(skins);
    else
        PanelContent::fillSkins(skins);
}

// Quotes belong to the shopping list, so this needs setShoppingList to have been called;
// scanUserFolders likewise relies on setProductPanel.
void WindowPanels::requestQuote()
{
    if (m_shoppingList)
        m_shoppingList->requestQuote();
    else
        PanelContent::requestQuote();
}

void WindowPanels::scanUserFolders()
{
    if (m_productPanel)
        m_productPanel->scanUserFolders();
    else
        PanelContent::scanUserFolders();
}

} // namespace Zel

// What the commands ask of the window's panels (PanelContent), forwarded to
// the panel that shows it. The window creates its panels in createPanels and
// gives each one here as it comes; an operation whose panel it was not
// given keeps PanelContent's guard, which logs it as a program error.
#pragma once

#include "CSpreadSheet.h"
#include "EntityViewWidget.h"
#include "HouseUnitView.h"
#include "PanelContent.h"
#include "ProductDetailWebView.h"
#include "WebViewer.h"

#include <QPointer>

namespace Zel {

class EffectCopyView;
class ObjectViewWidget;
class PropertiesView;
class RecentFloorWallSkin;

class WindowPanels : public PanelContent
{
public:
    WindowPanels() = default;
    WindowPanels(const WindowPanels&) = delete;
    WindowPanels& operator=(const WindowPanels&) = delete;

    void setPropertiesView(PropertiesView* view);
    void setCopyPalette(EffectCopyView* palette);
    void setLightList(ObjectViewWidget* lights);
    void setRecentSkins(RecentFloorWallSkin* skins);

    // Property panel.
    void setPageType(PropertyPage page) override;
    void buildCameraPage(Ogre::Camera* camera) override;
    void buildScenePage(Ogre::SceneManager* scene) override;
    void buildObjectPage(Ogre::Entity* entity, int subIndex) override;
    void clearProperties() override;
    void refreshObjectPage() override;
    void refreshLightPage() override;
    // Material copy palette.
    void addMaterialToPalette(const ZelCore::ZelEntityEffect& record) override;
    void removeFromPalette(const QString& entityName) override;
    void clearCopies() override;
    bool paletteCurrent(QString& entityName, int& subIndex) const override;
    // Light list.
    void showLightProperties(Ogre::Light* light) override;
    void fillLightTree(const std::vector<ZelCore::ZelLight*>& lights) override;
    void addLightItem(const QString& name, bool bold, bool on) override;
    void removeLightItem(const QString& name) override;
    void resetLightTree() override;
    bool isLightDrag(const QObject* source) const override;
    // Recent skins.
    void fillSkins(const std::vector<std::string>& skins) override;
    // House library.
    void setHouseLibrary(HouseUnitView* library) { m_houseLibrary = library; }
    void houseListBackToHome() override;
    HousePictureRequest housePictureRequest() const override;
    // Web shop and product detail page.
    void setWebShop(WebViewer* shop) { m_webShop = shop; }
    void setProductDetail(ProductDetailWebView* detail) { m_productDetail = detail; }
    void openNet() override;
    void webProductsBackToHome() override;
    void showProduct(Ogre::Entity* entity, int subIndex) override;
    // Shopping list and product panel.
    void setShoppingList(CSpreadSheet* list) { m_shoppingList = list; }
    void setProductPanel(EntityViewWidget* panel) { m_productPanel = panel; }
    void requestQuote() override;
    void scanUserFolders() override;

private:
    QPointer<PropertiesView> m_properties;
    QPointer<EffectCopyView> m_palette;
    QPointer<ObjectViewWidget> m_lights;
    QPointer<RecentFloorWallSkin> m_skins;
    QPointer<HouseUnitView> m_houseLibrary;
    QPointer<WebViewer> m_webShop;
    QPointer<ProductDetailWebView> m_productDetail;
    QPointer<CSpreadSheet> m_shoppingList;
    QPointer<EntityViewWidget> m_productPanel;
};

} // namespace Zel

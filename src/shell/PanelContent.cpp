#include "PanelContent.h"

#include "NotAvailable.h"

namespace Zel {

void PanelContent::setPageType(PropertyPage) { ZelCore::notAvailableYetOnce("the property panel's pages"); }
void PanelContent::buildCameraPage(Ogre::Camera*) { ZelCore::notAvailableYet("the camera page"); }
void PanelContent::buildScenePage(Ogre::SceneManager*) { ZelCore::notAvailableYet("the scene page"); }
void PanelContent::buildObjectPage(Ogre::Entity*, int) { ZelCore::notAvailableYet("the material page"); }
void PanelContent::clearProperties() { ZelCore::notAvailableYetOnce("clearProperties"); }
void PanelContent::refreshObjectPage() { ZelCore::notAvailableYetOnce("refreshObjectPage"); }
void PanelContent::refreshLightPage() { ZelCore::notAvailableYetOnce("refreshLightPage"); }
void PanelContent::addMaterialToPalette(const ZelCore::ZelEntityEffect&)
{
    ZelCore::notAvailableYetOnce("addMaterialToPalette");
}
void PanelContent::removeFromPalette(const QString&) { ZelCore::notAvailableYetOnce("removeFromPalette"); }
void PanelContent::clearCopies() { ZelCore::notAvailableYetOnce("clearCopies"); }
bool PanelContent::paletteCurrent(QString&, int&) const
{
    ZelCore::notAvailableYetOnce("paletteCurrent");
    return false;
}
void PanelContent::showLightProperties(Ogre::Light*) { ZelCore::notAvailableYet("the light properties"); }
void PanelContent::fillLightTree(const std::vector<ZelCore::ZelLight*>&) { ZelCore::notAvailableYetOnce("fillLightTree"); }
void PanelContent::addLightItem(const QString&, bool, bool) { ZelCore::notAvailableYetOnce("addLightItem"); }
void PanelContent::removeLightItem(const QString&) { ZelCore::notAvailableYetOnce("deleteLightItem"); }
void PanelContent::resetLightTree() { ZelCore::notAvailableYetOnce("resetLightTree"); }
bool PanelContent::isLightDrag(const QObject*) const
{
    ZelCore::notAvailableYetOnce("dragSource");
    return false;
}
void PanelContent::fillSkins(const std::vector<std::string>&) { ZelCore::notAvailableYetOnce("fillSkins"); }
void PanelContent::showProduct(Ogre::Entity*, int) { ZelCore::notAvailableYet("product details"); }
void PanelContent::openNet() { ZelCore::notAvailableYet("the web product list"); }
void PanelContent::webProductsBackToHome() { ZelCore::notAvailableYet("the web product list's start page"); }
void PanelContent::houseListBackToHome() { ZelCore::notAvailableYet("the house list's start page"); }
void PanelContent::requestQuote() { ZelCore::notAvailableYet("the shopping list"); }
void PanelContent::scanUserFolders() { ZelCore::notAvailableYet("the user's own folders in the product panel"); }
HousePictureRequest PanelContent::housePictureRequest() const
{
    ZelCore::notAvailableYet("the house library's picture request");
    return HousePictureRequest();
}

} // namespace Zel

/*
 * Default bodies for the panel operations, used when a subclass does not override them. Each one
 * logs the name of what was asked for and leaves its arguments alone; those with a result return
 * false or an empty request. One helper logs on each call, the other passes a text on to it only
 * the first time, and the texts already told are shared by all PanelContent objects.
 */
#include "PanelContent.h"

#include "EngineLog.h"

#include <mutex>
#include <set>
#include <string>

namespace Zel {

namespace {

// A call whose panel the window has not given: a program error, one line.
void noPanel(const std::string& what)
{
    ZelCore::logError("program error: the window has no panel for " + what);
}

// The same once per run for each text: for calls made on every click or frame.
void noPanelOnce(const std::string& what)
{
    // Static, so the record lasts for the whole run; the mutex guards the set when calls come from
    // several threads.
    static std::mutex lock;
    static std::set<std::string> told;
    {
        // The inner block releases the lock before the log call, so logging never runs while it is
        // held.
        std::lock_guard<std::mutex> guard(lock);
        // insert reports false in second when the text was already there, so a repeat leaves here.
        if (!told.insert(what).second)
            return;
    }
    noPanel(what);
}

} // namespace

void PanelContent::setPageType(PropertyPage) { noPanelOnce("the property panel's pages"); }
void PanelContent::buildCameraPage(Ogre::Camera*) { noPanel("the camera page"); }
void PanelContent::buildScenePage(Ogre::SceneManager*) { noPanel("the scene page"); }
void PanelContent::buildObjectPage(Ogre::Entity*, int) { noPanel("the material page"); }
void PanelContent::clearProperties() { noPanelOnce("clearProperties"); }
void PanelContent::refreshObjectPage() { noPanelOnce("refreshObjectPage"); }
void PanelContent::refreshLightPage() { noPanelOnce("refreshLightPage"); }
void PanelContent::addMaterialToPalette(const ZelCore::ZelEntityEffect&)
{
    noPanelOnce("addMaterialToPalette");
}
void PanelContent::removeFromPalette(const QString&) { noPanelOnce("removeFromPalette"); }
void PanelContent::clearCopies() { noPanelOnce("clearCopies"); }
// On false neither output argument has been written, so a caller must not read them.
bool PanelContent::paletteCurrent(QString&, int&) const
{
    noPanelOnce("paletteCurrent");
    return false;
}
void PanelContent::showLightProperties(Ogre::Light*) { noPanel("the light properties"); }
void PanelContent::fillLightTree(const std::vector<ZelCore::ZelLight*>&) { noPanelOnce("fillLightTree"); }
void PanelContent::addLightItem(const QString&, bool, bool) { noPanelOnce("addLightItem"); }
void PanelContent::removeLightItem(const QString&) { noPanelOnce("deleteLightItem"); }
void PanelContent::resetLightTree() { noPanelOnce("resetLightTree"); }
bool PanelContent::isLightDrag(const QObject*) const
{
    noPanelOnce("dragSource");
    return false;
}
void PanelContent::fillSkins(const std::vector<std::string>&) { noPanelOnce("fillSkins"); }
void PanelContent::showProduct(Ogre::Entity*, int) { noPanel("product details"); }
void PanelContent::openNet() { noPanel("the web product list"); }
void PanelContent::webProductsBackToHome() { noPanel("the web product list's start page"); }
void PanelContent::houseListBackToHome() { noPanel("the house list's start page"); }
void PanelContent::requestQuote() { noPanel("the shopping list"); }
void PanelContent::scanUserFolders() { noPanel("the user's own folders in the product panel"); }
HousePictureRequest PanelContent::housePictureRequest() const
{
    noPanel("the house library's picture request");
    // All three strings are empty, which is how a caller can tell that no house was named.
    return HousePictureRequest();
}

} // namespace Zel

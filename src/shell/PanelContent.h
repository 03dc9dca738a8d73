// What the main window's commands ask of the panels whose content other
// parts of the program bring: the property panel's pages, the light list's
// property set, the product detail page, the web product list, the house
// list, the shopping list and the product panel's user folders. The window
// shows, hides, titles and places the panel frames itself; the content goes
// through here. An operation whose panel the window has not given is a
// program error: it logs "program error: the window has no panel for
// <what>" and changes nothing.
#pragma once

#include "EditorModes.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QObject;

namespace ZelCore {
struct ZelEntityEffect;
struct ZelLight;
}

namespace Ogre {
class Camera;
class Entity;
class Light;
class SceneManager;
}

namespace Zel {

// What the house library's page asked a screenshot for: the house it goes
// to, the room and the colour scheme it shows.
struct HousePictureRequest {
    QString houseId;
    QString room;
    QString colour;
};

class PanelContent
{
public:
    virtual ~PanelContent() = default;

    // Property panel: the page shown (every tool choice sets it, so its
    // stand-in logs once per run) and the pages filled from the scene.
    virtual void setPageType(PropertyPage page);
    virtual void buildCameraPage(Ogre::Camera* camera);
    virtual void buildScenePage(Ogre::SceneManager* scene);
    virtual void buildObjectPage(Ogre::Entity* entity, int subIndex);
    // Nothing shown on the property panel any more.
    virtual void clearProperties();
    // The object page shown brought up to date after an undo or redo.
    virtual void refreshObjectPage();
    // The light list's property set (and the light page) brought up to date
    // after an undo or redo.
    virtual void refreshLightPage();
    // Material copy palette: a copied look, the copies of a deleted object
    // dropped, everything dropped (a new scene), and the copy chosen for
    // pasting (false when none is).
    virtual void addMaterialToPalette(const ZelCore::ZelEntityEffect& record);
    virtual void removeFromPalette(const QString& entityName);
    virtual void clearCopies();
    virtual bool paletteCurrent(QString& entityName, int& subIndex) const;
    // Light list: the properties of one scene light; the scene's lights
    // listed, one added, one removed, back to the fixed rows; whether a drag
    // comes from its light icon.
    virtual void showLightProperties(Ogre::Light* light);
    virtual void fillLightTree(const std::vector<ZelCore::ZelLight*>& lights);
    virtual void addLightItem(const QString& name, bool bold, bool on);
    virtual void removeLightItem(const QString& name);
    virtual void resetLightTree();
    virtual bool isLightDrag(const QObject* source) const;
    // Recent skins: the house's skin schemes listed.
    virtual void fillSkins(const std::vector<std::string>& skins);
    // Product detail page of the selected object.
    virtual void showProduct(Ogre::Entity* entity, int subIndex);
    // Web product list: its browser shown; back to its start page.
    virtual void openNet();
    virtual void webProductsBackToHome();
    // House list: back to its start page for the signed-in user.
    virtual void houseListBackToHome();
    // Shopping list: the scene's products sent for a quote, the page loaded.
    virtual void requestQuote();
    // Product panel: the user's own folders listed.
    virtual void scanUserFolders();
    // House library: the picture request its page made last.
    virtual HousePictureRequest housePictureRequest() const;
};

} // namespace Zel

// The window's panels as the 3D view keeps them up to date: the light list,
// the recent skins, the property panel's pages, the product detail page and
// the material copy palette. A view without a window has none (its host
// gives no ViewPanels) and leaves these out.
#pragma once

#include "EditorModes.h"

#include <string>
#include <vector>

class QString;

namespace Ogre {
class Entity;
class Light;
}

namespace ZelCore {
struct ZelEntityEffect;
struct ZelLight;
}

namespace Zel {

class ViewPanels
{
public:
    virtual ~ViewPanels() = default;

    // Light list: filled from the scene's light records once a load has
    // finished; a row added (a dropped, cloned or restored light); a light's
    // row and record removed.
    virtual void fillLightTree(const std::vector<ZelCore::ZelLight*>& lights) = 0;
    virtual void addLightItem(const QString& name, bool bold, bool on) = 0;
    virtual void deleteLightItem(const QString& name) = 0;
    // Recent skins: the house's skin schemes once a load has finished.
    virtual void fillSkins(const std::vector<std::string>& skins) = 0;
    virtual void showLightProperties(Ogre::Light* light) = 0;
    virtual void buildObjectPage(Ogre::Entity* entity, int subIndex) = 0;
    virtual void clearProperties() = 0;
    virtual void showProduct(Ogre::Entity* entity, int subIndex) = 0;
    // Material copy palette.
    virtual void addMaterialToPalette(const ZelCore::ZelEntityEffect& record) = 0;
    virtual void removeFromPalette(const QString& entityName) = 0;
    // The palette's current entry: entity name and sub-entity index; false
    // when it has none.
    virtual bool paletteCurrent(QString& entityName, int& subIndex) const = 0;
    // Property panel: shown, its page, its title; the product detail page shown.
    virtual bool propertiesShown() const = 0;
    virtual PropertyPage propertiesPage() const = 0;
    virtual void setPropertiesTitle(const QString& title) = 0;
    virtual bool productDetailShown() const = 0;
};

} // namespace Zel

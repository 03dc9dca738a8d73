// What the 3D view's input reaches outside the view: the main window's
// commands, its message boxes and state, and the panels that show the scene.
// The main window implements it; until a command exists there, the default
// body writes "not available yet: <command>" to the log and changes nothing.
#pragma once

#include <QString>

namespace Ogre {
class Entity;
class Light;
}

namespace ZelCore {
struct ZelEntityEffect;
}

namespace Zel {

class EventHandlingOgreWidget;

// Where a drag that enters the 3D view comes from.
enum class DragSource { Other, ProductPanel, LightList };

class ViewCommands
{
public:
    virtual ~ViewCommands() = default;

    // ---- Main-window commands of the key table ------------------------------
    virtual void openScene();
    virtual void closeScene();
    virtual void saveSkin(bool ask, const QString& name);
    virtual void saveScene(bool ask);
    virtual void saveCustomScene();
    virtual void saveAsScene();
    virtual void saveAsModel();
    virtual void saveSingleEffect();
    virtual void closeWindow(bool ask);
    virtual void setToolSelect();
    virtual void setToolMove();
    virtual void setToolRotate();
    virtual void setToolSelMaterial();
    virtual void setToolPanel();
    // Flips the view's collision (the least form: the view's own flag).
    virtual void enableCollision(EventHandlingOgreWidget* view);
    virtual void setProperties();
    virtual void setLightProperties();
    virtual void setCameraProperties();
    virtual void addLight();
    virtual void hideToolWindows(bool hide);
    virtual void toggleToolPanel();
    virtual void toggleWebViewer();
    virtual void toggleSuperFullScreen();
    virtual void readyPrintScreen();
    virtual void transWorld();
    // The indoor-play action: starts the camera-track playback, or stops it
    // when it plays (the least form: the view's own playback).
    virtual void animationControl(EventHandlingOgreWidget* view);

    // ---- Main-window state ---------------------------------------------------
    // 0 imported, 1 opened, 2 new, 3 manual design.
    virtual int sceneSource() const { return 2; }
    // 0 none, 1 pick a material, 2 paste a material.
    virtual int paintMode() const { return m_paintMode; }
    virtual void setPaintMode(int mode) { m_paintMode = mode; }
    virtual bool superFullScreen() const { return false; }
    // The lock and multi-selection remembered when the view loses focus.
    virtual void rememberLock(bool locked) { m_rememberedLock = locked; }
    virtual void rememberMultiSelect(bool on) { m_rememberedMultiSelect = on; }
    bool rememberedLock() const { return m_rememberedLock; }
    bool rememberedMultiSelect() const { return m_rememberedMultiSelect; }

    // ---- Messages --------------------------------------------------------------
    // Modal information box with one OK button.
    virtual void showInfo(const QString& text);
    // Information box of the given kind (0: OK only).
    virtual void showMessage(const QString& text, int kind);

    // ---- Panels ----------------------------------------------------------------
    virtual void addLightItem(const QString& name, bool bold, bool on);
    virtual void deleteLightItem(const QString& name);
    virtual void showLightProperties(Ogre::Light* light);
    virtual void buildObjectPage(Ogre::Entity* entity, int subIndex);
    virtual void clearProperties();
    virtual void showProduct(Ogre::Entity* entity, int subIndex);
    // Material copy palette.
    virtual void addMaterialToPalette(const ZelCore::ZelEntityEffect& record);
    virtual void removeFromPalette(const QString& entityName);
    // The palette's current entry: entity name and sub-entity index; false
    // when it has none.
    virtual bool paletteCurrent(QString& entityName, int& subIndex) const;
    // Property panel: shown, its page type (0 or 12 object pages, 1 to 3
    // light and scene pages), its title; the product detail page shown.
    virtual bool propertiesShown() const { return false; }
    virtual int propertiesPageType() const { return 0; }
    virtual void setPropertiesTitle(const QString& title);
    virtual bool productDetailShown() const { return false; }

    // ---- Drags from the panels and the web pages ---------------------------------
    virtual DragSource dragSource(const QObject* source) const;
    virtual bool panelDragUnderWay() const { return m_panelDrag; }
    virtual void setPanelDragUnderWay(bool on) { m_panelDrag = on; }
    virtual bool webDragUnderWay() const { return m_webDrag; }
    virtual void setWebDragUnderWay(bool on) { m_webDrag = on; }
    virtual void showProductPanel(bool show);
    virtual void showWebPages(bool show);
    // Sets the current product from a link of the service's pages.
    virtual void openProductLink(const QString& url);

protected:
public:
    // Writes "not available yet: <what>" to the log (once per name and run,
    // so that per-move events do not flood it).
    static void notAvailable(const char* what);

private:
    int m_paintMode = 0;
    bool m_panelDrag = false;
    bool m_webDrag = false;
    bool m_rememberedLock = false;
    bool m_rememberedMultiSelect = false;
};

} // namespace Zel

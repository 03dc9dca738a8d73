// Everything the 3D view asks of the window that hosts it, in one pure
// interface: the window's commands that the view's keys run, the window's
// state the view reads, its message boxes, the panels that show what is
// picked, the drags from the panels and web pages, and the services of the
// frame (log window, loading overlay, download pump, statistics, shadows,
// jobs left for after the frame).
//
// The main window implements it (WindowViewHost). A view without a window
// (tests, tools) is given a StandaloneViewHost.
#pragma once

#include "CommandKeys.h"
#include "EditorModes.h"

#include <string>
#include <vector>

struct Operate;

class QObject;
class QSize;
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

class EntityViewWidget;

// Where a drag that enters the 3D view comes from: the product panel, the
// light list, or a page of the service shown by the web shop or the product
// detail page (a product link).
enum class DragSource { Other, ProductPanel, LightList, WebPage };

class ViewHost
{
public:
    virtual ~ViewHost() = default;

    // ---- Window commands run by the view's keys ------------------------------
    // Runs a window command: a command of the key table that the view does
    // not run itself (the file commands, the tools, collision, the property
    // pages, the screenshot, the axis space, the indoor play), or one the
    // view asks for without a row of the table (the manual design's save,
    // the tool windows, the tool panel, the web viewer, super full screen).
    virtual void runCommand(KeyCommand command) = 0;

    // ---- The window's state ----------------------------------------------------
    virtual SceneSource sceneSource() const = 0;
    virtual PaintMode paintMode() const = 0;
    virtual void setPaintMode(PaintMode mode) = 0;
    virtual bool superFullScreen() const = 0;
    // The lock and multi-selection to restore when the view gets its focus back.
    virtual void rememberLock(bool locked) = 0;
    virtual void rememberMultiSelect(bool on) = 0;

    // ---- Messages ----------------------------------------------------------------
    // Modal information box with one OK button.
    virtual void showInfo(const QString& text) = 0;
    // Question box of the given kind (0: OK only).
    virtual void showMessage(const QString& text, int kind) = 0;

    // ---- Panels --------------------------------------------------------------------
    // Light list: filled from the scene's light records once a load has
    // finished; a row added (a dropped, cloned or restored light); a light's
    // row and record removed.
    virtual void fillLightTree(const std::vector<ZelCore::ZelLight*>& lights) = 0;
    virtual void addLightItem(const QString& name, bool bold, bool on) = 0;
    virtual void deleteLightItem(const QString& name) = 0;
    // Recent skins: the house's skin schemes once a load has finished.
    virtual void fillSkins(const std::vector<std::string>& skins) = 0;
    virtual void showLightProperties(Ogre::Light* light) = 0;
    // An undo (redo false) or redo has been taken: the step it took back or
    // applied again (null when there was none). The pages that show scene
    // values show them as they are now, and the user is told which step it was.
    virtual void undoStepTaken(bool redo, const Operate* step) = 0;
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

    // ---- Drags from the panels and the web pages ---------------------------------
    virtual DragSource dragSource(const QObject* source) const = 0;
    virtual bool panelDragUnderWay() const = 0;
    virtual void setPanelDragUnderWay(bool on) = 0;
    virtual bool webDragUnderWay() const = 0;
    virtual void setWebDragUnderWay(bool on) = 0;
    virtual void showProductPanel(bool show) = 0;
    virtual void showWebPages(bool show) = 0;
    // Sets the current product from a link of the service's pages; false
    // when the link is refused (not from the service, names that are not
    // plain names, no scene).
    virtual bool openProductLink(const QString& url) = 0;

    // ---- Frame services ------------------------------------------------------------
    // The product panel whose thumbnails the frame hands over (may be null).
    virtual EntityViewWidget* productPanel() const = 0;
    // The log window follows OGRE's log / shows what was logged meanwhile.
    virtual void attachLogWindow() = 0;
    virtual void flushLogWindow() = 0;
    // The loading overlay over the view: its size, and a call to its
    // animation ("invoke" document) while a load runs.
    virtual void resizeLoading(const QSize& size) = 0;
    virtual void callLoading(const QString& request) = 0;
    // The download pump, the frame statistics, shadow updating.
    virtual void installDownloads(float time) = 0;
    virtual void showFrameStats(float fps, int triangles) = 0;
    virtual void setShadowUpdate(bool on) = 0;
    // Shadows keep updating until every download is done.
    virtual bool downloadsPending() const = 0;
    virtual void setDownloadsPending(bool on) = 0;
    // No product or house download waits.
    virtual bool downloadsDone() const = 0;
    // The jobs commands left for after the frame.
    virtual void runDeferredJobs() = 0;
};

} // namespace Zel

// What the main window's command classes ask of the window: its question
// box, its panels and actions, the 3D view, the content of the panels that
// later parts bring, and a few window-wide services. The main window
// implements it; tests give the commands a window of their own.
#pragma once

#include "ListedWork.h"
#include "TransferFailure.h"

#include <functional>

#include "ShellLayout.h"

class QAction;
class QActionGroup;
class QSize;
class QString;
class QWidget;

namespace Zel {

class PanelContent;
class SaveHouseInfoView;
class ViewControls;

class CommandWindow
{
public:
    virtual ~CommandWindow() = default;

    // Question box: 0 for Yes or OK, 1 for No, 2 for Cancel (kind 1: Yes and
    // No; kind 2: Yes, No and Cancel; otherwise OK alone).
    virtual int showMessage(const QString& text, int kind) = 0;
    // A floating panel frame (null when it is gone).
    virtual QWidget* panel(ShellPanel which) const = 0;
    // An action by member name, and the exclusive group of the two play
    // actions (null when gone).
    virtual QAction* action(const QString& member) const = 0;
    virtual QActionGroup* playActions() const = 0;
    // What the commands may ask of the 3D view (null before it exists and
    // after the teardown).
    virtual ViewControls* view() const = 0;
    // What the panels of later parts show.
    virtual PanelContent& panelContent() const = 0;
    // The signed-in user.
    virtual QString userName() const = 0;
    // Places a panel at the size, centred on the usable screen area.
    virtual void centreOnScreen(QWidget* widget, int width, int height) = 0;
    // The usable screen size the layout was made for.
    virtual QSize screenSize() const = 0;
    // Shadow textures rendered every frame (on) or kept (off).
    virtual void setShadowUpdate(bool on) = 0;
    // The recent-files menu follows the recent-file list.
    virtual void updateRecentFileMenu() = 0;
    // The copy cursor of the material copy mode over the window (off: the
    // arrow again).
    virtual void setCopyCursor(bool on) = 0;
    // The material copy mode ends (its palette and cursor go).
    virtual void endMaterialCopy() = 0;
    // The parent of the commands' own dialogs (the window itself).
    virtual QWidget* dialogParent() = 0;
    // The signed-in account may save and export; a shop account is told it
    // may not ("店铺用户无法操作此功能!") and gets false.
    virtual bool accountMaySave() = 0;
    // The scene was saved with its house picture and the skin scheme's copy
    // of it: the picture goes to the save-house dialog, and the recent-skins
    // panel lists the house's schemes again.
    virtual void houseSaved(const QString& picture, const QString& schemePicture) = 0;
    // The house picture of the listed work `work` (one of the user's own)
    // sent to the service for that work, named `listedName` there; `ended`
    // is told once the upload has ended: whether the service took it, why
    // not in the user's words, and what a refusal of the service says.
    virtual void uploadWorkPicture(
        const QString& picture, const QString& listedName, const ListedWork& work,
        std::function<void(bool sent, const QString& why, TransferRefusal refusal)> ended) = 0;
    // A line on the window's status bar that confirms what a command did.
    virtual void showStatus(const QString& text) = 0;
    // The save-house dialog (null until it exists).
    virtual SaveHouseInfoView* saveHouseDialog() const = 0;
    // The house generated from the floor plan written as the package
    // zipPath, its meshes named after houseName; false when not written.
    virtual bool exportGeneratedHouse(const QString& houseName, const QString& zipPath) = 0;
};

} // namespace Zel

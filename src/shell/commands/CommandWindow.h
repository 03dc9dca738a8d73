// What the main window's command classes ask of the window: its question
// box, its panels and actions, the 3D view, the content of the panels that
// later parts bring, and a few window-wide services. The main window
// implements it; tests give the commands a window of their own.
#pragma once

#include "ShellLayout.h"

class QAction;
class QActionGroup;
class QSize;
class QString;
class QWidget;

namespace Zel {

class EventHandlingOgreWidget;
class PanelContent;
class SaveHouseInfoView;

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
    // The 3D view (null before it exists and after the teardown).
    virtual EventHandlingOgreWidget* view() const = 0;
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
    // The next rendering frame saves the scene with its skins and picture:
    // the scene file (empty: the scene's own), the skin scheme's name and
    // whether the name was confirmed. A request not yet served is replaced.
    virtual void requestSkinSave(const QString& scenePath, const QString& name, bool accepted) = 0;
    // Serves a requested skin save now instead of at the next frame: the
    // scene about to be replaced is written first.
    virtual void runRequestedSave() = 0;
    // A line on the window's status bar that confirms what a command did.
    virtual void showStatus(const QString& text) = 0;
    // The save-house dialog (null until it exists).
    virtual SaveHouseInfoView* saveHouseDialog() const = 0;
};

} // namespace Zel

// The main window as its command classes see it (CommandWindow): the
// window's question box, panels, actions and 3D view, what the panels show,
// the screen the layout was made for, and what a command asks of the window
// around it: shadow updating, the recent-files menu, the copy cursor, the
// account's right to save, the saved house's picture published, the status
// line, the save-house dialog and the house generated from the plan.
#pragma once

#include "CommandWindow.h"

#include <QSize>

#include <functional>

class QMainWindow;

namespace Zel {

class DiagramScene;
class EditCommands;
class EventHandlingOgreWidget;
class SceneSession;
class ShellServices;
class WindowMenus;
class ZelLogin;
struct ShellUi;

class WindowCommandHost : public CommandWindow
{
public:
    // What comes later or goes with the window's teardown (null then), and
    // the usable screen size the layout goes by.
    struct Links {
        std::function<EventHandlingOgreWidget*()> view;
        std::function<SceneSession*()> session;
        std::function<EditCommands*()> editing;
        std::function<ZelLogin*()> login;
        std::function<SaveHouseInfoView*()> saveHouseDialog;
        std::function<DiagramScene*()> plan;
        std::function<QSize()> screenSize;
    };
    // The window's panels, actions and transfer windows are ui's; panels:
    // what the panels show unless setPanelContent gives another.
    WindowCommandHost(QMainWindow& window, const ShellUi& ui, WindowMenus& menus, PanelContent& panels,
                      const ShellServices& account, Links links);
    ~WindowCommandHost() override;

    int showMessage(const QString& text, int kind) override;
    QWidget* panel(ShellPanel which) const override;
    QAction* action(const QString& member) const override;
    QActionGroup* playActions() const override;
    ViewControls* view() const override;
    // Never null: the window's own content, whose operations log until
    // their panel exists, or the one setPanelContent gave.
    PanelContent& panelContent() const override { return *m_panelContent; }
    QString userName() const override;
    void centreOnScreen(QWidget* widget, int width, int height) override;
    QSize screenSize() const override;
    void setShadowUpdate(bool on) override;
    void updateRecentFileMenu() override;
    void setCopyCursor(bool on) override;
    void endMaterialCopy() override;
    QWidget* dialogParent() override;
    bool accountMaySave() override;
    void houseSaved(const QString& picture, const QString& schemePicture) override;
    void uploadWorkPicture(const QString& picture, const QString& listedName, const ListedWork& work,
                           std::function<void(bool sent, const QString& why, TransferRefusal refusal)> ended) override;
    void showStatus(const QString& text) override;
    SaveHouseInfoView* saveHouseDialog() const override;
    bool exportGeneratedHouse(const QString& houseName, const QString& zipPath) override;

    // Puts another content in place of the window's own (not owned; null:
    // the window's own again).
    void setPanelContent(PanelContent* content);
    // Shadows are updated every frame.
    bool shadowUpdate() const { return m_shadowUpdate; }

private:
    QMainWindow& m_window;
    const ShellUi& m_ui;
    WindowMenus& m_menus;
    PanelContent& m_windowPanels;
    PanelContent* m_panelContent;
    const ShellServices& m_account;
    Links m_links;
    bool m_shadowUpdate = false;
};

} // namespace Zel

// The main window: creates the scene session, the 3D view, the panels, the
// command objects and the frame timer, places them and wires them together;
// it decides nothing itself. What the window's parts ask of it is answered
// by classes of their own that the window owns:
//   WindowShellServices  the service, the user and the session token
//                        (ShellServices, for the online dialogs)
//   WindowCommandHost    the commands' window (CommandWindow)
//   WindowToolButtons    the floating tool buttons' host (ToolButtonHost)
//   WindowViewHost       the 3D view's host (ViewHost)
//   WindowHouseLibrary, WindowSaveHouse, WindowShoppingList  the hosts of
//                        the house library, the save-house dialog and the
//                        shopping list
//   WindowMenus          the actions and menus made from their tables
//   WindowScreenModes    the full-screen modes
//   ProgramCommands      the log, settings, help and sign-in commands
//   FrameTimer           the frame timer, paused under a modal dialog
//   FrameStatsLabels     the frame rate and triangles of the last frame
// The commands live in plain classes (commands/): scene files and their
// saves, editing, camera and view, transfers, the screenshot, the export
// and the quit question.
//
// The implementation is spread over OgreMainWindow*.cpp by topic:
//   OgreMainWindow.cpp          construction, start-up, the parts, teardown
//   OgreMainWindowLayout.cpp    panels, central area, tool buttons
//   OgreMainWindowPlan.cpp      the plan scene, its toolbox and commands
#pragma once

#include "ShellUi.h"

#include <QMainWindow>
#include <QSize>
#include <QString>

#include <memory>

class QCloseEvent;
class QMenu;
class QTimer;

namespace ZelCore {
class OgreEditorSystem;
}

namespace Zel {

class CameraCommands;
class CustomerServiceView;
class DiagramScene;
class EditCommands;
class EntityViewWidget;
class EventHandlingOgreWidget;
class ExportCommands;
class FrameStatsLabels;
class FrameTimer;
class GraphicsSettingsWidget;
class LoadingOverlay;
class PlanDesignCommands;
class PlanToolbox;
class ProgramCommands;
class RecentFiles;
class SaveHouseInfoView;
class SceneFileCommands;
class SceneSaveCommands;
class SceneSession;
class ScreenshotCommands;
class TransferCommands;
class WindowCommandHost;
class WindowHouseLibrary;
class WindowScreenModes;
class WindowShellServices;
class WindowToolButtons;
class ZelLogView;
class ZelLogin;
class ZelPorter;

class OgreMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    OgreMainWindow();
    ~OgreMainWindow() override;

    // Second construction step, after a successful sign-in.
    bool init();
    // Shows the window at its start size, then maximised.
    void showStartWindow();

    // ---- The parts the window made (null once torn down) ---------------------------
    SceneSession* session() const;
    ZelCore::OgreEditorSystem* engine() const;
    EventHandlingOgreWidget* view() const;
    SceneFileCommands* sceneFiles() const;
    SceneSaveCommands* sceneSaves() const;
    EditCommands* editCommands() const;
    CameraCommands* cameraCommands() const;
    TransferCommands* transfers() const;
    ScreenshotCommands* screenshots() const;
    ExportCommands* exporter() const;
    // What the house library asks of the window (its desktop browser too).
    WindowHouseLibrary* houseLibraryHost() const;
    RecentFiles* recentFiles() const;
    ZelLogView* logView() const;
    EntityViewWidget* productPanel() const;
    LoadingOverlay* loadingOverlay() const;
    CustomerServiceView* customerService() const;
    SaveHouseInfoView* saveHouseDialog() const;
    // The frame timer's timer (null once torn down).
    QTimer* frameTimer() const;
    DiagramScene* planScene() const;

    // ---- The parts that live as long as the window ----------------------------------
    // The service, the user and the session token.
    WindowShellServices& account() const;
    // What the commands ask of the window (the panels' content among it).
    WindowCommandHost& commandHost() const;
    WindowToolButtons& toolButtons() const;
    WindowScreenModes& screenModes() const;
    ProgramCommands& programCommands() const;
    // The frame timer, which asks the 3D view for its frames.
    FrameTimer& frames() const;
    GraphicsSettingsWidget* graphicsSettings() const { return m_children.graphicsSettings; }
    // The frame rate and triangles labels (null before init).
    FrameStatsLabels* frameStats() const;
    ZelLogin* login() const;
    PlanDesignCommands* planCommands() const { return m_children.planCommands; }
    // Actions, menus, panels, buttons and the central area.
    const ShellUi& ui() const { return m_ui; }
    // Actions and menus by member name ("openSceneAction", "fileMenu").
    QAction* action(const QString& member) const;
    QMenu* menu(const QString& member) const;
    // A floating panel frame (null after the teardown).
    QWidget* panel(ShellPanel which) const;
    // The usable screen size the layout and the commands go by, measured by
    // init.
    QSize screenSize() const { return m_screenSize; }
    void setScreenSize(const QSize& size) { m_screenSize = size; }

public slots:
    // The teardown: the quit question (when asked), the recent files saved,
    // a running load waited for, then every part in its order.
    bool closeWindow(bool ask);
    bool closeWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Parts;
    struct Hosts;

    // Files every file below folder in the engine's local-resource map.
    // Sweeps what fetches of houses cut short left in the house library.
    void sweepLibraryLeftovers();
    void scanLocalLibrary(const QString& folder);
    // Layout steps, in the order init runs them.
    void createPanels();
    // The property panel and the material copy palette, given to the
    // window's panel content and wired to the commands.
    void createPropertyPanels();
    void createWebPanels();
    // Files a panel under its slot and gives it the title and place the
    // layout has for it on this screen.
    void placePanel(ShellPanel which, QWidget* panel);
    void createViews();
    void hidePanels();
    void createToolButtons();
    void createStatsAndTransferWindows();
    void createPlanScene();

    // Objects released in reverse order of declaration: the parts the
    // teardown goes through (when closeWindow has not run), the sign-in
    // dialog, the hosts the parts and the view hold on to, and last the
    // porter the engine calls back through.
    std::unique_ptr<ZelPorter> m_porter;
    std::unique_ptr<Hosts> m_hosts;
    std::unique_ptr<ZelLogin> m_login;
    std::unique_ptr<Parts> m_parts;

    ShellUi m_ui;
    // Children of the window that live as long as it does.
    struct Children {
        GraphicsSettingsWidget* graphicsSettings = nullptr;
        PlanToolbox* planToolbox = nullptr;
        PlanDesignCommands* planCommands = nullptr;
    } m_children;
    // Usable screen size, measured by init; panel geometry derives from it.
    QSize m_screenSize{0, 0};
};

} // namespace Zel

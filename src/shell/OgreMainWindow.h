// The main window: creates the scene session, the 3D view, the panels, the
// command objects and the 1 ms frame timer, and wires them together. Its
// commands live in plain classes (commands/): scene files, editing, camera
// and view, transfers; the window answers their narrow CommandWindow
// interface and the 3D view's ViewHost (through WindowViewHost).
//
// The implementation is spread over OgreMainWindow*.cpp by topic:
//   OgreMainWindow.cpp          construction, start-up, shutdown, title, user
//   OgreMainWindowLayout.cpp    panels, central area, tool buttons, full screen
//   OgreMainWindowActions.cpp   actions and menus, help, log and settings commands
//   OgreMainWindowFrame.cpp     frame timer, frame services, jobs left for the frame
//   OgreMainWindowPlan.cpp      the plan scene, its toolbox and commands
//   OgreMainWindowScreenshot.cpp the screenshot and its job after the frame
//   OgreMainWindowExport.cpp    the export to a stand-alone viewer program
#pragma once

#include "CommandWindow.h"
#include "DesktopBrowser.h"
#include "EditorModes.h"
#include "QImageButtonP.h"
#include "SaveFileDialog.h"
#include "ShellServices.h"
#include "ShellUi.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
#include <memory>

class QLabel;
class QTimer;
class QProgressDialog;
class QMenu;
class QCloseEvent;

namespace ZelCore {
class OgreEditorSystem;
}

namespace Zel {

class CameraCommands;
class DiagramScene;
class EditCommands;
class EntityViewWidget;
class EventHandlingOgreWidget;
class GraphicsSettingsWidget;
class RecentFiles;
class LoadingOverlay;
class HttpUpload;
class PanelContent;
class PlanDesignCommands;
class PlanToolbox;
class SaveHouseInfoView;
class SceneFileCommands;
class SceneSaveCommands;
class SceneSession;
class TransferCommands;
class WindowHouseLibrary;
class WindowPanels;
class WindowViewHost;
class ZelLogView;
class ZelLogin;
class ZelPorter;
struct ShellActionRow;

// The panels and dialogs a screenshot hides and brings back.
constexpr int kScreenshotPanelCount = 13;

class OgreMainWindow : public QMainWindow,
                       public ShellServices,
                       public CommandWindow,
                       public ToolButtonHost
{
    Q_OBJECT
public:
    OgreMainWindow();
    ~OgreMainWindow() override;

    // Second construction step, after a successful sign-in.
    bool init();
    // Shows the window at its start size, then maximised.
    void showStartWindow();

    // ---- Title, service and user ------------------------------------------------
    void setSceneTitle(const QString& name);
    QString serverUrl() const override { return m_serverUrl; }
    QString userName() const override { return m_userName; }
    void setUserName(const QString& name) override;
    QByteArray sessionToken() const override { return m_sessionToken; }
    void setSessionToken(const QByteArray& token) override { m_sessionToken = token; }

    // ---- The parts the window made (null once torn down) ---------------------------
    SceneSession* session() const;
    ZelCore::OgreEditorSystem* engine() const;
    EventHandlingOgreWidget* view() const override;
    SceneFileCommands* sceneFiles() const;
    SceneSaveCommands* sceneSaves() const;
    EditCommands* editCommands() const;
    CameraCommands* cameraCommands() const;
    TransferCommands* transfers() const;
    // What the house library asks of the window (its desktop browser too).
    WindowHouseLibrary* houseLibraryHost() const;
    GraphicsSettingsWidget* graphicsSettings() const { return m_graphicsSettings; }
    RecentFiles* recentFiles() const;
    ZelLogView* logView() const;
    EntityViewWidget* productPanel() const;
    LoadingOverlay* loadingOverlay() const;
    QTimer* frameTimer() const;
    QLabel* fpsLabel() const { return m_fpsLabel; }
    QLabel* trianglesLabel() const { return m_trianglesLabel; }
    QProgressDialog* exportProgress() const { return m_exportProgress.get(); }
    ZelLogin* login() const { return m_login.get(); }
    ZelPorter* porter() const { return m_porter.get(); }
    DiagramScene* planScene() const;
    PlanDesignCommands* planCommands() const { return m_planCommands; }
    // Actions, menus, panels, buttons and the central area.
    const ShellUi& ui() const { return m_ui; }
    // Actions and menus by member name ("openSceneAction", "fileMenu").
    QAction* action(const QString& member) const override;
    QMenu* menu(const QString& member) const;
    // A floating panel frame (null after the teardown).
    QWidget* panel(ShellPanel which) const override;
    QActionGroup* playActions() const override { return m_ui.animationGroup; }
    // What the panels show: the commands fill them through this (never
    // null; the window's WindowPanels, whose operations log until their
    // panel exists). setPanelContent puts another content in its place (the
    // window does not own it; null: its own again).
    PanelContent& panelContent() const override { return *m_panelContent; }
    void setPanelContent(PanelContent* content);
    // The usable screen size the layout and the commands go by, measured by
    // init.
    QSize screenSize() const override;
    void setScreenSize(const QSize& size);

    // ---- Services of the commands and the 3D view -------------------------------
    int showMessage(const QString& text, int kind) override;
    void centreOnScreen(QWidget* widget, int width, int height) override;
    void setShadowUpdate(bool on) override;
    bool shadowUpdate() const { return m_shadowUpdate; }
    void updateRecentFileMenu() override;
    void setCopyCursor(bool on) override;
    // The loading overlay over the 3D view.
    bool isLoadingShown() const;
    void showLoading();
    void hideLoading();
    // The frame rate and triangles of the last frame in the stats panel.
    void showFrameStats(float fps, int triangles);
    // Jobs requested by commands, run after the frame: screenshot, then
    // merge, in this order.
    void runDeferredJobs();
    // The screenshot's half that runs after the frame: the picture written
    // to screenshotPath(), then saved under a name the user chooses or left
    // for the upload; the panels and tool buttons come back in any case.
    void saveScreenshot();
    // A screenshot was requested that no frame has taken yet.
    bool screenshotPending() const { return m_deferred.screenshot; }
    // The screenshot's picture: the program folder, the scene's resource
    // group name, ".jpg".
    QString screenshotPath() const;
    // Sends the screenshot's picture to the house the house library asked
    // it for, through the upload window (shown, it says when it is done).
    void uploadScreenshot(const QString& picture);
    // The upload window the screenshot goes through (tests give their own;
    // null gives none).
    void setUploadWindow(HttpUpload* upload);
    // The save dialog of the screenshot and the export; tests answer it.
    SaveFileDialog saveFileDialog = runSaveFileDialog;
    // Where the export makes the temporary folder it writes the scene's
    // copy and the index in (empty: the system's temporary folder); tests
    // give their own.
    QString exportWorkPlace;
    // Every floating tool button shown or hidden; the 3D view activated.
    void hideToolWindows(bool hide);
    // The frame-stats panel alone shown or hidden.
    void toggleToolPanel();
    bool superFullScreen() const { return m_ui.superFullScreen; }
    // The lock and multi-selection the 3D view had when it lost its focus,
    // given back when a tool button returns the focus.
    void rememberLock(bool locked);
    void rememberMultiSelect(bool on);
    // The help web site: the "Help/url" setting, else the built-in address.
    QUrl helpUrl() const;
    // Opens the help site in the desktop's browser; tests answer in its place.
    BrowserOpener desktopBrowser = openWithDesktopServices;
    // The customer-service page: the "CustomerService/url" setting, else
    // "duihua.aspx" on the service the program signed in to (serInfo.ini);
    // empty (logged) when the setting is not an http or https address.
    QString customerServiceUrl() const;
    // The customer-service page loaded from its start and shown.
    void openCustomerService();

    // ---- Floating tool buttons (ToolButtonHost) ------------------------------------
    void runToolButtonCommand(ToolButton::Id id) override;
    QString currentToolTip(ToolButton::Id id) const override;
    void restoreViewEditingState() override;
    void activateView() override;
    void endMaterialCopy() override;
    QWidget* dialogParent() override { return this; }
    bool accountMaySave() override;
    void houseSaved(const QString& picture, const QString& schemePicture) override;
    void uploadWorkPicture(const QString& picture, const QString& listedName, const ListedWork& work,
                           std::function<void(bool sent, const QString& why)> ended) override;
    LocalWorkRecord& workRecord() override;
    SaveHouseInfoView* saveHouseDialog() const override;
    bool exportGeneratedHouse(const QString& houseName, const QString& zipPath) override;
    void showStatus(const QString& text) override;

public slots:
    void timerLoop();
    void relogin();
    void showLogDlg();
    void showGraphicsCfgDlg();
    void searchLog();
    void toggleLogMessages();
    void toggleFullScreen();
    void toggleSuperFullScreen();
    // The teardown: the question (when asked), the recent files saved, a
    // running load waited for, then every part in its order.
    bool closeWindow(bool ask);
    bool closeWindow();
    void showHelp();
    // A screenshot: the panels and tool buttons hidden, the picture taken
    // after the next frame.
    void readyPrintScreen();
    // The open design exported to a stand-alone viewer program.
    void exportSceneToExe();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Parts;

    // Reads the service address from "serInfo.ini" in the program folder.
    void readServerUrl();
    // Files every file below folder in the engine's local-resource map.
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
    void createActions();
    void createMenus();
    void createViews();
    void hidePanels();
    void createToolButtons();
    void createStatsAndTransferWindows();
    void createPlanScene();
    // A menu's style sheet and rounded shape.
    void setMenuStyle(QMenu* menu);
    QAction* makeAction(const ShellActionRow& row);
    // The object whose slot an action row names (the window or a command).
    QObject* receiverOf(const char* slot) const;
    // The house-design actions reach the plan commands once they exist.
    void connectPlanActions();
    // What the window does around a load the session runs.
    void onLoadStarted();
    void onSceneLoaded();
    void refreshShadows();
    // The quit question: for a scene that changed since it was saved, save
    // (quitting once it is saved), leave it, or stay; otherwise the plain
    // question. True when the program may quit.
    bool mayQuit();
    // Quits without asking once the house picture a save sent is up (or
    // after a few seconds); from the event loop.
    void quitOnceSent();
    bool uploadRunning() const;
    // Frames resume once no modal dialog is up any more.
    void resumeFrames();
    bool viewIdle() const;

    // Objects released in reverse order of declaration: the parts the
    // teardown goes through (when closeWindow has not run), the 3D view's
    // host, the window's panel content, the sign-in dialog, the export
    // progress, and last the porter the engine calls back through.
    std::unique_ptr<ZelPorter> m_porter;
    std::unique_ptr<QProgressDialog> m_exportProgress;
    std::unique_ptr<ZelLogin> m_login;
    std::unique_ptr<WindowPanels> m_panels;
    std::unique_ptr<WindowViewHost> m_viewHost;
    std::unique_ptr<Parts> m_parts;

    PanelContent* m_panelContent = nullptr;
    ShellUi m_ui;
    // Children of the window that live as long as it does.
    GraphicsSettingsWidget* m_graphicsSettings = nullptr;
    QLabel* m_trianglesLabel = nullptr;
    QLabel* m_fpsLabel = nullptr;
    PlanToolbox* m_planToolbox = nullptr;
    PlanDesignCommands* m_planCommands = nullptr;

    QString m_serverUrl;
    QString m_userName;
    // The last sign-in's session: in memory only.
    QByteArray m_sessionToken;
    // Usable screen size, measured by init; panel geometry derives from it.
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_shadowUpdate = false;
    // Jobs requested by commands that the frame serves.
    struct DeferredJobs {
        bool screenshot = false;
        // Whether each panel a screenshot hides was visible when it was
        // requested: product panel, scene tree, light list, property panel,
        // house library, recent skins, shopping list, graphics settings,
        // save house, material copy, customer service, product detail, web
        // shop.
        std::array<bool, kScreenshotPanelCount> panelVisibility{};
    } m_deferred;
    // A round of deferred jobs is under way.
    bool m_runningDeferredJobs = false;
    // The modal dialog the frames last paused for: the 3D view is drawn
    // again once for each new one.
    QPointer<QWidget> m_pausedUnder;
};

} // namespace Zel

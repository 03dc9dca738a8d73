// The main window: owns the engine singleton, the 3D view, the panels and
// the 1 ms frame timer, and serves the requests that commands leave for the
// frame.
//
// Its state is kept in a few small records by concern (scene, view,
// transfers, account); the panels are plain members because every panel
// and the 3D view reach each other through them. The implementation is
// spread over OgreMainWindow*.cpp by topic:
//   OgreMainWindow.cpp          construction, start-up and shutdown
//   OgreMainWindowFrame.cpp     frame services and the jobs left for the frame
//   OgreMainWindowScene.cpp     scene title and the local library
//   OgreMainWindowAccount.cpp   service address, signed-in user, message boxes
//   OgreMainWindowTransfers.cpp the download pump
//   OgreMainWindowFiles.cpp     opening, closing and importing scenes
//   OgreMainWindowCommands.cpp  edit tools, property pages, panels, undo
//   OgreMainWindowCamera.cpp    camera modes, viewpoints, track play, labels
//   OgreMainWindowMerge.cpp     the scene merge command and the frame's merge
#pragma once

#include "QImageButtonP.h"
#include "SaveFileDialog.h"
#include "SceneOpenDialog.h"
#include "SceneSession.h"
#include "ShellServices.h"
#include "ShellUi.h"
#include "ViewCommands.h"
#include "ViewportHost.h"

#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QProgressDialog;
class QAbstractButton;
class QAction;
class QMenu;
class QCloseEvent;
class QDockWidget;

namespace ZelCore {
class OgreEditorSystem;
class OperateObject;
}

namespace Zel {

class ZelLogin;
class ZelLogView;
class ZelPorter;
class GraphicsSettingsWidget;
class EventHandlingOgreWidget;
class EntityViewWidget;
class LoadingOverlay;
class DiagramItems;
class DiagramScene;
class PlanToolbox;
class PlanDesignCommands;
struct ShellActionRow;
class PanelContent;
class WindowViewCommands;
class CombineScene;

// The open scene and the requests about it that the frame serves.
struct MainWindowScene {
    // How the open scene came about: 0 imported, 1 opened from a file,
    // 2 none, 3 built by the manual house design.
    int sceneSource = 2;
    // The open scene needs no saving.
    bool sceneOpen = false;
    // The open scene changed only in its floor and wall skins.
    bool skinOnlyChange = false;
    // A scene merge was prepared; the frame runs it.
    bool mergePending = false;
    // A skin-scheme save with house picture was requested; the three
    // members beside it carry the request.
    bool skinSavePending = false;
    bool skinSaveAccepted = false;
    QString skinSaveScenePath;
    QString skinSaveName;
    // Where the scene-file open dialog starts.
    QString programFolder;
    // The download pump applied the house skin of the open scene.
    bool houseSkinApplied = false;
    // The house folder the last import created (only that one is ever
    // deleted when its scene is discarded unsaved).
    QString importedHouseFolder;
    // That folder, once its scene was discarded: deleted after the scene is
    // replaced.
    QString discardedHouseFolder;
    // The progress dialog of the merge requested last (a child of the
    // window; the next request replaces it).
    CombineScene* mergeDialog = nullptr;
};

// The panels and dialogs a screenshot hides and brings back.
constexpr int kScreenshotPanelCount = 13;

// What the 3D view shows and how.
struct MainWindowView {
    // Material copy mode: 0 none, 1 pick a material, 2 paste the copy.
    int paintMode = 0;
    // Usable screen size, measured by init; panel geometry derives from it.
    int screenWidth = 0;
    int screenHeight = 0;
    bool shadowUpdate = false;
    // A screenshot was requested; the frame serves it.
    bool screenshotPending = false;
    // Whether each panel a screenshot hides was visible when it was
    // requested: product panel, scene tree, light list, property panel,
    // house library, recent skins, shopping list, graphics settings, save
    // house, material copy, customer service, product detail, web shop.
    std::array<bool, kScreenshotPanelCount> panelVisibility{};
};

// The editing and view commands' own state.
struct MainWindowEditing {
    // A camera-track play was started from the play actions and not yet
    // stopped (one flag for indoor and outdoor play).
    bool animationPlaying = false;
    // The colour sliders pass their values to the colour panel only while
    // this is set.
    bool colourSlidersArmed = false;
    // The page the property panel was last given: 0 object and material,
    // 1 none, 10 camera, 11 scene.
    int propertyPage = 1;
    // The house dock that displayHouse shows; none exists yet.
    QDockWidget* houseDock = nullptr;
};

// Product and house downloads and uploads.
struct MainWindowTransfers {
    // Addresses of house packages waiting to be downloaded, in order.
    std::list<QString> houseDownloadQueue;
    // Shadows keep updating until every download is done.
    bool downloadsPending = false;
    // The next finished upload removes its temporary picture.
    bool deleteUploadedThumb = false;
};

// The online service and the signed-in user.
struct MainWindowAccount {
    QString serverUrl;
    QString userName;
};

class OgreMainWindow : public QMainWindow, public ShellServices, public ViewportHost, public ToolButtonHost
{
    Q_OBJECT
public:
    OgreMainWindow();
    ~OgreMainWindow() override;

    // Second construction step, after a successful sign-in.
    bool init();

    // Reads the service address from "serInfo.ini" in the program folder.
    void readServerUrl();
    // Files every file below folder in the engine's local-resource map.
    void scanLocalLibrary(const QString& folder);

    int showMessage(const QString& text, int kind);
    void setSceneTitle(const QString& name);

    // The service's base address and the signed-in user.
    QString serverUrl() const override { return m_account.serverUrl; }
    QString userName() const override { return m_account.userName; }
    void setUserName(const QString& name) override;

    // Frame services.
    void installDownloads(float time) override;
    void showFrameStats(float fps, int triangles) override;
    void setShadowUpdate(bool on) override;
    // Pending product downloads of the editing controller.
    int pendingDownloadCount() const;
    // Jobs requested by commands, run after the frame: screenshot, merge,
    // skin save, in this order.
    void runDeferredJobs() override;
    // The screenshot's half that runs after the frame: the picture written
    // to screenshotPath(), then saved under a name the user chooses or left
    // for the upload; the panels and tool buttons come back in any case.
    void saveScreenshot();
    // The screenshot's picture: the program folder, the scene's resource
    // group name, ".jpg".
    QString screenshotPath() const;
    // The export's first step: the floor and wall skins changed in the open
    // scene recorded as the skin scheme "tempSkin".
    void recordCurrentSkins();

    // What else the 3D view asks of its window.
    QWidget* viewWidget() const override;
    EntityViewWidget* productPanel() const override { return entityView; }
    void attachLogWindow() override;
    void flushLogWindow() override;
    bool isLoadingShown() const override;
    void showLoading() override;
    void hideLoading() override;
    void resizeLoading(const QSize& size) override;
    void callLoading(const QString& request) override;
    void setDownloadsPending(bool on) override { transfers.downloadsPending = on; }
    bool downloadsPending() const override { return transfers.downloadsPending; }
    bool downloadsDone() const override;

    ZelCore::OgreEditorSystem* engine() const;
    // The scene session (null after the teardown).
    SceneSession* session() const { return m_session.get(); }
    QTimer* timer() const { return frameTimer; }

    // State other parts of the program read and write, by concern.
    MainWindowScene scene;
    MainWindowView view;
    MainWindowTransfers transfers;
    MainWindowEditing editing;

    // Objects created by the constructor, released in reverse order of
    // declaration: the sign-in dialog, then the scene session with the
    // engine, then the porter the engine calls back through.
    std::unique_ptr<ZelPorter> porter;
private:
    std::unique_ptr<SceneSession> m_session;
public:
    std::unique_ptr<ZelLogin> login;

    // Panels and widgets, owned through their Qt parent (this window).
    GraphicsSettingsWidget* graphicsSettings = nullptr;
    ZelLogView* logView = nullptr;
    EventHandlingOgreWidget* ogreWidget = nullptr;
    EntityViewWidget* entityView = nullptr;
    LoadingOverlay* loadingOverlay = nullptr;
    QLabel* trianglesLabel = nullptr;
    QLabel* fpsLabel = nullptr;
    QTimer* frameTimer = nullptr;
    // Progress of the export to a stand-alone program; no parent, hidden.
    QProgressDialog* exportProgress = nullptr;

    // Floating tool buttons (ToolButtonHost).
    void runToolButtonCommand(int id) override;
    void restoreViewEditingState() override;
    void activateView() override;
    void endMaterialCopy() override;

    // Layout steps, in the order init runs them.
    void createPanels();
    void createActions();
    void createMenus();
    void createViews();
    void hidePanels();
    void createToolButtons();
    void createStatsAndTransferWindows();
    // Shows the window at its start size, then maximised.
    void showStartWindow();
    // Every floating tool button shown or hidden; the 3D view activated.
    void hideToolWindows(bool hide);
    // The frame-stats panel alone shown or hidden.
    void toggleToolPanel();
    // A menu's style sheet and rounded shape.
    void setMenuStyle(QMenu* menu);
    // ---- Opening, closing and importing scenes ----------------------------------
    // The recent-files menu refilled from the recent-file list.
    void updateRecentFileMenu();
    // The save question before the scene is replaced: true when the caller
    // may go on (the scene was then replaced by an empty one, or saved).
    // With discardLater, a No replaces nothing yet: *discardLater is set
    // and the caller runs discardScene once it knows it goes on.
    bool askSaveAndReset(bool* discardLater = nullptr);
    // What the save question's No does: the scene is replaced by an empty one.
    void discardScene();
    // Asks for a file with the open dialog: caption and one filter pair
    // (description, patterns). The chosen path, empty when cancelled.
    std::string openSceneDialog(const QString& caption, const std::vector<std::string>& filter);
    // Loads a house file the online house library fetched or chose, under
    // the given scene name (the callers asked the save question already).
    void onSceneOpened(QString path, QString name);
    // The per-scene interface state back to its start.
    void resetSceneUi();
    // An imported scene discarded unsaved: its files leave the local library
    // and the house folder its import created is deleted.
    void unloadImportedHouse();
    // Deletes a folder with everything below it (never through a link).
    static bool removeFolderTree(const QString& folder);
    // The open dialog itself; tests answer it in its place.
    OpenFileDialog openFileDialog = runOpenFileDialog;
    // The save dialog of the screenshot and the export; tests answer it.
    SaveFileDialog saveFileDialog = runSaveFileDialog;
    // Actions and menus by member name ("openSceneAction", "fileMenu").
    QAction* action(const QString& member) const;
    QMenu* menu(const QString& member) const;
    // The help web site: the "Help/url" setting, else the built-in address.
    QUrl helpUrl() const;

    // The plan scene, its toolbox and the house-design commands.
    void createPlanScene();
    DiagramScene* planScene() const;

    // Actions, menus, panels, buttons and the central area.
    ShellUi ui;

    // Editing and view commands that are no slots.
    // Property page 1 and the select tool (the property panel was closed).
    void resetPropertyPanel();
    // Shows the panel when hidden, hides it when shown.
    void toggleWebViewer();
    void toggleRecentSkins();
    void toggleHouseUnitView();
    // The free camera (when another mode is on), then the next viewpoint.
    void showNextViewPoint();
    // Puts the colour sliders at the colour's values (0 to 1 each) without
    // passing them on, recolours the selection and arms the sliders.
    void setColourSliders(float hue, float saturation, float brightness);
    // The next click in the 3D view picks a material to copy.
    void startMaterialCopy();
    // What the panels of other parts of the program show: the commands fill
    // them through this (never null; a stand-in that logs until the panels
    // exist). The window does not own a content given here.
    PanelContent* panelContent() const { return m_panelContent; }
    void setPanelContent(PanelContent* content);
    // A floating panel frame (null after the teardown).
    QWidget* panel(ShellPanel which) const;

public slots:
    void itemInserted(DiagramItems* item);
    void buttonGroupClicked(int id);
    void backgroundButtonGroupClicked(QAbstractButton* button);
    void timerLoop();
    void setCameraProperties();
    void setScenemanger();
    void setProperties();
    void setResources();
    void setToolSelMaterial();
    void setToolSelect();
    void setToolMove();
    void setToolRotate();
    void readyPrintScreen();
    void setToolPanel();
    void relogin();
    void openScene();
    void displayHouse();
    void transWorld();
    void redoOperate();
    void undoOperate();
    void setLightProperties();
    void addLight();
    void showLogDlg();
    void showGraphicsCfgDlg();
    void searchLog();
    void toggleLogMessages();
    void viewModeIndexChanged(int index);
    void toggleFullScreen();
    void toggleSuperFullScreen();
    void saveSkin(bool accepted, QString name);
    void saveSkin(bool accepted);
    void saveSkin();
    void saveScene(bool ask);
    void saveScene();
    void saveAsScene();
    void saveAsModel();
    void saveSingleEffect();
    void enableCollision();
    void playAnimation(int kind);
    void pauseAnimation();
    void stopAnimation(bool restoreLabel);
    void stopAnimation();
    void showPriceList();
    void HueValueChanged(int value);
    void SaturationValueChanged(int value);
    void BrightnessValueChanged(int value);
    bool closeWindow(bool ask);
    bool closeWindow();
    void closeScene();
    void animationControl(QAction* play);
    void closeProerDialog();
    void openNetProducts();
    void setShadow();
    void delAllView();
    void recView();
    void recordPlay();
    void exportSceneToExe();
    void openRecentFile(QString path);
    void combineScene();
    void showOpenView();
    void importScene();
    void showSize();
    void showDistance();
    void manualCreate();
    void generateH();
    void importUnitMap();
    void showHelp();
    void saveCustomScene();

private:
    // A scene load is requested or still running in the 3D view: commands
    // that replace the scene are refused (and say so in the log).
    bool refuseWhileLoading(const char* command) const;
    // The frame's merge job: runs the requested merge with its dialog shown.
    void runPendingMerge();
    // The unsaved-scene guard of the scene commands: false when the command
    // must end. discardLater as for askSaveAndReset.
    bool passSaveQuestion(bool* discardLater = nullptr);
    // Reads and checks a scene file before the open scene is given up for
    // it: false, with the user told which file and why, when it cannot be
    // opened.
    bool acceptSceneFile(const QString& path);
    // The steps every scene switch shares before its load is requested.
    void prepareSceneSwitch();
    // Hands a scene file to the session, which loads it on its thread. An
    // empty name is derived from the path.
    void requestSceneLoad(const QString& path, const QString& name = QString(),
                          SceneSession::Naming naming = SceneSession::Naming::Named);
    // What the window does around a load the session runs.
    void onLoadStarted();
    void onSceneLoaded();
    // Replaces the scene by an empty one on the GUI thread.
    void createEmptyScene();
    // Logs "not available yet: <what>" for a command whose work comes later.
    void notAvailable(const char* what);
    // Command guards: the 3D view exists (and, for the busy guard, no scene
    // load is running in it). A command whose guard fails does nothing.
    bool viewReady() const;
    bool viewIdle() const;
    // A scene load is requested or running (or the 3D view is missing). The
    // play commands use this alone: the busy mark also covers a playing
    // camera track, which they must be able to stop.
    bool loadUnderWay() const;
    QAction* makeAction(const ShellActionRow& row);
    void refreshShadows();
    // Frames resume once no modal dialog is up any more.
    void resumeFrames();
    // The busy guard of a command: false (and a check action that toggled
    // itself put back) while the 3D view is missing or loads a scene.
    bool commandIdle();
    // The editing controller of the open scene (null when none).
    ZelCore::OperateObject* controller() const;
    void setTool(unsigned tool);
    // A toggle tool chosen again: the select tool, property panel closed.
    bool closeIfToolChosen(unsigned tool);
    // The move or rotate tool; with a selection, its gizmo axes engaged.
    void setGizmoTool(unsigned tool, int axes);
    // A measurement label switch follows its action's check mark.
    void showMeasurement(const char* actionName, void (ZelCore::OperateObject::*show)(bool));
    // What an armed colour slider passes to the colour panel.
    void passSliderColour(float hue, float saturation, float brightness);
    void setPropertyPage(int page);
    void setPropertiesTitle(const char* title);
    void showPropertyPanel(const char* title);
    void hidePropertyPanel();
    void togglePanel(ShellPanel which);
    // Shows the widget at the size, centred on the screen's usable area.
    void centreOnScreen(QWidget* widget, int width, int height);
    void uncheckPlayActions();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindowAccount m_account;
    // A round of deferred jobs is under way.
    bool m_runningDeferredJobs = false;
    PlanToolbox* m_planToolbox = nullptr;
    PlanDesignCommands* m_planCommands = nullptr;
    std::unique_ptr<PanelContent> m_pendingPanels;
    PanelContent* m_panelContent = nullptr;
    std::unique_ptr<WindowViewCommands> m_viewCommands;
};

} // namespace Zel

extern Zel::OgreMainWindow* g_mainWindow;

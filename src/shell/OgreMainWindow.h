// The main window: owns the engine singleton, the 3D view, the panels and
// the 1 ms frame timer, and serves the requests that commands leave for the
// frame.
#pragma once

#include "QImageButtonP.h"
#include "ShellServices.h"
#include "ShellUi.h"

#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <list>

class QLabel;
class QTimer;
class QCloseEvent;
class QAbstractButton;
class QAction;
class QMenu;

namespace ZelCore {
class OgreEditorSystem;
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

class OgreMainWindow : public QMainWindow, public ShellServices, public ToolButtonHost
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
    QString serverUrl() const override { return m_serverUrl; }
    QString userName() const override { return m_userName; }
    void setUserName(const QString& name) override;

    // Frame services.
    void installDownloads(float time);
    void showFrameStats(float fps, int triangles);
    void setShadowUpdate(bool on);
    // Pending product downloads of the editing controller.
    int pendingDownloadCount() const;
    // Jobs requested by commands, run after the frame: screenshot, merge,
    // skin save, in this order.
    void runDeferredJobs();

    ZelCore::OgreEditorSystem* engine() const { return m_engine; }
    QTimer* timer() const { return frameTimer; }

    // Members other parts of the program read.
    bool screenshotPending = false;
    std::list<QString> houseDownloadQueue;
    bool mergePending = false;
    bool skinOnlyChange = false;
    bool sceneOpen = false;
    bool downloadsPending = false;
    bool skinSavePending = false;
    bool skinSaveAccepted = false;
    QString skinSaveScenePath;
    QString skinSaveName;
    bool deleteUploadedThumb = false;
    QString sceneName;

    ZelLogin* login = nullptr;
    ZelLogView* logView = nullptr;
    ZelPorter* porter = nullptr;
    GraphicsSettingsWidget* graphicsSettings = nullptr;
    EventHandlingOgreWidget* ogreWidget = nullptr;
    EntityViewWidget* entityView = nullptr;
    LoadingOverlay* loadingOverlay = nullptr;
    QTimer* frameTimer = nullptr;
    QString programFolder;
    QLabel* trianglesLabel = nullptr;
    QLabel* fpsLabel = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    int paintMode = 0;
    int sceneSource = 2;
    bool shadowUpdate = false;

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
    // The recent-files menu refilled from the recent-file list.
    void updateRecentFileMenu();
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
    // Logs "not available yet: <what>" for a command whose work comes later.
    void notAvailable(const char* what);
    QAction* makeAction(const ShellActionRow& row);
    void refreshShadows();
    // Frames resume once no modal dialog is up any more.
    void resumeFrames();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_runningDeferredJobs = false;

    ZelCore::OgreEditorSystem* m_engine = nullptr;
    QString m_serverUrl;
    PlanToolbox* m_planToolbox = nullptr;
    PlanDesignCommands* m_planCommands = nullptr;
    QString m_userName;
    QWidget* m_central = nullptr;
};

} // namespace Zel

extern Zel::OgreMainWindow* g_mainWindow;

// The main window: owns the engine singleton, the 3D view, the panels and
// the 1 ms frame timer, and serves the requests that commands leave for the
// frame.
#pragma once

#include "ShellServices.h"

#include <QMainWindow>
#include <QString>

#include <list>

class QLabel;
class QTimer;
class QCloseEvent;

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

class OgreMainWindow : public QMainWindow, public ShellServices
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
    void hideToolWindows(bool hide);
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

public slots:
    void timerLoop();
    bool closeWindow(bool ask = true);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createPanels();
    void createViews();

    ZelCore::OgreEditorSystem* m_engine = nullptr;
    QString m_serverUrl;
    QString m_userName;
    QWidget* m_central = nullptr;
};

} // namespace Zel

extern Zel::OgreMainWindow* g_mainWindow;

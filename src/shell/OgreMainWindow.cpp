#include "OgreMainWindow.h"

#include "EntityViewWidget.h"
#include "GraphicsSettingsWidget.h"
#include "LoadingOverlay.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "ZelLogView.h"
#include "ZelPorter.h"
#include "OnlineRequest.h"
#include "ZelLogin.h"
#include "MessageBoxes.h"

#include <OgreLogManager.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QMenu>
#include <QWidgetAction>

Zel::OgreMainWindow* g_mainWindow = nullptr;

namespace Zel {

namespace {
const char* const kTitle = "Quorvane(Beta1.0)";
}

OgreMainWindow::OgreMainWindow()
    : QMainWindow(nullptr)
{
    frameTimer = new QTimer(this);
    connect(frameTimer, &QTimer::timeout, this, &OgreMainWindow::timerLoop);
    frameTimer->setInterval(1);
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));

    graphicsSettings = new GraphicsSettingsWidget(this);
    porter = new ZelPorter;
    login = new ZelLogin(this);
    m_engine = new ZelCore::OgreEditorSystem(porter);

    paintMode = 0;
    readServerUrl();
    sceneName = QString::fromUtf8("未命名场景");
    sceneSource = 2;
}

OgreMainWindow::~OgreMainWindow()
{
    delete login;
    login = nullptr;
    delete m_engine;
    m_engine = nullptr;
    delete porter;
    porter = nullptr;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

void OgreMainWindow::readServerUrl()
{
    m_serverUrl = Zel::readServerUrl(QCoreApplication::applicationDirPath());
}

void OgreMainWindow::scanLocalLibrary(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        m_engine->addLocalResource(it.fileName().toStdString());
    }
}

bool OgreMainWindow::init()
{
    programFolder = QCoreApplication::applicationDirPath();
    if (isFullScreen()) {
        screenWidth = width();
        screenHeight = height() - 60;
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        screenWidth = screen->availableGeometry().width();
        screenHeight = screen->availableGeometry().height();
    }
    createPanels();
    createActions();
    createMenus();
    for (const char* folder : {"Module/Pic/", "Module/Mesh/", "Module/House/", "Module/Group/"})
        scanLocalLibrary(programFolder + QStringLiteral("/") + QString::fromLatin1(folder));
    createViews();
    // The product panel reads the catalogue through the engine: bind it now.
    if (!m_engine->initProductXML() && Ogre::LogManager::getSingletonPtr())
        Ogre::LogManager::getSingleton().logMessage(
            "ERROR:The product catalogue could not be loaded: "
                + (m_engine->getLibraryError().empty() ? std::string("cat_list/list.xml is missing or unreadable")
                                                       : m_engine->getLibraryError()),
            Ogre::LML_CRITICAL);
    setWindowTitle(QString::fromLatin1(kTitle));
    hidePanels();
    createStatsAndTransferWindows();
    frameTimer->start();
    return ogreWidget != nullptr && ogreWidget->startError().isEmpty();
}

void OgreMainWindow::timerLoop()
{
    // No frame runs while a modal dialog is up: its event loop would run the
    // paint path from inside the command that opened it. The timer pauses and
    // resumes once the dialog is gone.
    if (frameTimer && QApplication::activeModalWidget()) {
        frameTimer->stop();
        QTimer::singleShot(50, this, &OgreMainWindow::resumeFrames);
        return;
    }
    if (ogreWidget)
        ogreWidget->update();
}

void OgreMainWindow::resumeFrames()
{
    if (!frameTimer || frameTimer->isActive())
        return;
    if (QApplication::activeModalWidget())
        QTimer::singleShot(50, this, &OgreMainWindow::resumeFrames);
    else
        frameTimer->start();
}

int OgreMainWindow::showMessage(const QString& text, int kind)
{
    return showQuestion(text, kind);
}

void OgreMainWindow::setSceneTitle(const QString& name)
{
    setWindowTitle(QString::fromLatin1(kTitle) + QStringLiteral("        ") + name);
}

void OgreMainWindow::setUserName(const QString& name)
{
    m_userName = name;
    if (m_engine)
        m_engine->setCurrentUserName(name.toStdString());
}

void OgreMainWindow::installDownloads(float)
{
    // The product and house download pump runs here once the editing
    // controller's download map and the download dialog exist.
}

void OgreMainWindow::showFrameStats(float fps, int triangles)
{
    if (fpsLabel)
        fpsLabel->setText(QStringLiteral("FPS : %1").arg(static_cast<double>(fps), 0, 'f', 1));
    if (trianglesLabel)
        trianglesLabel->setText(QStringLiteral("Triangles : %1").arg(triangles));
}

void OgreMainWindow::setShadowUpdate(bool on)
{
    shadowUpdate = on;
}

int OgreMainWindow::pendingDownloadCount() const
{
    return 0;
}

void OgreMainWindow::runDeferredJobs()
{
    // A job that opens a dialog lets the event loop run; no second round of
    // jobs starts from inside it.
    if (m_runningDeferredJobs)
        return;
    m_runningDeferredJobs = true;
    if (screenshotPending)
        screenshotPending = false;
    if (mergePending)
        mergePending = false;
    if (skinSavePending) {
        skinSavePending = false;
        skinSaveScenePath.clear();
        skinSaveName.clear();
        skinSaveAccepted = false;
    }
    m_runningDeferredJobs = false;
}

bool OgreMainWindow::closeWindow(bool ask)
{
    if (ask && showMessage(QString::fromUtf8("确定要退出当前场景么?"), 1) != 0)
        return false;
    if (graphicsSettings) {
        graphicsSettings->saveRecentFiles();
        graphicsSettings->store().sync();
    }
    delete frameTimer;
    frameTimer = nullptr;
    // A scene load still running finishes before the engine goes.
    if (ogreWidget)
        ogreWidget->waitForSceneLoad();
    for (QWidgetAction*& slider : ui.sliderActions) {
        delete slider;
        slider = nullptr;
    }
    delete ui.colourMenu;
    ui.colourMenu = nullptr;
    delete entityView;
    entityView = nullptr;
    for (ShellPanel panel : {ShellPanel::RecentSkins, ShellPanel::SceneTree, ShellPanel::HouseList,
                             ShellPanel::ShoppingList}) {
        delete ui.panels[static_cast<int>(panel)];
    }
    delete logView;
    logView = nullptr;
    delete m_engine;
    m_engine = nullptr;
    delete ogreWidget;
    ogreWidget = nullptr;
    return true;
}

bool OgreMainWindow::closeWindow()
{
    if (!closeWindow(true))
        return false;
    // Torn down: the window closes and the program ends without asking again.
    close();
    return true;
}

void OgreMainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_engine) {
        event->accept();
        return;
    }
    // The quit question is asked only once a scene file has been opened.
    if (closeWindow(m_engine->getIsInitialised() && !m_engine->getFilePath().empty()))
        event->accept();
    else
        event->ignore();
}

} // namespace Zel

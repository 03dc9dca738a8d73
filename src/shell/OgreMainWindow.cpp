// Construction, start-up and shutdown of the main window.
#include "OgreMainWindow.h"

#include "DownloadPump.h"
#include "OgreMainWindowText.h"

#include "EntityViewWidget.h"
#include "GraphicsSettingsWidget.h"
#include "LoadingOverlay.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "PanelContent.h"
#include "SceneSession.h"
#include "WindowViewCommands.h"
#include "ZelLogView.h"
#include "ZelLogin.h"
#include "ZelPorter.h"

#include <OgreLogManager.h>

#include <QCloseEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QWidgetAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <limits>

Zel::OgreMainWindow* g_mainWindow = nullptr;

namespace Zel {

OgreMainWindow::OgreMainWindow()
    : QMainWindow(nullptr)
{
    m_pendingPanels = std::make_unique<PanelContent>();
    m_panelContent = m_pendingPanels.get();
    m_viewCommands = std::make_unique<WindowViewCommands>(this);
    frameTimer = new QTimer(this);
    connect(frameTimer, &QTimer::timeout, this, &OgreMainWindow::timerLoop);
    frameTimer->setInterval(1);
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));

    graphicsSettings = new GraphicsSettingsWidget(this);
    porter = std::make_unique<ZelPorter>();
    login = std::make_unique<ZelLogin>(this);
    m_session = std::make_unique<SceneSession>(porter.get());
    connect(m_session.get(), &SceneSession::loadRequested, this, &OgreMainWindow::showLoading);
    connect(m_session.get(), &SceneSession::loadStarted, this, &OgreMainWindow::onLoadStarted);
    connect(m_session.get(), &SceneSession::sceneLoaded, this, &OgreMainWindow::onSceneLoaded);
    connect(m_session.get(), &SceneSession::titleChanged, this, &OgreMainWindow::setSceneTitle);

    exportProgress = new QProgressDialog;
    exportProgress->setWindowModality(Qt::WindowModal);
    exportProgress->setWindowTitle(QString::fromUtf8("导出场景"));
    exportProgress->setLabelText(QString::fromUtf8("正在导出，请稍候..."));
    // Shown by the export itself, never by the dialog's own timer.
    exportProgress->setMinimumDuration(std::numeric_limits<int>::max());
    exportProgress->setRange(0, 100);
    exportProgress->setCancelButton(nullptr);
    exportProgress->setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));
    exportProgress->setAutoClose(false);
    exportProgress->setAutoReset(false);
    // The dialog arms its own show timer when it is made; stop it.
    exportProgress->reset();
    exportProgress->setValue(1);
    exportProgress->hide();

    readServerUrl();
    setViewportHost(this);
}

OgreMainWindow::~OgreMainWindow()
{
    delete exportProgress;
    exportProgress = nullptr;
    // The 3D view outlives the window's members (it is a Qt child).
    if (ogreWidget)
        ogreWidget->setCommands(nullptr);
    // The owned objects go in reverse order of their declaration.
    if (viewportHost() == this)
        setViewportHost(nullptr);
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

ZelCore::OgreEditorSystem* OgreMainWindow::engine() const
{
    return m_session ? &m_session->engine() : nullptr;
}

bool OgreMainWindow::init()
{
    scene.programFolder = QCoreApplication::applicationDirPath();
    if (isFullScreen()) {
        view.screenWidth = width();
        view.screenHeight = height() - 60;
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        view.screenWidth = screen->availableGeometry().width();
        view.screenHeight = screen->availableGeometry().height();
    }
    createPanels();
    createActions();
    createMenus();
    for (const char* folder : {"Module/Pic/", "Module/Mesh/", "Module/House/", "Module/Group/"})
        scanLocalLibrary(scene.programFolder + QStringLiteral("/") + QString::fromLatin1(folder));
    createViews();
    // The product panel reads the catalogue through the engine: bind it now.
    if (!engine()->initProductXML() && Ogre::LogManager::getSingletonPtr())
        Ogre::LogManager::getSingleton().logMessage(
            "ERROR:The product catalogue could not be loaded: "
                + (engine()->getLibraryError().empty() ? std::string("cat_list/list.xml is missing or unreadable")
                                                       : engine()->getLibraryError()),
            Ogre::LML_CRITICAL);
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    hidePanels();
    createStatsAndTransferWindows();
    frameTimer->start();
    return ogreWidget != nullptr && ogreWidget->startError().isEmpty();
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
    if (m_session)
        m_session->waitForLoad();
    for (QWidgetAction*& slider : ui.sliderActions) {
        delete slider;
        slider = nullptr;
    }
    delete ui.colourMenu;
    ui.colourMenu = nullptr;
    delete entityView;
    entityView = nullptr;
    for (ShellPanel panel : {ShellPanel::RecentSkins, ShellPanel::SceneTree, ShellPanel::HouseList,
                             ShellPanel::ShoppingList})
        delete ui.panels[static_cast<int>(panel)];
    delete logView;
    logView = nullptr;
    m_session.reset();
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
    if (!engine()) {
        event->accept();
        return;
    }
    // An unsaved scene file first gets the save question (not while a load
    // runs: that scene is not edited yet, nor once the engine reports no
    // scene, as when the program ends after a refused sign-in); Cancel keeps
    // the window open.
    if (engine()->getIsInitialised() && viewIdle() && !loadUnderWay() && !passSaveQuestion()) {
        event->ignore();
        return;
    }
    // The quit question is asked only once a scene file has been opened.
    if (closeWindow(engine()->getIsInitialised() && !engine()->getFilePath().empty()))
        event->accept();
    else
        event->ignore();
}

} // namespace Zel

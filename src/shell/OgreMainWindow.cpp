// Construction, start-up and shutdown of the main window.
#include "OgreMainWindow.h"
#include "OgreMainWindowText.h"

#include "EntityViewWidget.h"
#include "GraphicsSettingsWidget.h"
#include "LoadingOverlay.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "ZelLogView.h"
#include "ZelLogin.h"
#include "ZelPorter.h"

#include <OgreLogManager.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

Zel::OgreMainWindow* g_mainWindow = nullptr;

namespace Zel {

OgreMainWindow::OgreMainWindow()
    : QMainWindow(nullptr)
{
    frameTimer = new QTimer(this);
    connect(frameTimer, &QTimer::timeout, this, &OgreMainWindow::timerLoop);
    frameTimer->setInterval(1);
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));

    graphicsSettings = new GraphicsSettingsWidget(this);
    porter = std::make_unique<ZelPorter>();
    login = std::make_unique<ZelLogin>(this);
    m_engine = std::make_unique<ZelCore::OgreEditorSystem>(porter.get());

    readServerUrl();
    setViewportHost(this);
}

OgreMainWindow::~OgreMainWindow()
{
    // The owned objects go in reverse order of their declaration.
    if (viewportHost() == this)
        setViewportHost(nullptr);
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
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
    for (const char* folder : {"Module/Pic/", "Module/Mesh/", "Module/House/", "Module/Group/"})
        scanLocalLibrary(scene.programFolder + QStringLiteral("/") + QString::fromLatin1(folder));
    createViews();
    // The product panel reads the catalogue through the engine: bind it now.
    if (!m_engine->initProductXML() && Ogre::LogManager::getSingletonPtr())
        Ogre::LogManager::getSingleton().logMessage(
            "ERROR:The product catalogue could not be loaded: "
                + (m_engine->getLibraryError().empty() ? std::string("cat_list/list.xml is missing or unreadable")
                                                       : m_engine->getLibraryError()),
            Ogre::LML_CRITICAL);
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    frameTimer->start();
    return ogreWidget != nullptr && ogreWidget->startError().isEmpty();
}

void OgreMainWindow::createPanels()
{
    logView = new ZelLogView(this);
    logView->hide();
    entityView = new EntityViewWidget(this);
    entityView->setWindowFlags(Qt::Tool);
    entityView->hide();
    fpsLabel = new QLabel(this);
    trianglesLabel = new QLabel(this);
    statusBar()->addPermanentWidget(fpsLabel);
    statusBar()->addPermanentWidget(trianglesLabel);
}

void OgreMainWindow::createViews()
{
    m_central = new QWidget(this);
    auto* layout = new QGridLayout(m_central);
    layout->setContentsMargins(0, 0, 0, 0);
    ogreWidget = new EventHandlingOgreWidget(m_central);
    layout->addWidget(ogreWidget, 0, 0);
    loadingOverlay = new LoadingOverlay(m_central);
    layout->addWidget(loadingOverlay, 0, 0);
    setCentralWidget(m_central);
    loadingOverlay->hide();
    // OGRE needs the native window to exist with a real size.
    resize(1024, 768);
    ogreWidget->winId();
    ogreWidget->initOgre();
}

bool OgreMainWindow::closeWindow(bool ask)
{
    if (ask && showMessage(QString::fromUtf8("确定要退出当前场景么?"), 1) != 0)
        return false;
    graphicsSettings->store().sync();
    delete frameTimer;
    frameTimer = nullptr;
    // A scene load still running finishes before the engine goes.
    if (ogreWidget)
        ogreWidget->waitForSceneLoad();
    delete entityView;
    entityView = nullptr;
    delete logView;
    logView = nullptr;
    m_engine.reset();
    delete ogreWidget;
    ogreWidget = nullptr;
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

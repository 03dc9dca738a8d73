// Construction, start-up and shutdown of the main window; its title, the
// online service's address and the signed-in user.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"
#include "OgreMainWindowText.h"

#include "CameraCommands.h"
#include "DiagramScene.h"
#include "EditCommands.h"
#include "EntityViewWidget.h"
#include "GraphicsSettingsWidget.h"
#include "HttpUpload.h"
#include "LoadingOverlay.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OnlineRequest.h"
#include "QuitQuestion.h"
#include "WindowPanels.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "TransferCommands.h"
#include "ViewKeyboardReturn.h"
#include "WindowViewHost.h"
#include "ZelLogView.h"
#include "ZelLogin.h"
#include "ZelPlatform.h"
#include "ZelPorter.h"

#include <OgreLogManager.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>

#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

namespace Zel {

namespace {

// How long a quit after a save waits for the house picture's upload.
constexpr int kQuitUploadWaitMs = 10000;

} // namespace

OgreMainWindow::OgreMainWindow()
    : QMainWindow(nullptr)
    , m_parts(std::make_unique<Parts>())
{
    m_panels = std::make_unique<WindowPanels>();
    m_panelContent = m_panels.get();
    m_viewHost = std::make_unique<WindowViewHost>(*this);
    m_parts->frameTimer = std::make_unique<QTimer>();
    connect(m_parts->frameTimer.get(), &QTimer::timeout, this, &OgreMainWindow::timerLoop);
    m_parts->frameTimer->setInterval(1);
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));

    m_graphicsSettings = new GraphicsSettingsWidget(this);
    m_parts->recentFiles = std::make_unique<RecentFiles>(m_graphicsSettings->store());
    m_porter = std::make_unique<ZelPorter>(*this);
    m_login = std::make_unique<ZelLogin>(this);
    m_login->logLine = [](const QString& line) { Zel::logLine(line, LogWarning); };
    m_parts->session = std::make_unique<SceneSession>(m_porter.get());
    SceneSession* session = m_parts->session.get();
    connect(session, &SceneSession::loadRequested, this, &OgreMainWindow::showLoading);
    connect(session, &SceneSession::loadStarted, this, &OgreMainWindow::onLoadStarted);
    connect(session, &SceneSession::sceneLoaded, this, &OgreMainWindow::onSceneLoaded);
    connect(session, &SceneSession::titleChanged, this, &OgreMainWindow::setSceneTitle);
    m_parts->sceneFiles = std::make_unique<SceneFileCommands>(*session, *this, m_parts->recentFiles.get());
    m_parts->editing = std::make_unique<EditCommands>(*session, *this);
    m_parts->camera = std::make_unique<CameraCommands>(*session, *this);
    m_parts->transfers = std::make_unique<TransferCommands>(*session, *this, *this, *m_parts->sceneFiles);

    m_exportProgress = std::make_unique<QProgressDialog>();
    QProgressDialog* progress = m_exportProgress.get();
    progress->setWindowModality(Qt::WindowModal);
    progress->setWindowTitle(QString::fromUtf8("导出场景"));
    progress->setLabelText(QString::fromUtf8("正在导出，请稍候..."));
    // Shown by the export itself, never by the dialog's own timer.
    progress->setMinimumDuration(std::numeric_limits<int>::max());
    progress->setRange(0, 100);
    progress->setCancelButton(nullptr);
    progress->setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The dialog arms its own show timer when it is made; stop it.
    progress->reset();
    progress->setValue(1);
    progress->hide();

    readServerUrl();
}

// The members go in reverse order of their declaration (see the header).
OgreMainWindow::~OgreMainWindow() = default;

SceneSession* OgreMainWindow::session() const
{
    return m_parts ? m_parts->session.get() : nullptr;
}

ZelCore::OgreEditorSystem* OgreMainWindow::engine() const
{
    return session() ? &session()->engine() : nullptr;
}

EventHandlingOgreWidget* OgreMainWindow::view() const
{
    return m_parts ? m_parts->view.get() : nullptr;
}

SceneFileCommands* OgreMainWindow::sceneFiles() const
{
    return m_parts ? m_parts->sceneFiles.get() : nullptr;
}

SceneSaveCommands* OgreMainWindow::sceneSaves() const
{
    return m_parts && m_parts->sceneFiles ? &m_parts->sceneFiles->saves() : nullptr;
}

EditCommands* OgreMainWindow::editCommands() const
{
    return m_parts ? m_parts->editing.get() : nullptr;
}

CameraCommands* OgreMainWindow::cameraCommands() const
{
    return m_parts ? m_parts->camera.get() : nullptr;
}

TransferCommands* OgreMainWindow::transfers() const
{
    return m_parts ? m_parts->transfers.get() : nullptr;
}

WindowHouseLibrary* OgreMainWindow::houseLibraryHost() const
{
    return m_parts ? m_parts->houseLibraryHost.get() : nullptr;
}

ZelLogView* OgreMainWindow::logView() const
{
    return m_parts ? m_parts->logView.get() : nullptr;
}

EntityViewWidget* OgreMainWindow::productPanel() const
{
    return m_parts ? m_parts->productPanel.get() : nullptr;
}

LoadingOverlay* OgreMainWindow::loadingOverlay() const
{
    return m_parts ? m_parts->loadingOverlay.data() : nullptr;
}

QTimer* OgreMainWindow::frameTimer() const
{
    return m_parts ? m_parts->frameTimer.get() : nullptr;
}

QSize OgreMainWindow::screenSize() const
{
    return QSize(m_screenWidth, m_screenHeight);
}

void OgreMainWindow::setScreenSize(const QSize& size)
{
    m_screenWidth = size.width();
    m_screenHeight = size.height();
}

bool OgreMainWindow::init()
{
    sceneFiles()->setProgramFolder(QCoreApplication::applicationDirPath());
    if (isFullScreen()) {
        m_screenWidth = width();
        m_screenHeight = height() - 60;
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m_screenWidth = screen->availableGeometry().width();
        m_screenHeight = screen->availableGeometry().height();
    }
    createPanels();
    createActions();
    createMenus();
    for (const char* folder : {"Module/Pic/", "Module/Mesh/", "Module/House/", "Module/Group/"})
        scanLocalLibrary(QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromLatin1(folder));
    createViews();
    m_parts->commandShortcuts = std::make_unique<CommandShortcuts>(
        this, menuBar(), [this](const char* member) { return action(QString::fromLatin1(member)); },
        [this](KeyCommand command) { return view() && view()->runKeyCommand(command); },
        [this]() -> QWidget* { return view(); });
    // A dialog that closes gives the keyboard back to the 3D view while it
    // is the view on screen (not the plan editor).
    new ViewKeyboardReturn(this, [this]() -> QWidget* {
        if (m_ui.planView && m_ui.planView->isVisible())
            return m_ui.planView;
        return view();
    }, this);
    // The product panel reads the catalogue through the engine: bind it now.
    ZelCore::OgreEditorSystem* e = engine();
    if (!e->initProductXML() && Ogre::LogManager::getSingletonPtr())
        Ogre::LogManager::getSingleton().logMessage(
            "ERROR:The product catalogue could not be loaded: "
                + (e->getLibraryError().empty() ? std::string("cat_list/list.xml is missing or unreadable")
                                                : e->getLibraryError()),
            Ogre::LML_CRITICAL);
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    hidePanels();
    createStatsAndTransferWindows();
    frameTimer()->start();
    return view() != nullptr && view()->startError().isEmpty();
}

void OgreMainWindow::scanLocalLibrary(const QString& folder)
{
    // Listed by the names' bytes: a file of the program's Windows days keeps
    // a GB2312 name, which Qt's listing leaves out or misreads. The map
    // holds the name as scenes give it (UTF-8). Some GB2312 names are valid
    // UTF-8 too ("木" is the bytes of "ľ"): a name that reads cleanly both
    // ways is filed under both readings, as the file opens by either.
    std::error_code error;
    for (const ZelPlatform::FolderEntry& file :
         ZelPlatform::filesBelow(std::filesystem::u8path(folder.toStdString()), error)) {
        engine()->addLocalResource(file.name);
        if (file.name != file.diskName)
            continue;
        const std::string gb = ZelPlatform::gbToUtf8(file.diskName);
        if (gb != file.name && gb.find("\xEF\xBF\xBD") == std::string::npos)
            engine()->addLocalResource(gb);
    }
}

bool OgreMainWindow::mayQuit()
{
    SceneSession* s = session();
    SceneFileCommands* files = sceneFiles();
    // A scene that changed since it was saved: save it first, or leave it.
    if (s && files && viewIdle() && !s->isLoading() && files->sceneNeedsSaving()) {
        switch (askSaveBeforeQuit(this)) {
        case QuitAnswer::Save:
            // Quits once the scene is saved: now, or once the house named
            // in the save-house dialog first is saved (and its work
            // listed); a save that fails or is given up keeps the program.
            // (The commands that run the quit go with the window: it runs
            // from the window's own turn of the event loop.)
            if (!files->saves().saveThen([this] { QTimer::singleShot(0, this, [this] { quitOnceSent(); }); }))
                return false;
            if (!uploadRunning())
                return true;
            // Saved now, with its house picture still on its way.
            QTimer::singleShot(0, this, [this] { quitOnceSent(); });
            return false;
        case QuitAnswer::Discard:
            return true;
        case QuitAnswer::Cancel:
            return false;
        }
    }
    return showMessage(QString::fromUtf8("确定要退出当前场景么?"), 1) == 0;
}

bool OgreMainWindow::uploadRunning() const
{
    const HttpUpload* upload = m_parts && m_parts->transfers ? m_parts->transfers->uploadDialog() : nullptr;
    return upload && upload->isRunning();
}

void OgreMainWindow::quitOnceSent()
{
    // The house picture a save just sent to the service goes first (for a
    // few seconds at most): quitting would cut it off.
    if (uploadRunning()) {
        HttpUpload* upload = m_parts->transfers->uploadDialog();
        auto quit = std::make_shared<bool>(false);
        const auto once = [this, quit] {
            if (std::exchange(*quit, true))
                return;
            if (closeWindow(false))
                close();
        };
        connect(upload, &HttpUpload::ended, this, once, Qt::QueuedConnection);
        QTimer::singleShot(kQuitUploadWaitMs, this, once);
        return;
    }
    if (closeWindow(false))
        close();
}

bool OgreMainWindow::closeWindow(bool ask)
{
    if (ask && !mayQuit())
        return false;
    if (m_graphicsSettings) {
        if (m_parts->recentFiles)
            m_parts->recentFiles->save();
        m_graphicsSettings->store().sync();
    }
    if (!m_parts)
        return true;
    // No frame runs from here; a scene load still running finishes before
    // anything goes.
    m_parts->frameTimer.reset();
    if (m_parts->productPanel)
        m_parts->productPanel->stopThumbnailWork(false);
    m_parts->session->waitForLoad();
    if (DiagramScene* plan = planScene())
        plan->forgetEngine();
    // The parts go in reverse order of their declaration: the product panel,
    // the main panels, the log window, the commands, the engine, the 3D view.
    m_parts.reset();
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
    ZelCore::OgreEditorSystem* e = engine();
    if (!e) {
        event->accept();
        return;
    }
    // The quit question (with the save of a changed scene) is asked only
    // once a scene file has been opened, and not once the engine reports
    // no scene, as when the program ends after a refused sign-in.
    if (closeWindow(e->getIsInitialised() && !e->getFilePath().empty()))
        event->accept();
    else
        event->ignore();
}

bool OgreMainWindow::viewIdle() const
{
    return view() && !view()->isBusy();
}

void OgreMainWindow::setSceneTitle(const QString& name)
{
    setWindowTitle(QString::fromLatin1(kWindowTitle) + QStringLiteral("        ") + name);
}

void OgreMainWindow::readServerUrl()
{
    m_serverUrl = Zel::readServerUrl(QCoreApplication::applicationDirPath());
}

void OgreMainWindow::setUserName(const QString& name)
{
    m_userName = name;
    if (ZelCore::OgreEditorSystem* e = engine())
        e->setCurrentUserName(name.toStdString());
}

int OgreMainWindow::showMessage(const QString& text, int kind)
{
    return showQuestion(text, kind);
}

void OgreMainWindow::setPanelContent(PanelContent* content)
{
    m_panelContent = content ? content : m_panels.get();
}

void OgreMainWindow::relogin()
{
    if (!m_login)
        return;
    if (m_login->exec() != QDialog::Accepted) {
        // Ends the program: the close handler tears down without asking,
        // because the engine no longer reports a scene.
        if (ZelCore::OgreEditorSystem* e = engine())
            e->setIsInitialised(false);
        QApplication::closeAllWindows();
        return;
    }
    // Both pages load again for the user now signed in.
    m_panelContent->webProductsBackToHome();
    m_panelContent->houseListBackToHome();
}

RecentFiles* OgreMainWindow::recentFiles() const
{
    return m_parts->recentFiles.get();
}

} // namespace Zel

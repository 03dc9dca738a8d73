// Construction, start-up and teardown of the main window, and the parts it
// made.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"
#include "OgreMainWindowText.h"

#include "DiagramScene.h"
#include "GraphicsSettingsWidget.h"
#include "HouseIdentity.h"
#include "HouseLeftovers.h"
#include "HttpUpload.h"
#include "OgreEditorSystem.h"
#include "UnpackFolder.h"
#include "ViewKeyboardReturn.h"
#include "WorkCopyRecord.h"
#include "ZelLogin.h"
#include "ZelPlatform.h"
#include "ZelPorter.h"

#include <OgreLogManager.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace Zel {

namespace {

// What the command table's rows run on: the window's command objects as
// they are now.
CommandTargets commandTargetsOf(OgreMainWindow& window, ProgramCommands& program, WindowScreenModes& screenModes,
                                WindowToolButtons& toolButtons, QuitCommand& quit)
{
    CommandTargets targets;
    targets.session = window.session();
    targets.files = window.sceneFiles();
    targets.saves = window.sceneSaves();
    targets.edit = window.editCommands();
    targets.camera = window.cameraCommands();
    targets.screenshots = window.screenshots();
    targets.exporter = window.exporter();
    targets.plan = window.planCommands();
    targets.program = &program;
    targets.screenModes = &screenModes;
    targets.toolButtons = &toolButtons;
    targets.quit = &quit;
    return targets;
}

} // namespace

OgreMainWindow::Hosts::Hosts(OgreMainWindow& window)
    : account([&window](const QString& user) {
        if (ZelCore::OgreEditorSystem* engine = window.engine())
            engine->setCurrentUserName(user.toStdString());
    })
    , commandTable([this, &window] { return commandTargetsOf(window, programCommands, screenModes, toolButtons, quit); })
    , menus(window, window.m_ui, commandTable,
            WindowMenus::Links{[&window] { return window.recentFiles(); }, [&window] { return window.logView(); }})
    , commands(window, window.m_ui, menus, panels, account,
               WindowCommandHost::Links{[&window] { return window.view(); }, [&window] { return window.session(); },
                                        [&window] { return window.editCommands(); },
                                        [&window] { return window.login(); },
                                        [&window] { return window.saveHouseDialog(); },
                                        [&window] { return window.planScene(); },
                                        [&window] { return window.screenSize(); }})
    , screenModes(window, [&window] { return window.session(); })
    , toolButtons(window.m_ui, commandTable, commands, [&window]() -> QWidget* { return window.view(); })
    , programCommands(window, window.m_ui, account, commands,
                      ProgramCommands::Links{[&window] { return window.login(); },
                                             [&window] { return window.session(); }})
    , quit(commands,
           QuitCommand::Links{[&window] { return window.session(); }, [&window] { return window.sceneFiles(); },
                              [&window]() -> HttpUpload* {
                                  TransferCommands* transfers = window.transfers();
                                  return transfers ? transfers->uploadDialog() : nullptr;
                              },
                              [&window] {
                                  if (window.closeWindow(false))
                                      window.close();
                              }})
    , viewPanels(window.m_ui, commands, [&window] { return window.editCommands(); })
    , viewDrags(window.m_ui, commands)
    , frameServices(window.m_ui, commands,
                    WindowFrameServices::Links{[&window] { return window.loadingOverlay(); },
                                               [&window] { return window.frameStats(); },
                                               [&window] { return window.transfers(); },
                                               [&window] { return window.screenshots(); },
                                               [&window] { return window.sceneFiles(); }})
    , viewHost(commandTable, commands, screenModes, toolButtons, viewPanels, viewDrags, frameServices)
    , frames([&window] { return window.view(); })
{
}

OgreMainWindow::OgreMainWindow()
    : QMainWindow(nullptr)
    , m_parts(std::make_unique<Parts>())
{
    m_hosts = std::make_unique<Hosts>(*this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));

    m_children.graphicsSettings = new GraphicsSettingsWidget(this);
    m_parts->recentFiles = std::make_unique<RecentFiles>(m_children.graphicsSettings->store());
    m_porter = std::make_unique<ZelPorter>(m_children.graphicsSettings);
    m_login = std::make_unique<ZelLogin>(&m_hosts->account);
    m_login->logLine = [](const QString& line) { Zel::logLine(line, LogWarning); };
    m_parts->session = std::make_unique<SceneSession>(m_porter.get());
    SceneSession* session = m_parts->session.get();
    // The loading overlay is up from the request to the loaded scene; the
    // shadows keep updating from the load until every download of the
    // scene is in.
    connect(session, &SceneSession::loadRequested, this, [this] {
        if (LoadingOverlay* overlay = loadingOverlay())
            overlay->show();
    });
    connect(session, &SceneSession::loadStarted, this, [this] {
        m_hosts->commands.setShadowUpdate(true);
        if (LoadingOverlay* overlay = loadingOverlay())
            overlay->show();
    });
    connect(session, &SceneSession::sceneLoaded, this, [this] {
        if (LoadingOverlay* overlay = loadingOverlay())
            overlay->hide();
        m_hosts->commands.setShadowUpdate(true);
        if (TransferCommands* t = transfers())
            t->setDownloadsPending(true);
    });
    connect(session, &SceneSession::titleChanged, this, [this](const QString& name) {
        setWindowTitle(QString::fromLatin1(kWindowTitle) + QStringLiteral("        ") + name);
    });
    WindowCommandHost& commands = m_hosts->commands;
    m_parts->sceneFiles = std::make_unique<SceneFileCommands>(*session, commands, m_parts->recentFiles.get());
    m_parts->editing = std::make_unique<EditCommands>(*session, commands);
    m_parts->camera = std::make_unique<CameraCommands>(*session, commands);
    m_parts->transfers =
        std::make_unique<TransferCommands>(*session, commands, m_hosts->account, *m_parts->sceneFiles);
    m_parts->screenshots = std::make_unique<ScreenshotCommands>(
        *session, commands, *m_parts->transfers, [this](bool hide) { m_hosts->toolButtons.hideToolWindows(hide); });
    m_parts->exporter = std::make_unique<ExportCommands>(*session, commands);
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

ScreenshotCommands* OgreMainWindow::screenshots() const
{
    return m_parts ? m_parts->screenshots.get() : nullptr;
}

ExportCommands* OgreMainWindow::exporter() const
{
    return m_parts ? m_parts->exporter.get() : nullptr;
}

WindowHouseLibrary* OgreMainWindow::houseLibraryHost() const
{
    return m_parts ? m_parts->houseLibraryHost.get() : nullptr;
}

RecentFiles* OgreMainWindow::recentFiles() const
{
    return m_parts ? m_parts->recentFiles.get() : nullptr;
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

CustomerServiceView* OgreMainWindow::customerService() const
{
    return m_parts ? m_parts->customerService.get() : nullptr;
}

SaveHouseInfoView* OgreMainWindow::saveHouseDialog() const
{
    return m_parts ? m_parts->saveHouse.get() : nullptr;
}

QTimer* OgreMainWindow::frameTimer() const
{
    return m_hosts->frames.timer();
}

FrameTimer& OgreMainWindow::frames() const
{
    return m_hosts->frames;
}

WindowShellServices& OgreMainWindow::account() const
{
    return m_hosts->account;
}

WindowCommandHost& OgreMainWindow::commandHost() const
{
    return m_hosts->commands;
}

WindowToolButtons& OgreMainWindow::toolButtons() const
{
    return m_hosts->toolButtons;
}

WindowScreenModes& OgreMainWindow::screenModes() const
{
    return m_hosts->screenModes;
}

ProgramCommands& OgreMainWindow::programCommands() const
{
    return m_hosts->programCommands;
}

FrameStatsLabels* OgreMainWindow::frameStats() const
{
    return m_hosts->frameStats.get();
}

ZelLogin* OgreMainWindow::login() const
{
    return m_login.get();
}

QAction* OgreMainWindow::action(const QString& member) const
{
    return m_ui.actions.value(member);
}

QMenu* OgreMainWindow::menu(const QString& member) const
{
    return m_ui.menus.value(member);
}

QWidget* OgreMainWindow::panel(ShellPanel which) const
{
    return m_ui.panels[static_cast<int>(which)];
}

bool OgreMainWindow::init()
{
    sceneFiles()->setProgramFolder(QCoreApplication::applicationDirPath());
    if (isFullScreen())
        m_screenSize = QSize(width(), height() - 60);
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        m_screenSize = screen->availableGeometry().size();
    createPanels();
    m_hosts->menus.createActions();
    m_hosts->menus.createMenus();
    sweepLibraryLeftovers();
    for (const char* folder : {"Module/Pic/", "Module/Mesh/", "Module/House/", "Module/Group/"})
        scanLocalLibrary(QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromLatin1(folder));
    createViews();
    // The record of listed works read once at the start: a record that
    // cannot be read is kept aside and told now, not at the first save.
    startWorkRecord(session()->workRecord());
    m_parts->commandShortcuts = std::make_unique<CommandShortcuts>(
        this, menuBar(), [this](const char* member) { return action(QString::fromLatin1(member)); },
        [this](KeyCommand command) { m_hosts->commandTable.runKey(command); }, [this]() -> QWidget* { return view(); });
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

void OgreMainWindow::sweepLibraryLeftovers()
{
    // What saves as and fetches of a house that were cut short (the program
    // killed, the machine stopped) left in the house library goes before the
    // library is read (logged here: OGRE's log starts with the 3D view).
    if (const SceneSession* s = session())
        for (const QString& gone : removeLibraryLeftovers(s->document().houseLibrary()))
            logLine(QStringLiteral("A folder left by a save that was cut short is removed: \"%1\"").arg(gone));
    const UnpackLeftovers swept = sweepUnpackLeftovers(houseLibraryFolder(QCoreApplication::applicationDirPath()));
    for (const QString& folder : swept.removed)
        Zel::logLine(QStringLiteral("Removed what a fetch of a house cut short left: ") + folder);
    for (const QString& folder : swept.placed)
        Zel::logLine(QStringLiteral("A house a fetch cut short left unplaced takes its place: ") + folder);
    for (const QString& failed : swept.failed)
        Zel::logLine(QStringLiteral("Cannot remove what a fetch of a house cut short left: ") + failed, LogWarning);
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

bool OgreMainWindow::closeWindow(bool ask)
{
    if (ask && !m_hosts->quit.mayQuit())
        return false;
    if (GraphicsSettingsWidget* settings = m_children.graphicsSettings) {
        if (RecentFiles* recent = recentFiles())
            recent->save();
        settings->store().sync();
    }
    if (!m_parts)
        return true;
    // No frame runs from here; a scene load still running finishes before
    // anything goes.
    m_hosts->frames.release();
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

} // namespace Zel

#include "SceneSession.h"

#include "CameraPose.h"
#include "EngineLog.h"
#include "OgreEditorSystem.h"
#include "OgreHouseMove.h"
#include "OperateObject.h"
#include "SceneLoadView.h"
#include "ScenePictureView.h"


#include <QTimer>

#include <exception>

namespace Zel {

const char* const kUntitledSceneName = "未命名场景";

namespace {

void logCritical(const std::string& text)
{
    ZelCore::logLine(text, Ogre::LML_CRITICAL);
}

} // namespace

SceneSession::SceneSession(ZelCore::Poterlistener* porter, QObject* parent)
    : QObject(parent)
    , m_workRecord(std::make_unique<LocalWorkRecord>(LocalWorkRecord::fileOf(m_document.houseLibrary()),
                                                     m_document.houseLibrary()))
    , m_engine(std::make_unique<ZelCore::OgreEditorSystem>(porter, m_document.modelForEngine()))
{
    m_engine->setEditingFactory(this);
    m_document.setEngine(m_engine.get());
    m_houseMove = std::make_unique<OgreHouseMove>([this] {
        if (m_pictureView)
            m_pictureView->claimRenderContext();
        MergeScene scene;
        ZelCore::OgreEditorSystem* engine = m_engine.get();
        scene.sceneManager = engine->getOgreSceneManager();
        scene.records = engine->getSceneLoader();
        scene.skins = engine->getHouseSkin();
        scene.effects = engine->getEffectsManager();
        scene.addLocalResource = [engine](const std::string& name) { engine->addLocalResource(name); };
        scene.dropSelection = [this] {
            if (m_controller)
                m_controller->selection().clear();
        };
        return scene;
    });
    m_document.setHouseMoveOperations(m_houseMove.get());
    connect(&m_document, &SceneDocument::titleChanged, this, &SceneSession::titleChanged);
}

void SceneSession::setPictureView(ScenePictureView* view)
{
    m_pictureView = view;
    m_document.setPictureView(view);
}

void SceneSession::setHouseMoveOperations(HouseMoveOperations* operations)
{
    m_document.setHouseMoveOperations(operations ? operations : m_houseMove.get());
}

void SceneSession::setHouseLibrary(const QString& folder)
{
    m_document.setHouseLibrary(folder);
    m_workRecord = std::make_unique<LocalWorkRecord>(LocalWorkRecord::fileOf(folder), folder);
}

SceneSession::~SceneSession()
{
    if (m_loader.joinable())
        m_loader.join();
    m_engine->setEditingFactory(nullptr);
    m_controller.reset();
    m_document.endUndoList();
    m_document.setEngine(nullptr);
}

void SceneSession::setLoadView(SceneLoadView* view)
{
    m_view = view;
}

void SceneSession::releaseSceneEditing()
{
    m_controller.reset();
    m_document.endUndoList();
}

ZelCore::SceneEditing* SceneSession::createSceneEditing(Ogre::SceneManager* scene, Ogre::RenderWindow* window)
{
    // The old scene's controller goes first, then its undo list; the new
    // scene starts with a fresh list.
    releaseSceneEditing();
    m_controller = std::make_unique<ZelCore::OperateObject>(*m_engine, scene, window, m_document.startUndoList());
    return m_controller.get();
}

bool SceneSession::isLoading() const
{
    const SCENESTATE state = m_engine->getSceneState();
    return m_loader.joinable() || state == SCENE_LOAD_REQUESTED || state == SCENE_LOADING;
}

void SceneSession::setFile(const QString& path, Naming naming)
{
    // The document names the scene's house (and the engine's current scene)
    // and gives the window its title.
    m_document.reset(path, naming);
}

bool SceneSession::open(const QString& path, Naming naming, std::unique_ptr<ZelCore::CheckedSceneFile> checked)
{
    if (isLoading())
        return false;
    // The load takes the checked document; an open without one reads its
    // file (and no document of an earlier check is left to be taken).
    m_engine->giveCheckedScene(std::move(checked));
    // The engine renders nothing from here until the loaded scene is back.
    m_engine->setIsInitialised(false);
    emit loadRequested();
    m_engine->setSceneState(SCENE_LOAD_REQUESTED);
    setFile(path, naming);
    m_engine->setFilePath(m_document.file().toStdString());
    // From the event loop, never from inside the command or a frame.
    QTimer::singleShot(0, this, &SceneSession::startLoad);
    return true;
}

void SceneSession::startLoad()
{
    if (m_engine->getSceneState() != SCENE_LOAD_REQUESTED || m_loader.joinable())
        return;
    // A dialog's event loop inside the frame: start once the frame is over.
    if (m_view && m_view->isInFrame()) {
        QTimer::singleShot(1, this, &SceneSession::startLoad);
        return;
    }
    m_engine->setSceneState(SCENE_LOADING);
    if (m_view)
        m_view->beginSceneLoad();
    emit loadStarted();
    m_loader = std::thread(&SceneSession::runLoad, this, m_engine->getFilePath());
}

void SceneSession::runLoad(std::string path)
{
    if (m_view)
        m_view->enterLoadThread();
    try {
        m_engine->createScene(path);
        if (m_controller)
            m_controller->loader().loadSceneOsm();
    } catch (const std::exception& e) {
        logCritical(std::string("ERROR:Scene load failed: ") + e.what());
    } catch (...) {
        logCritical("ERROR:Scene load failed");
    }
    if (m_view)
        m_view->leaveLoadThread();
    m_engine->setSceneState(SCENE_LOADED);
    // Last write of the thread: the GUI thread takes the scene back.
    m_engine->setIsInitialised(true);
    QMetaObject::invokeMethod(this, &SceneSession::finishLoad, Qt::QueuedConnection);
}

void SceneSession::finishLoad()
{
    if (!m_loader.joinable())
        return;
    m_loader.join();
    if (m_view)
        m_view->endSceneLoad();
    emit sceneLoaded();
}

void SceneSession::waitForLoad()
{
    // A requested load that has not started yet never starts.
    if (m_engine->getSceneState() == SCENE_LOAD_REQUESTED && !m_loader.joinable()) {
        m_engine->setSceneState(SCENE_LOADED);
        m_engine->setIsInitialised(true);
    }
    if (!m_loader.joinable())
        return;
    m_loader.join();
    if (m_view)
        m_view->endSceneLoad();
}

bool SceneSession::close()
{
    if (isLoading())
        return false;
    m_engine->createScene(std::string());
    // The empty world is seen as at start-up, from the origin and level: a
    // camera left looking down from where the house stood would see below
    // the sky.
    if (Ogre::Camera* camera = m_engine->getOgreCamera()) {
        ZelCore::setCameraPosition(camera, Ogre::Vector3::ZERO);
        ZelCore::setCameraOrientation(camera, Ogre::Quaternion::IDENTITY);
    }
    if (m_view)
        m_view->sceneReplaced();
    setFile(QString(), Naming::Named);
    emit sceneClosed();
    return true;
}

} // namespace Zel

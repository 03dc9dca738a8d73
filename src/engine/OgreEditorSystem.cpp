#include "OgreEditorSystem.h"

#include "LibraryFolders.h"
#include "DotSceneLoader.h"
#include "OgreWorkerThreads.h"

#include "CHouseSkin.h"
#include "EngineLog.h"
#include "LibraryBinding.h"
#include "MainLight.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"
#include "ZelResourceGroups.h"
#include "ZelSceneCheck.h"
#include "ZelSceneText.h"
#include "ZelZipArchive.h"

#include <IZelEffectManager.h>
#include <ZelSceneManager.h>
#include <ZelDataInterface.h>

#include <Ogre.h>
#include <Overlay/OgreOverlaySystem.h>
#include <tinyxml.h>

#include <filesystem>
#include <system_error>

template <>
ZelCore::OgreEditorSystem* Ogre::Singleton<ZelCore::OgreEditorSystem>::msSingleton = nullptr;

namespace ZelCore {

namespace {

const char* const kEffectLibrary = "ZelEffect.dll";
const char* const kDataLibrary = "ZelDataInterface.dll";

const Ogre::ColourValue kAmbient(0.3372549f, 0.3372549f, 0.3372549f, 1.0f);

// What the view shows where nothing is drawn. The sky dome has no bottom:
// looking down past everything the scene holds (a house shown without its
// floor, its package missing), the view sees through the dome's open
// bottom to the viewport's background. It is the hazy grey the dome shows
// below the horizon (media/programs/zel_sky.frag), so the sky goes on down
// instead of ending in a black hole under the camera.
const Ogre::ColourValue kBelowTheHorizon(0.55f, 0.59f, 0.64f, 1.0f);

} // namespace

OgreEditorSystem::OgreEditorSystem(Poterlistener* listener, SceneModel& model) : m_model(model)
{
    m_zipArchive = std::make_unique<ZelZipArchive>();
    m_houseSkin = std::make_unique<CHouseSkin>();
    m_SceneLoader = std::make_unique<ZelFileAccess>(m_model, this);
    m_SceneLoader->setHouseSkin(m_houseSkin.get());
    m_SceneLoader->setResourceCheck(
        [this](const std::string& name, bool known) { return known || isDownloaded(name); });
    m_poterListener = listener;
    m_effectMgr.reset(loadEffectLibrary());
    m_exePath = ZelPlatform::programFolder();
}

OgreEditorSystem::~OgreEditorSystem()
{
    // The members go in reverse order of declaration (see the header); the
    // scene loader forgets the skins that go before it.
    if (m_SceneLoader)
        m_SceneLoader->setHouseSkin(nullptr);
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage("m_OpObject");
    // The controller's owner lets it go before the engine; one still set
    // here goes first all the same.
    setEditingFactory(nullptr);
}

void OgreEditorSystem::setEditingFactory(SceneEditingFactory* factory)
{
    if (factory == m_editingFactory)
        return;
    if (m_editingFactory && m_editing)
        m_editingFactory->releaseSceneEditing();
    m_editing = nullptr;
    m_editingFactory = factory;
}

void RootRelease::operator()(Ogre::Root* root) const
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage("Root");
    // A copy: destroying a scene manager changes the root's own list.
    const Ogre::SceneManagerEnumerator::Instances managers = root->getSceneManagers();
    for (const auto& entry : managers) {
        entry.second->clearScene();
        root->destroySceneManager(entry.second);
    }
    delete root;
}

void EffectsRelease::operator()(IZelEffectManager* effects) const
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage("m_effectMgr");
    effects->release();
}

OgreEditorSystem& OgreEditorSystem::getSingleton()
{
    assert(msSingleton);
    return *msSingleton;
}

OgreEditorSystem* OgreEditorSystem::getSingletonPtr()
{
    return msSingleton;
}

const char* OgreEditorSystem::renderSystemName()
{
    return "OpenGL Rendering Subsystem";
}

std::string OgreEditorSystem::folderOfPath(const std::string& path)
{
    std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        return std::string();
    return path.substr(0, cut + 1);
}

void OgreEditorSystem::logBanner(const std::string& title)
{
    Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr();
    if (!log)
        return;
    std::string padded = title;
    if (padded.size() < 70)
        padded.append(70 - padded.size(), ' ');
    const std::string stars(72, '*');
    log->logMessage("NORMAL:\n" + stars + "\n" + std::string(12, ' ') + padded + "\n" + stars + "\n",
                    Ogre::LML_NORMAL);
}

void OgreEditorSystem::setShadowUpdate(bool on)
{
    if (ZelSceneManager* scene = ZelSceneManager::from(m_sceneMgr))
        scene->setShadowUpdate(on);
}

IZelEffectManager* OgreEditorSystem::loadEffectLibrary()
{
    const LibraryErrors errors = {"Can not load ZelEffect.dll",
                                  "Can not GetProcAddress('CreateIGetZelEffectManager')",
                                  "CreateIGetZelEffectManager() error"};
    return bindLibrary(m_effectLib,
                       ZelPlatform::programFolder() + ZelPlatform::sharedLibraryFileName(kEffectLibrary),
                       "CreateIGetZelEffectManager", errors, &m_libraryError);
}

Zel::ZelDataInterface* OgreEditorSystem::loadDataLibrary()
{
    const LibraryErrors errors = {"Can not load ZelDateInterface.dll",
                                  "Can not GetProcAddress('CreateZelDataInterface')",
                                  "CreateZelDataInterface() error"};
    return bindLibrary(m_dataLib,
                       ZelPlatform::programFolder() + ZelPlatform::sharedLibraryFileName(kDataLibrary),
                       "CreateZelDataInterface", errors, &m_libraryError);
}

bool OgreEditorSystem::initProductXML()
{
    if (m_dataInterface)
        return false;
    m_dataInterface = loadDataLibrary();
    if (!m_dataInterface)
        return false;
    if (!m_dataInterface->init())
        return false;
    return m_dataInterface->loadCatalog() != 0;
}

void OgreEditorSystem::addLocalResource(const std::string& name)
{
    m_localResources[ZelPlatform::toLowerAscii(name)] = name;
}

bool OgreEditorSystem::isDownloaded(const std::string& name) const
{
    return m_localResources.count(ZelPlatform::toLowerAscii(name)) != 0;
}

bool OgreEditorSystem::removeLocalRes(const std::string& name)
{
    return m_localResources.erase(ZelPlatform::toLowerAscii(name)) != 0;
}

std::string OgreEditorSystem::localResourceName(const std::string& name) const
{
    auto it = m_localResources.find(ZelPlatform::toLowerAscii(name));
    return it == m_localResources.end() ? std::string() : it->second;
}

} // namespace ZelCore

namespace ZelCore {

bool OgreEditorSystem::setupOgre()
{
    // The log goes to "Ogre.log" and the log window, not to the console.
    if (!Ogre::LogManager::getSingletonPtr()) {
        m_logManager = std::make_unique<Ogre::LogManager>();
        m_logManager->createLog("Ogre.log", true, false, false);
    }
    try {
        m_root.reset(new Ogre::Root("plugins.cfg", "ogre.cfg", "Ogre.log"));
        withoutOgreWorkerThreads(*m_root);
        // Fonts (the size and distance labels) live in the overlay component.
        m_overlaySystem = std::make_unique<Ogre::OverlaySystem>();
        m_sceneManagerFactory = std::make_unique<ZelSceneManagerFactory>();
        m_root->addSceneManagerFactory(m_sceneManagerFactory.get());
        Ogre::LogManager::getSingleton().setLogDetail(Ogre::LL_NORMAL);
        return true;
    } catch (const Ogre::Exception& e) {
        m_root.reset();
        m_startError = e.getFullDescription();
        Ogre::LogManager::getSingleton().logMessage(
            "Failed to create the Ogre::Root object. This is a fatal error and the application will now exit. "
            "There are a few known reasons why this can occur:\n\n"
            "    1) Ensure your plugins.cfg has the correct path to the plugins.\n"
            "    2) In plugins.cfg, use unix style directorary serperators. I.e '/' rather than '\\'.\n"
            "    3) If your plugins.cfg is trying to load the Direct3D plugin, make sure you have DirectX "
            "installed on your machine.\n\nThe message returned by Ogre was:\n\n"
                + e.getFullDescription(),
            Ogre::LML_CRITICAL);
        // The caller tells the user and ends the program.
        return false;
    }
}

bool OgreEditorSystem::createRenderWindow(unsigned long handle, int width, int height)
{
    if (!m_root)
        return false;
    Ogre::LogManager& log = Ogre::LogManager::getSingleton();
    m_renderSystem = m_root->getRenderSystemByName(renderSystemName());
    if (!m_renderSystem) {
        log.logMessage("NORMAL:\nNo rendering subsystems found");
        log.logMessage("NORMAL:\nNo rendering subsystems found. Please ensure that your 'plugins.cfg' "
                       "(or 'plugins_d.cfg') is correct and can be found by the executable.");
        // Without a render system OGRE cannot start: stop here so the caller
        // can report it instead of crashing inside OGRE.
        log.logMessage(std::string("ERROR:The render system '") + renderSystemName()
                           + "' is not available; check plugins.cfg.",
                       Ogre::LML_CRITICAL);
        return false;
    }
    try {
        m_root->setRenderSystem(m_renderSystem);
        if (!m_root->isInitialised())
            m_root->initialise(false, "OGRE Render Window");

        if (m_poterListener)
            m_poterListener->setRenderOptions(m_renderSystem->getConfigOptions());

        Ogre::NameValuePairList params;
        if (m_poterListener) {
            params["FSAA"] = m_poterListener->getFSAA();
            params["vsync"] = m_poterListener->getVsync();
            params["vsyncInterval"] = m_poterListener->getVsyncInterval();
        }
        // Empty settings would be read as "0"/"false" by OGRE; leave them out.
        for (auto it = params.begin(); it != params.end();) {
            if (it->second.empty())
                it = params.erase(it);
            else
                ++it;
        }
        params["parentWindowHandle"] = Ogre::StringConverter::toString(handle);
        m_renderWindow = m_root->createRenderWindow("OgreWindow", static_cast<unsigned int>(width),
                                                    static_cast<unsigned int>(height), false, &params);

        if (!m_sceneMgr)
            m_sceneMgr = m_root->createSceneManager(ZelSceneManager::TYPE_NAME,
                                                    "GenericSceneManager");
        if (!m_camera) {
            m_camera = m_sceneMgr->createCamera("MainCamera");
            m_camera->setNearClipDistance(0.01f);
            m_camera->setCastShadows(false);
            m_camera->setOrthoWindow(30, 30);
            m_camera->setFOVy(Ogre::Degree(60));
            // The main light goes where the camera goes.
            m_mainLightFollower = std::make_unique<MainLightFollower>();
            m_camera->addListener(m_mainLightFollower.get());
        }
        m_camera->setAspectRatio(height > 0 ? static_cast<Ogre::Real>(width) / static_cast<Ogre::Real>(height)
                                            : 1.0f);
        m_viewport = m_renderWindow->addViewport(m_camera, 0, 0, 0, 1, 1);
        m_viewport->setBackgroundColour(kBelowTheHorizon);

        Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_ANISOTROPIC);
        Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);
    } catch (const Ogre::Exception& e) {
        log.logMessage("ERROR:" + e.getFullDescription(), Ogre::LML_CRITICAL);
        return false;
    }
    setIsInitialised(true);
    return true;
}

bool OgreEditorSystem::setupResources(const std::string& file)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::ConfigFile config;
    try {
        config.load(file, "\t:=", true);
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("ERROR:Cannot read " + file + ": " + e.getDescription(),
                                                     Ogre::LML_CRITICAL);
        return false;
    }
    bool ok = true;
    for (const auto& section : config.getSettingsBySection()) {
        for (const auto& setting : section.second) {
            try {
                groups.addResourceLocation(setting.second, setting.first, section.first, false);
            } catch (const Ogre::Exception& e) {
                Ogre::LogManager::getSingleton().logMessage(
                    "ERROR:Bad resource location '" + setting.second + "' in " + file + ": " + e.getDescription(),
                    Ogre::LML_CRITICAL);
                ok = false;
            }
        }
    }
    if (!groups.resourceGroupExists("EditorResources"))
        groups.createResourceGroup("EditorResources", true);
    if (!groups.resourceGroupExists("tempPic")) {
        groups.createResourceGroup("tempPic", true);
        groups.addResourceLocation("./", "FileSystem", "tempPic", false);
    }
    const std::string pictures = std::string("./") + ZelPlatform::kProductPictureFolder;
    if (!groups.resourceLocationExists(pictures, "ProjectResources"))
        groups.addResourceLocation(pictures, "FileSystem", "ProjectResources", false);
    if (!groups.resourceLocationExists("./User/UserPic/", "ProjectResources"))
        groups.addResourceLocation("./User/UserPic/", "FileSystem", "ProjectResources", false);
    return ok;
}

void OgreEditorSystem::loadResources(const std::string& group, const std::vector<std::string>& locations)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!locations.empty() && groups.resourceGroupExists(group))
        groups.clearResourceGroup(group);
    for (const std::string& location : locations)
        groups.addResourceLocation(location, "Zip", group, false);
    if (!group.empty())
        groups.initialiseResourceGroup(group);
    else
        groups.initialiseAllResourceGroups();
}

void OgreEditorSystem::noteLoadProblem(SceneLoadProblem problem)
{
    // A package added to the open scene later (a module, a download) is not
    // the load's: it tells its own failure.
    if (getSceneState() != SCENE_LOADING)
        return;
    m_loadProblems.push_back(std::move(problem));
}

void OgreEditorSystem::createScene(const std::string& path)
{
    m_loadProblems.clear();
    if (!m_sceneMgr || !m_camera)
        return;
    m_sceneGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (m_viewport)
        m_viewport->setCamera(m_camera);
    if (m_effectMgr) {
        logBanner("_RELEASESINGLE ZelEffectsManager");
        m_effectMgr->clearAllEffects();
    }
    if (m_editing) {
        logBanner("_RELEASESINGLE OperateObject");
        m_editing = nullptr;
        if (m_editingFactory)
            m_editingFactory->releaseSceneEditing();
    }
    logBanner("Clear Scene");
    if (m_camera->getParentSceneNode())
        m_camera->detachFromParent();
    m_sceneMgr->clearScene();
    m_cameraNode = nullptr;

    m_sceneMgr->setAmbientLight(kAmbient);
    try {
        m_sceneMgr->setSkyDome(true, "CloudySky", 5, 5, 4000, true, Ogre::Quaternion::IDENTITY, 16, 16, -1,
                               Ogre::RGN_DEFAULT);
    } catch (const Ogre::Exception& e) {
        // A missing sky material leaves the sky black; the scene still works.
        Ogre::LogManager::getSingleton().logMessage("ERROR:" + e.getDescription(), Ogre::LML_CRITICAL);
    }

    m_cameraNode = m_sceneMgr->getRootSceneNode()->createChildSceneNode("MainCamera", Ogre::Vector3::ZERO,
                                                                         Ogre::Quaternion::IDENTITY);
    m_cameraNode->attachObject(m_camera);
    m_cameraOrigin = m_cameraNode->getOrientation();

    createMainLight(m_sceneMgr, m_cameraNode);

    if (m_effectMgr) {
        m_effectMgr->init(m_sceneMgr, m_viewport);
        logBanner("New ZelEffectsManager");
    }
    if (m_editingFactory)
        m_editing = m_editingFactory->createSceneEditing(m_sceneMgr, m_renderWindow);
    logBanner("Load ResourceGroup And Scene");

    if (m_houseSkin) {
        m_houseSkin->clearChangedPics();
        m_houseSkin->clearHouseInfo();
        m_houseSkin->setSceneMgr(m_sceneMgr);
        m_houseSkin->setSceneInfo(&m_SceneLoader->records());
        m_houseSkin->setEffectMgr(m_effectMgr.get());
    }
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // The pictures of the previous scene go with it, from OGRE's texture
    // cache too: a house opened next may name other pictures alike.
    if (groups.resourceGroupExists("tempPic"))
        purgeResourceGroup("tempPic", false);
    if (m_zipArchive)
        m_zipArchive->clearTextureStreams();

    // The product and house groups of the previous scene go with it, with
    // everything made for them. A name that is one of the program's own
    // groups never destroys that group.
    for (ZelSingleResource* resource : m_SceneLoader->records().resources) {
        const std::string group = groupOfResourceName(resource->name);
        if (!group.empty() && !isReservedGroupName(group) && groups.resourceGroupExists(group))
            purgeResourceGroup(group, true);
    }
    if (!m_SceneLoader->records().filePath.empty()) {
        const std::string group = sceneNameOfPath(m_SceneLoader->records().filePath);
        if (!group.empty() && !isReservedGroupName(group) && groups.resourceGroupExists(group))
            purgeResourceGroup(group, true);
    }
    purgeOrphanResources();
    // The cameras the scene's records made (its viewpoints, its track)
    // outlive a cleared scene in OGRE: they go with the records.
    for (const ZelCamera* record : m_SceneLoader->records().cameras)
        if (record->name[0] && m_sceneMgr->hasCamera(record->name)
            && m_sceneMgr->getCamera(record->name) != m_camera)
            m_sceneMgr->destroyCamera(record->name);

    m_SceneLoader->clear();
    m_SceneLoader->setSceneMgr(m_sceneMgr);
    m_SceneLoader->setEffectMgr(m_effectMgr.get());
    m_SceneLoader->setCamera(m_camera);

    if (path.empty()) {
        m_initScene = true;
        m_isInitEffect = true;
        return;
    }

    // The scene's group is the file name without its last extension; its
    // package is the zip of that name beside the file.
    const std::string group = sceneNameOfPath(path);
    const std::string packagePath = besideSceneFile(path, housePackageOfScene(path));
    const bool ownGroup = !group.empty() && !isReservedGroupName(group);
    if (ownGroup && groups.resourceGroupExists(group))
        groups.clearResourceGroup(group);

    // The open's check read the file already: the load builds what was
    // checked. A load of another file (or one no check came before) reads it.
    std::unique_ptr<CheckedSceneFile> checked;
    if (m_checkedScene && m_checkedScene->path() == path)
        checked = std::move(m_checkedScene);
    TiXmlDocument ownDocument;
    if (!checked) {
        std::string why;
        if (!loadSceneDocument(path, ownDocument, &why) || !ownDocument.RootElement()) {
            Ogre::LogManager::getSingleton().logMessage("ERROR:Load xml file error", Ogre::LML_CRITICAL);
            if (!why.empty())
                Ogre::LogManager::getSingleton().logMessage("ERROR:" + path + ": " + why, Ogre::LML_CRITICAL);
            return;
        }
    }
    TiXmlDocument& document = checked ? checked->document() : ownDocument;
    TiXmlElement* root = document.RootElement();
    std::string version;
    // A file of the older form names no house package: the one of its name
    // beside it is its house's, wherever the file lies.
    std::error_code fileError;
    if (const char* v = root->Attribute(kVersionAttribute)) {
        version = v;
    } else if (ownGroup && std::filesystem::is_regular_file(std::filesystem::u8path(packagePath), fileError)) {
        try {
            groups.addResourceLocation(packagePath, "Zip", group, false);
            groups.initialiseResourceGroup(group);
        } catch (const Ogre::Exception& e) {
            Ogre::LogManager::getSingleton().logMessage("ERROR:" + e.getDescription(), Ogre::LML_CRITICAL);
            // The package is there but does not open: told.
            noteLoadProblem({SceneLoadProblem::Kind::UnreadableHousePackage, packagePath, e.getDescription()});
        }
    }

    if (sceneReaderFor(path, root) == SceneReader::SceneFile) {
        if (!m_SceneLoader->parseXml(path.c_str(), group.c_str(), root))
            Ogre::LogManager::getSingleton().logMessage("ERROR:" + path + ": " + m_SceneLoader->lastError(),
                                                         Ogre::LML_CRITICAL);
        else
            buildParsedScene();
    } else {
        DotSceneLoader loader(m_SceneLoader.get(), [this](const std::string& name) { return isDownloaded(name); });
        loader.parseScene(path, group, m_sceneMgr, root, nullptr, std::string());
        noteDotSceneProblems(loader, packagePath);
    }
    m_initScene = false;
    m_isInitEffect = false;
}

void OgreEditorSystem::noteDotSceneProblems(const DotSceneLoader& loader, const std::string& packagePath)
{
    const std::vector<DotSceneLoader::MeshProblem>& meshes = loader.meshProblems();
    if (meshes.empty())
        return;
    // The models come from the house package beside the file: without it
    // the package is what is missing; with a package that does not open
    // (noted already) the models are no news.
    std::error_code error;
    const std::filesystem::path package = std::filesystem::u8path(packagePath);
    if (!std::filesystem::exists(package, error)) {
        const std::filesystem::path full = std::filesystem::absolute(package, error);
        logError("The house package \"" + packagePath + "\" of the dotScene is not there");
        noteLoadProblem({SceneLoadProblem::Kind::MissingHousePackage,
                         (error ? package : full).lexically_normal().u8string(), "no such file"});
        return;
    }
    for (const SceneLoadProblem& noted : m_loadProblems)
        if (noted.kind == SceneLoadProblem::Kind::UnreadableHousePackage)
            return;
    for (const DotSceneLoader::MeshProblem& mesh : meshes) {
        logError("The model \"" + mesh.mesh + "\" the dotScene names " + (mesh.missing ? "is nowhere" : "cannot be read")
                 + ": " + mesh.detail);
        noteLoadProblem({mesh.missing ? SceneLoadProblem::Kind::MissingMesh : SceneLoadProblem::Kind::UnreadableMesh,
                         mesh.mesh, mesh.detail});
    }
}

void OgreEditorSystem::giveCheckedScene(std::unique_ptr<CheckedSceneFile> checked)
{
    m_checkedScene = std::move(checked);
}

void OgreEditorSystem::buildParsedScene()
{
    m_SceneLoader->createScene(m_sceneMgr, m_renderWindow);
}

} // namespace ZelCore

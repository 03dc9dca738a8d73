// The one engine object of the editor: OGRE start-up, the scene manager and
// render window, the engine-side objects of the current scene, the two
// run-time libraries and the local-resource map.
#pragma once

#include "Poterlistener.h"
#include "SceneEditing.h"
#include "SceneLoadProblem.h"
#include "SceneModel.h"
#include "ZelPlatform.h"

#include <OgreQuaternion.h>
#include <OgreSingleton.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class Root;
class LogManager;
class RenderSystem;
class RenderWindow;
class SceneManager;
class Viewport;
class Camera;
class SceneNode;
class OverlaySystem;
}

struct IZelEffectManager;
namespace Zel {
class ZelDataInterface;
}

// Scene state shared by the GUI thread and the scene-loading thread.
enum SCENESTATE : int {
    SCENE_INITIAL = 0,
    SCENE_LOADING = 1,
    SCENE_LOADED = 2,
    SCENE_LOAD_REQUESTED = 3,
};

namespace ZelCore {

class CheckedSceneFile;
class DotSceneLoader;

class ZelFileAccess;
class CHouseSkin;
class ZelZipArchive;
class ZelSceneManagerFactory;
class MainLightFollower;

// A run-time library bound by name: the interface its factory filled in and
// the module handle (null when none is loaded).
template <class Interface>
struct LibraryBinding {
    Interface* object = nullptr;
    void* module = nullptr;
};

// A binding whose module is freed when it goes.
template <class Interface>
struct OwnedLibrary : LibraryBinding<Interface> {
    OwnedLibrary() = default;
    OwnedLibrary(const OwnedLibrary&) = delete;
    OwnedLibrary& operator=(const OwnedLibrary&) = delete;
    ~OwnedLibrary()
    {
        if (this->module)
            ZelPlatform::freeLibrary(this->module);
    }
};

// How the engine lets go of what it cannot simply delete.
struct RootRelease {
    // Logs "Root", clears and destroys the scene managers, deletes the root.
    void operator()(Ogre::Root* root) const;
};
struct EffectsRelease {
    // Logs "m_effectMgr" and hands the interface back to its library.
    void operator()(IZelEffectManager* effects) const;
};

class OgreEditorSystem : public Ogre::Singleton<OgreEditorSystem>
{
public:
    // The scene's records live in `model` (not owned: its owner, the scene's
    // document or whoever made the engine, keeps it until after the engine
    // goes); the engine's reader and writer work over it.
    OgreEditorSystem(Poterlistener* listener, SceneModel& model);
    virtual ~OgreEditorSystem();

    static OgreEditorSystem& getSingleton();
    static OgreEditorSystem* getSingletonPtr();

    // OGRE start-up and scene creation.
    bool setupOgre();
    bool createRenderWindow(unsigned long handle, int width, int height);
    bool setupResources(const std::string& file);
    void loadResources(const std::string& group, const std::vector<std::string>& locations);
    void createScene(const std::string& path);
    // The document the open's check read: the next createScene of the same
    // path builds from it instead of reading the file again (once; any
    // other path reads its file and drops it).
    void giveCheckedScene(std::unique_ptr<CheckedSceneFile> checked);
    // What of the scene's resources the last load could not read, in the
    // order met. createScene starts the list afresh; the loading thread
    // adds to it (noteLoadProblem, which keeps nothing outside a load), and
    // the GUI thread reads it once the load is handed back.
    const std::vector<SceneLoadProblem>& loadProblems() const { return m_loadProblems; }
    void noteLoadProblem(SceneLoadProblem problem);

    // Binds the catalogue library; true only when it is bound and its
    // catalogue loaded.
    bool initProductXML();

    // Local-resource map: bare file names compared without case.
    void addLocalResource(const std::string& name);
    bool isDownloaded(const std::string& name) const;
    bool removeLocalRes(const std::string& name);
    // The on-disk spelling of a name in the map (empty when absent).
    std::string localResourceName(const std::string& name) const;

    // Counts the scenes created: objects that keep pointers into a scene
    // compare it to know whether that scene is still the current one.
    unsigned getSceneGeneration() const { return m_sceneGeneration.load(std::memory_order_acquire); }

    SCENESTATE getSceneState() const { return m_sceneState.load(std::memory_order_acquire); }
    void setSceneState(SCENESTATE state) { m_sceneState.store(state, std::memory_order_release); }
    std::string getFilePath() const { return m_filePath; }
    void setFilePath(const std::string& path) { m_filePath = path; }
    std::string getExePath() const { return m_exePath; }
    bool getIsInitialised() const { return m_isInitialised.load(std::memory_order_acquire); }
    void setIsInitialised(bool on) { m_isInitialised.store(on, std::memory_order_release); }
    bool getInitScene() const { return m_initScene; }
    void setInitScene(bool on) { m_initScene = on; }
    bool getIsInitEffect() const { return m_isInitEffect; }
    void setIsInitEffect(bool on) { m_isInitEffect = on; }
    bool getAddEffect() const { return m_addEffect; }
    void setAddEffect(bool on) { m_addEffect = on; }
    // The signed-in user's name, set at every sign-in. Nothing reads it; the
    // getter stays because the engine's documented accessors name it.
    std::string getCurrentUserName() const { return m_currentUserName; }
    void setCurrentUserName(const std::string& name) { m_currentUserName = name; }
    std::string getCurrentScene() const { return m_currentScene; }
    void setCurrentScene(const std::string& name) { m_currentScene = name; }

    Ogre::Root* getOgreRoot() const { return m_root.get(); }
    // Nothing calls it; it stays because the engine's documented accessors
    // name it.
    Ogre::RenderSystem* getOgreRenderSystem() const { return m_renderSystem; }
    Ogre::RenderWindow* getOgreRenderWindow() const { return m_renderWindow; }
    Ogre::SceneManager* getOgreSceneManager() const { return m_sceneMgr; }
    Ogre::Camera* getOgreCamera() const { return m_camera; }
    Ogre::SceneNode* getCameraNode() const { return m_cameraNode; }
    Ogre::Quaternion getCameraOrigin() const { return m_cameraOrigin; }
    Ogre::Viewport* getViewPort() const { return m_viewport; }
    IZelEffectManager* getEffectsManager() const { return m_effectMgr.get(); }
    // Shadow textures rendered every frame (on) or kept once brought up to date (off).
    void setShadowUpdate(bool on);
    ZelFileAccess* getSceneLoader() const { return m_SceneLoader.get(); }
    // The model the reader reads into and writes from.
    SceneModel& sceneModel() const { return m_model; }
    // The editing controller of the current scene, as the engine's scene
    // code sees it (null between scenes and when no factory is set).
    SceneEditing* getSceneEditing() const { return m_editing; }
    // Who makes the controller of every scene createScene builds (null:
    // none is made). The factory outlives its use by the engine.
    void setEditingFactory(SceneEditingFactory* factory);
    Zel::ZelDataInterface* getXMLDataInterface() const { return m_dataInterface; }
    CHouseSkin* getHouseSkin() const { return m_houseSkin.get(); }
    ZelZipArchive* getZipArchive() const { return m_zipArchive.get(); }
    Poterlistener* getPoterListener() const { return m_poterListener; }

    // Why the last library binding failed (empty after a success).
    const std::string& getLibraryError() const { return m_libraryError; }

    // Why OGRE could not start (empty when it did).
    const std::string& getStartError() const { return m_startError; }

    // Name of the render system the engine selects.
    static const char* renderSystemName();

    // Writes a section banner to the log at normal level.
    static void logBanner(const std::string& title);
    // Program folder of an executable path: cut after its last '\' or '/'.
    static std::string folderOfPath(const std::string& path);

private:
    IZelEffectManager* loadEffectLibrary();
    // Turns the freshly parsed scene model into OGRE objects.
    void buildParsedScene();
    // Notes what of a dotScene's models the load could not read: the house
    // package beside it when it is missing, else each model.
    void noteDotSceneProblems(const DotSceneLoader& loader, const std::string& packagePath);
    Zel::ZelDataInterface* loadDataLibrary();

    // Owned objects, released in reverse order of declaration: the skins,
    // the zip archive, the effects interface, the overlay system (fonts),
    // OGRE (scene managers, then the root), the scene loader, the log manager, then the catalogue module and
    // the effects module.
    SceneModel& m_model;
    OwnedLibrary<IZelEffectManager> m_effectLib;
    OwnedLibrary<Zel::ZelDataInterface> m_dataLib;
    std::unique_ptr<Ogre::LogManager> m_logManager; // only when the engine made it
    std::unique_ptr<ZelFileAccess> m_SceneLoader;
    // Makes the scene manager with the shadow-update switch; outlives the root.
    std::unique_ptr<ZelSceneManagerFactory> m_sceneManagerFactory;
    // Listens to the camera, which the root destroys: outlives the root.
    std::unique_ptr<MainLightFollower> m_mainLightFollower;
    std::unique_ptr<Ogre::Root, RootRelease> m_root;
    // Goes before the root, after the effects that use its fonts.
    std::unique_ptr<Ogre::OverlaySystem> m_overlaySystem;
    std::unique_ptr<IZelEffectManager, EffectsRelease> m_effectMgr;
    std::unique_ptr<ZelZipArchive> m_zipArchive;
    std::unique_ptr<CHouseSkin> m_houseSkin;
    SceneEditingFactory* m_editingFactory = nullptr;
    SceneEditing* m_editing = nullptr;

    std::atomic<SCENESTATE> m_sceneState{SCENE_INITIAL};
    std::string m_filePath;
    // Handed over by the GUI thread before it starts the load that takes it.
    std::unique_ptr<CheckedSceneFile> m_checkedScene;
    std::string m_exePath;
    Ogre::RenderSystem* m_renderSystem = nullptr;
    Poterlistener* m_poterListener = nullptr;
    // The catalogue interface belongs to its module; it gets no call at the end.
    Zel::ZelDataInterface* m_dataInterface = nullptr;
    Ogre::SceneManager* m_sceneMgr = nullptr;       // owned by the root
    Ogre::RenderWindow* m_renderWindow = nullptr;
    Ogre::Viewport* m_viewport = nullptr;
    Ogre::Camera* m_camera = nullptr;
    Ogre::SceneNode* m_cameraNode = nullptr;
    Ogre::Quaternion m_cameraOrigin{0, 0, 0, 0};
    std::atomic<bool> m_isInitialised{false};
    std::atomic<unsigned> m_sceneGeneration{0};
    bool m_initScene = false;
    bool m_isInitEffect = false;
    bool m_addEffect = false;
    // Lower-case key -> the name as it is spelt on disk.
    std::map<std::string, std::string> m_localResources;
    std::vector<SceneLoadProblem> m_loadProblems;
    std::string m_currentUserName;
    std::string m_currentScene;
    std::string m_libraryError;
    std::string m_startError;
};

} // namespace ZelCore

// The program's scene: the engine, the editing controller of the scene it
// shows, and the one way a scene is opened or closed. Commands call open()
// and close(); the session hands the file to the engine, runs the loading
// thread and gives the loaded scene back to the 3D view, then tells its
// listeners through signals on the GUI thread. Nothing polls for a load.
//
// The engine creates every scene; the session gives each one its controller
// (and takes the old one away) through the engine's editing factory, so the
// engine never knows the controller's type.
#pragma once

#include "LocalWorkRecord.h"
#include "SceneDocument.h"
#include "SceneEditing.h"
#include "ZelSceneCheck.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <thread>

namespace ZelCore {
class OgreEditorSystem;
class OperateObject;
class Poterlistener;
}

namespace Zel {

class HouseMoveOperations;
class SceneLoadView;
class ScenePictureView;

// The title of a scene that has no name of its own.
extern const char* const kUntitledSceneName;

class SceneSession : public QObject, public ZelCore::SceneEditingFactory
{
    Q_OBJECT
public:
    // How an opened scene is named in the title (SceneDocument::Naming).
    using Naming = SceneDocument::Naming;

    // Creates the engine with the GUI's call-back object (not owned).
    explicit SceneSession(ZelCore::Poterlistener* porter, QObject* parent = nullptr);
    // Waits for a load still running.
    ~SceneSession() override;
    SceneSession(const SceneSession&) = delete;
    SceneSession& operator=(const SceneSession&) = delete;

    ZelCore::OgreEditorSystem& engine() const { return *m_engine; }
    // The open scene as a document: file, name, changed since the last save.
    SceneDocument& document() { return m_document; }
    const SceneDocument& document() const { return m_document; }
    // The editing controller of the current scene (null between scenes).
    ZelCore::OperateObject* controller() const { return m_controller.get(); }

    // The 3D view that shows the scene (null: loads run without one). The
    // view registers itself and goes away before the session.
    void setLoadView(SceneLoadView* view);
    // The view that draws the house picture of a save (null: none).
    void setPictureView(ScenePictureView* view);
    ScenePictureView* pictureView() const { return m_pictureView; }
    // The operations on the house entities and package that a save as
    // needs: the session's own on the live scene unless given others (not
    // owned; null puts its own back).
    void setHouseMoveOperations(HouseMoveOperations* operations);

    // ---- Opening and closing -----------------------------------------------
    // Requests the load of a scene file. The engine stops rendering at once;
    // the loading thread starts from the event loop and, once the 3D view
    // has the scene back, sceneLoaded() follows. The scene's house (its
    // name, package and pictures) is worked out from the path alone
    // (SceneDocument::house). False, with nothing changed, while a load is
    // under way. `checked`, the file as the command's check read it
    // (readCheckedSceneFile), is what the load builds: the file is read once
    // per open.
    bool open(const QString& path, Naming naming = Naming::Named,
              std::unique_ptr<ZelCore::CheckedSceneFile> checked = nullptr);
    // Replaces the scene by an empty one at once, on the GUI thread. False,
    // with nothing changed, while a load is under way.
    bool close();
    // A load is requested or running.
    bool isLoading() const;
    // Waits for a running load and hands the scene back (shutdown).
    void waitForLoad();

    // The program's house library (default "<program>/Module/House"): a
    // house with a folder of its own there goes by that folder's name, and
    // the record of listed works is the one kept there.
    void setHouseLibrary(const QString& folder);
    // Which house on this computer is the copy of which listed work: the
    // one record for every user, kept in the house library
    // (LocalWorkRecord.h), where the house library, the saves and the
    // opens all find it.
    LocalWorkRecord& workRecord() { return *m_workRecord; }
    const LocalWorkRecord& workRecord() const { return *m_workRecord; }

    // ---- The open scene --------------------------------------------------------
    // Name of the open scene (empty when none is open); the engine's
    // current scene name is the same text.
    QString sceneName() const { return m_document.name(); }
    // Its title (SceneDocument::title).
    QString title() const { return m_document.title(); }
    // The scene file (SceneDocument::file; empty after close).
    QString sceneFile() const { return m_document.file(); }

    // The engine's editing factory.
    void releaseSceneEditing() override;
    ZelCore::SceneEditing* createSceneEditing(Ogre::SceneManager* scene, Ogre::RenderWindow* window) override;

signals:
    // A load was requested: the view renders nothing until sceneLoaded.
    void loadRequested();
    // The loading thread started.
    void loadStarted();
    // The loaded scene is back in the 3D view (GUI thread).
    void sceneLoaded();
    // The scene was replaced by an empty one.
    void sceneClosed();
    // The document's title (SceneDocument::titleChanged): a scene was
    // opened (when the load is asked for) or closed, a save moved or named
    // it, or its listed name changed.
    void titleChanged(const QString& title);

private:
    // GUI thread, from the event loop: starts the loading thread.
    void startLoad();
    // The loading thread's body.
    void runLoad(std::string path);
    // GUI thread, from the event loop: takes the scene back from the thread.
    void finishLoad();
    // The document's house, the engine's scene name and the title.
    void setFile(const QString& path, Naming naming);
    // The document goes last: the controller calls it back until it goes.
    SceneDocument m_document;
    std::unique_ptr<LocalWorkRecord> m_workRecord;
    // The controller goes before the engine it works on.
    std::unique_ptr<ZelCore::OgreEditorSystem> m_engine;
    std::unique_ptr<ZelCore::OperateObject> m_controller;
    SceneLoadView* m_view = nullptr;
    ScenePictureView* m_pictureView = nullptr;
    // The save as's operations on the live scene (OgreHouseMove).
    std::unique_ptr<HouseMoveOperations> m_houseMove;
    std::thread m_loader;
};

} // namespace Zel

// The open scene as a document: its records (the scene model), its undo
// list, its file, its name, its title, and whether it changed since it was
// last saved. It is the one owner of the scene's file, name and title: the
// session sets them as scenes are opened and closed, a save as moves them to
// the new house, and the house's listed name (the house library's list, the
// add-my-work page) is given to it; the engine's copies of them (the scene
// record's file and name, the engine's current scene name) are written only
// here. The edits tell it what changed (the undo list by itself, the panels
// through lightsEdited, skinsLaid and panelEdited); the window follows its
// title through titleChanged.
//
// "Changed since the last save" has one owner, here: the scene counts as
// changed after an edit the undo list records or a change the user made
// through a panel, and as unchanged again after a save or after undoing
// back to the state it was saved in (the undo list keeps that position).
#pragma once

#include "HouseIdentity.h"
#include "ListedWork.h"
#include "HousePairInstall.h"
#include "SceneModel.h"
#include "SceneSaveRequest.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QTemporaryDir;

namespace ZelCore {
class OgreEditorSystem;
class UndoList;
}

namespace Zel {

class HouseMoveOperations;
class ScenePictureView;

class SceneDocument : public QObject
{
    Q_OBJECT
public:
    // How an opened scene is named in the title: by its own name, or as an
    // untitled scene (an import, until it is saved under a name).
    enum class Naming { Named, Untitled };

    explicit SceneDocument(QObject* parent = nullptr);
    ~SceneDocument() override;

    // ---- The scene's records -------------------------------------------------------
    // The document owns them; the engine's reader and writer (ZelFileAccess)
    // read the file into them and write them out, and the code below the
    // session edits them through the engine. While a load runs the loading
    // thread fills them: the GUI reads them only once the session has the
    // scene back (sceneLoaded), as it renders nothing before.
    const ZelCore::SceneModel& model() const { return m_model; }
    const ZelCore::ZelSceneInfo& records() const { return m_model.records; }
    // The open scene's undo list, fresh for every scene the engine makes
    // (null between scenes); the scene's controller applies its records.
    ZelCore::UndoList* undoList() const { return m_undo.get(); }

    // ---- The house, its file, name and title --------------------------------------------
    // The open scene's house: where it lives and what its files are called
    // (HouseIdentity.h); null when no scene file is open. Made when a scene
    // is opened and when a save as moves the scene or gives a generated
    // house its file; everyone who needs one of its files asks it here.
    const HouseIdentity& house() const { return m_house; }
    // The program's house library ("<program>/Module/House"), which decides
    // which houses are named after their folder.
    QString houseLibrary() const { return m_library; }
    void setHouseLibrary(const QString& folder) { m_library = folder; }
    // The scene file: the one the last open asked for, or the one a save as
    // moved the scene to (empty when none is open).
    QString file() const { return m_house.sceneFile(); }
    // The name the open house goes by (empty when none is open).
    QString name() const { return m_house.name(); }
    Naming naming() const { return m_naming; }
    // The name the house is listed under on the service (the house
    // library's list, the add-my-work page); empty: none given. The title
    // shows it in place of the scene's name until another scene comes or a
    // save as moves the scene to another house.
    QString listedName() const { return m_listedName; }
    void setListedName(const QString& name);
    // The listed work the open house is the copy of (the house library
    // opened it, or a save listed it); null when none. Goes, like the
    // listed name, when another scene comes or a save as moves the scene to
    // another house.
    const ListedWork& work() const { return m_work; }
    void setWork(const ListedWork& work) { m_work = work; }
    // The listed name, else the name, else kUntitledSceneName (an untitled
    // scene never saved, or none).
    QString title() const;

    // ---- Changed since the last save ----------------------------------------------------
    // True once the scene changed since it was opened or last saved. An
    // untitled scene (an import) has never been saved: it counts as changed.
    bool isModified() const;
    // A change the user made through a panel that the undo list does not
    // record (the scene page, the lights, the skins).
    void panelEdited();
    void lightsEdited();
    void skinsLaid();
    // A house was generated from the plan into the fresh scene: it has no
    // file until it is saved, and counts as changed until then.
    void houseGenerated();
    // The open scene was generated from the plan (saved since or not).
    bool isGeneratedHouse() const { return m_generated; }
    // The scene was written to its file: it is unchanged from here, and an
    // undo back to this state finds it unchanged again.
    void markSaved();

    // ---- Saving -------------------------------------------------------------------
    // Saves the open scene in place: the house picture (one request to the
    // 3D view) and its scheme copy beside the scene file, the changed skins
    // recorded under the scheme's name, and the scene file. A save that
    // fails writes no file (the pictures take their place only once the
    // scene file is written) and says why; a save that succeeds marks the
    // scene saved.
    SceneSaveResult save(const SceneSaveRequest& request);
    // Saves the open scene as the house request.target, a house of the
    // library about to be made. A scene with a file is moved there first:
    // its package, its own pictures and its scene file are copied into the
    // new folder under the same scene file name (the old house is only
    // read; the folder takes its name only once every copy in it is whole,
    // NewHouseFolder.h), the scene becomes that house and its
    // house entities are made again from the copied package (through the
    // house move operations). A scene without a file (a house generated from
    // the plan, its package already written there) becomes request.target
    // as it is. Then it is saved there as save() saves. A move that fails
    // changes nothing of the open scene and leaves no half-made folder; a
    // save that fails once the scene moved leaves it at the copy, changed;
    // a scene without a file whose save fails is left without one.
    SceneSaveResult saveAs(const SceneSaveRequest& request);
    // Writes the scene file to path (empty: the scene's own file) as it is,
    // without its picture and without marking it saved (a copy for an
    // export or a merge). False, with lastWriteError(), when not written.
    bool writeSceneFile(const std::string& path);
    // Writes the selected objects with what they use as a module file.
    bool writeModelFile(const std::string& path);
    // Why the last write failed, and the system's error number when a
    // system call failed (0: none; WriteFailure.h words it for the user).
    QString lastWriteError() const;
    int lastWriteErrorNumber() const;

    // ---- A house package waiting for the save ---------------------------------------------
    // A merge changes the open scene only: the house package it made is
    // copied into a temporary folder of the document's own, and the house
    // reads it from there. The next save puts it in place of the house
    // package together with the scene file (installHousePackage); a scene
    // closed or replaced without a save drops it, and the house's files
    // stay as the merge found them. False, with the reason, when the copy
    // cannot be made (then an earlier staged package stays).
    bool stageHousePackage(const QString& package, QString* error);
    // The staged copy the house reads (also once a save put it in place,
    // until the scene goes); empty when the house reads its own package.
    QString stagedHousePackage() const { return m_stagedPackage; }
    // True while a staged package waits for the save.
    bool housePackageWaits() const { return m_packageWaits; }
    // Moves a written file over its place (see HousePairInstall.h), and the
    // folder a save as put a new house together in to its name
    // (NewHouseFolder.h).
    using FileMove = HouseFileMove;
    void setFileMove(FileMove move);

signals:
    // The scene was saved to file().
    void saved(const QString& file);
    // The title to show: a scene was opened or closed (also when the title
    // stays the same), a save moved or named it, or its listed name changed.
    void titleChanged(const QString& title);

private:
    friend class SceneSession;
    // The session: a scene was asked for (or closed: empty path); it starts
    // unchanged unless it is untitled. The engine's current scene name
    // follows (the records are the loading thread's until the load is back).
    void reset(const QString& file, Naming naming);
    // The scene is another house's: here, in the scene record (file, and
    // its base name as the scene's name) and in the engine (file and
    // current scene name). The listed name goes.
    void pointAt(const HouseIdentity& house);
    // The save as's move of a scene with a file into the new house's folder
    // (SceneDocumentSaveAs.cpp); the error in the user's words when it
    // could not be moved (then nothing changed), and in *warning what went
    // otherwise than asked once it moved.
    QString moveHouse(const HouseIdentity& target, QString* warning);
    // The session: a fresh undo list for the scene being made, which its
    // controller borrows; and its end, once that controller is gone (the
    // records go while OGRE still runs: some remove materials).
    ZelCore::UndoList& startUndoList();
    void endUndoList();
    // The title may have changed: told when it did (or always).
    void noteTitle(const QString& before, bool always = false);
    // The session: the engine whose scene this is, and the view that draws
    // the house picture (null: saves have no picture and fail).
    void setEngine(ZelCore::OgreEditorSystem* engine) { m_engine = engine; }
    void setPictureView(ScenePictureView* view) { m_pictureView = view; }
    // The session: the program's operations on the house entities and
    // package that a save as needs (null: the files and names move alone).
    void setHouseMoveOperations(HouseMoveOperations* operations) { m_houseMove = operations; }
    // The session: the model the engine it makes works over.
    ZelCore::SceneModel& modelForEngine() { return m_model; }
    // The save's writing of the scene file (SceneDocumentHousePackage.cpp):
    // with a staged package waiting, the scene file and the package are
    // put in place as one pair (installHousePair), the old package kept as
    // "<house>_bak.zip" and the old scene file as "<house>_bak.<extension>";
    // a step that fails leaves the old pair. Without one, the scene file alone. False with lastWriteError() or
    // *error, and the system's error number in *errorNumber.
    bool writeSceneWithPackage(const std::string& sceneFile, QString* error, int* errorNumber);
    bool installHousePackage(const QString& sceneFile, QString* error, int* errorNumber);
    // The staged package goes (a scene closed, replaced, or moved with it).
    void dropStagedPackage();

    // Declared first: the engine's reader and the controller use it until
    // they go, before the document.
    ZelCore::SceneModel m_model;
    ZelCore::OgreEditorSystem* m_engine = nullptr;
    ScenePictureView* m_pictureView = nullptr;
    HouseMoveOperations* m_houseMove = nullptr;
    HouseIdentity m_house;
    QString m_library;
    QString m_listedName;
    ListedWork m_work;
    Naming m_naming = Naming::Named;
    std::unique_ptr<ZelCore::UndoList> m_undo;
    // A change outside the undo list since the last save.
    bool m_panelChanged = false;
    // An untitled scene not saved since it was opened.
    bool m_neverSaved = false;
    // The scene was generated from the plan since it was opened.
    bool m_generated = false;
    // The merge's house package (see stageHousePackage): its folder, the
    // copy in it, and whether it still waits for a save.
    std::unique_ptr<QTemporaryDir> m_stage;
    QString m_stagedPackage;
    bool m_packageWaits = false;
    FileMove m_fileMove;
};

} // namespace Zel

// The open scene as a document: its records (the scene model), its undo
// list, its file, its name, and whether it changed since it was last saved.
// The session owns it and keeps its file and name up to date as scenes are
// opened and closed; the edits tell it what changed (the undo list by
// itself, the panels through lightsEdited, skinsLaid and panelEdited) and it
// tells its listeners through signals.
//
// "Changed since the last save" has one owner, here: the scene counts as
// changed after an edit the undo list records or a change the user made
// through a panel, and as unchanged again after a save or after undoing
// back to the state it was saved in (the undo list keeps that position).
#pragma once

#include "SceneModel.h"
#include "SceneSaveRequest.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace ZelCore {
class OgreEditorSystem;
class UndoList;
}

namespace Zel {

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

    // ---- File and name ------------------------------------------------------------
    // The scene file asked for by the last open (empty when none is open).
    QString file() const { return m_file; }
    // Name of the open scene (empty when none is open).
    QString name() const { return m_name; }
    Naming naming() const { return m_naming; }
    // The name, or kUntitledSceneName for an untitled scene or none.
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
    // The selection changed (the view or a panel picked something else).
    void selectionEdited();
    // The scene was written to its file: it is unchanged from here, and an
    // undo back to this state finds it unchanged again.
    void markSaved();

    // ---- Saving -------------------------------------------------------------------
    // Saves the open scene: the house picture (one request to the 3D view)
    // and its scheme copy in the house's folder, the changed skins recorded
    // under the scheme's name, and the scene file. A save that fails writes
    // no file (the pictures take their place only once the scene file is
    // written) and says why; a save that succeeds marks the scene saved.
    SceneSaveResult save(const SceneSaveRequest& request);
    // Writes the scene file to path (empty: the scene's own file) as it is,
    // without its picture and without marking it saved (a copy for an
    // export or a merge). False, with lastWriteError(), when not written.
    bool writeSceneFile(const std::string& path);
    // Writes the selected objects with what they use as a module file.
    bool writeModelFile(const std::string& path);
    // Why the last write failed.
    QString lastWriteError() const;

signals:
    // The scene changed, or went back to its saved state (isModified may
    // have changed either way).
    void changed();
    void selectionChanged();
    void lightsChanged();
    void skinsChanged();
    // The scene was saved to file().
    void saved(const QString& file);
    // isModified() took another value.
    void modifiedChanged(bool modified);

private:
    friend class SceneSession;
    // The session: a scene was asked for (or closed: empty path); it starts
    // unchanged unless it is untitled.
    void reset(const QString& file, const QString& name, Naming naming);
    // The session: a fresh undo list for the scene being made, which its
    // controller borrows; and its end, once that controller is gone (the
    // records go while OGRE still runs: some remove materials).
    ZelCore::UndoList& startUndoList();
    void endUndoList();
    // The undo list moved (an edit recorded, an undo, a redo), or the
    // session handed a loaded scene back.
    void undoMoved();
    void noteModified();
    // The session: the engine whose scene this is, and the view that draws
    // the house picture (null: saves have no picture and fail).
    void setEngine(ZelCore::OgreEditorSystem* engine) { m_engine = engine; }
    void setPictureView(ScenePictureView* view) { m_pictureView = view; }
    // The session: the model the engine it makes works over.
    ZelCore::SceneModel& modelForEngine() { return m_model; }

    // Declared first: the engine's reader and the controller use it until
    // they go, before the document.
    ZelCore::SceneModel m_model;
    ZelCore::OgreEditorSystem* m_engine = nullptr;
    ScenePictureView* m_pictureView = nullptr;
    QString m_file;
    QString m_name;
    Naming m_naming = Naming::Named;
    std::unique_ptr<ZelCore::UndoList> m_undo;
    // A change outside the undo list since the last save.
    bool m_panelChanged = false;
    // An untitled scene not saved since it was opened.
    bool m_neverSaved = false;
    bool m_lastModified = false;
    // The scene was generated from the plan since it was opened.
    bool m_generated = false;
};

} // namespace Zel

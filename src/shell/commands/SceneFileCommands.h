// The commands that replace or write the scene: open a scene file, open a
// recent file, import a foreign scene as a new house, close the scene, the
// hand-over of a house the online house library fetched, and the save
// commands. None of them parses a scene: opening goes through the scene
// session, which loads on its thread and gives the scene back by signal.
#pragma once

#include "EditorModes.h"
#include "LocalWorkRecord.h"
#include "SaveFileDialog.h"
#include "SceneOpenDialog.h"
#include "SceneSession.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace Zel {

class CombineScene;
class CommandWindow;
class RecentFiles;
struct HouseImport;

// Asks for a skin scheme's name: parent, the house's scheme names (the
// first preselected, the text editable) and the OK. The name chosen.
using SkinNameDialog = std::function<QString(QWidget* parent, const QStringList& schemes, bool* ok)>;
QString runSkinNameDialog(QWidget* parent, const QStringList& schemes, bool* ok);

class SceneFileCommands : public QObject
{
    Q_OBJECT
public:
    // What the commands keep about the open scene.
    struct State {
        // How the open scene came about.
        SceneSource sceneSource = SceneSource::None;
        // The open scene is a house of the library saved (or opened from
        // the library) in this window: a save writes it in place. Otherwise
        // a save first names it through the save-house dialog. Whether it
        // changed since it was saved is the scene document's.
        bool sceneOpen = false;
        // The saved house's work is not listed on the service (it was saved
        // while the add-my-work page could not be reached, or its listing
        // failed): the next save offers the page again.
        bool workUnlisted = false;
        // The program's folder, whose "Module/House" the scene-file open
        // dialog starts in when the folder of the last scene chosen in it
        // is gone.
        QString programFolder;
        // The download pump applied the house skin of the open scene.
        bool houseSkinApplied = false;
        // The house folder the last import created (only that one is ever
        // deleted when its scene is discarded unsaved).
        QString importedHouseFolder;
        // That folder, once its scene was discarded: deleted after the
        // scene is replaced.
        QString discardedHouseFolder;
        // The user declined to save the open scene for one that is still
        // on its way (a house of the library being fetched): it is
        // discarded when that scene opens, and stays if it never comes.
        bool discardWhenNextOpens = false;
    };

    // recentFiles keeps the recent-file list (may be null: no list).
    SceneFileCommands(SceneSession& session, CommandWindow& window, RecentFiles* recentFiles,
                      QObject* parent = nullptr);
    ~SceneFileCommands() override;

    const State& state() const { return m_state; }
    void setSceneSource(SceneSource source) { m_state.sceneSource = source; }
    // A house opened from or saved in the library, or not; either way its
    // listing is not known to be missing.
    void setSceneOpen(bool open)
    {
        m_state.sceneOpen = open;
        m_state.workUnlisted = false;
    }
    void setProgramFolder(const QString& folder) { m_state.programFolder = folder; }
    void setHouseSkinApplied(bool on) { m_state.houseSkinApplied = on; }

    // A merge was prepared (combineScene); the frame runs it with
    // runPendingMerge. The dialog of the merge requested last (null before
    // the first; the next request replaces it).
    bool mergePending() const { return m_mergePending; }
    CombineScene* mergeDialog() const { return m_mergeDialog.get(); }
    // The frame's merge job: runs the requested merge with its dialog shown.
    void runPendingMerge();

    // A scene load is requested or still running (or the 3D view is busy):
    // the command is refused and says so in the log.
    bool refuseWhileLoading(const char* command) const;

    // The open dialog itself; tests answer it in its place.
    OpenFileDialog openFileDialog = runOpenFileDialog;
    // The skin scheme's name and the module's file; tests answer them.
    SkinNameDialog skinNameDialog = runSkinNameDialog;
    SaveFileDialog saveFileDialog = runSaveFileDialog;
    // The name of a new house: the user's name, "_" and the time as
    // "MMddhhmmss".
    QString timeStampedHouseName() const;

    // The save question before the scene is replaced: true when the caller
    // may go on (the scene was then replaced by an empty one, or saved).
    // With discardLater, a No replaces nothing yet: *discardLater is set
    // and the caller runs discardScene once it knows it goes on. A Yes
    // whose house is named first (the save-house dialog) returns false;
    // `retry`, when given, runs once that save has succeeded.
    bool askSaveAndReset(bool* discardLater = nullptr, std::function<void()> retry = {});
    // A scene file is open and changed since it was opened or last saved.
    bool sceneNeedsSaving() const;
    // The unsaved-scene guard of the scene commands: the save question when
    // the scene needs saving; false when the command must end. discardLater
    // and retry as for askSaveAndReset.
    bool passSaveQuestion(bool* discardLater = nullptr, std::function<void()> retry = {});
    // The save question's Yes (保存): saves the open scene as Ctrl+S in the
    // 3D view would. True when it is saved now. False when it failed (said)
    // or waits for its name in the save-house dialog: then `then` runs once
    // that save has succeeded, and never when it failed or the naming was
    // given up.
    bool saveThen(std::function<void()> then);
    // What the save question's No does: the scene is replaced by an empty
    // one (false when it could not be: a load or the view is busy).
    bool discardScene();
    // Before a house generated from the plan is built: the save question
    // for a changed scene, as before opening a file (a Yes saves the house
    // before this returns; a house not named yet is named in the save-house
    // dialog first, and the generation waits for another try), then the
    // scene closed for a fresh, empty one. False when the open scene stays;
    // a house named first runs `retry` once it is saved.
    bool closeForGeneratedHouse(std::function<void()> retry = {});
    // A No to the save question for a scene that opens later: the open one
    // is discarded just before it, and kept when it does not come.
    void discardWhenNextOpens() { m_state.discardWhenNextOpens = true; }
    // Asks for a file with the open dialog: caption and one filter pair
    // (description, patterns). The chosen path, empty when cancelled.
    std::string openSceneDialog(const QString& caption, const std::vector<std::string>& filter);
    // Loads a house file the online house library fetched or chose (the
    // callers asked the save question already). The house goes by the name
    // its place gives it (HouseIdentity); the name the library hands over
    // with it must be one plain name, or nothing opens.
    void onSceneOpened(QString path, QString name);
    // A house package the download window unpacked: its scene file, once it
    // passed its check, goes first in the recent-file list and is opened
    // under its folder's name.
    void openDownloadedHouse(const QString& sceneFile, const QString& houseFolder);
    // The copy of a listed work opened as that work (the house library's
    // 打开 and 本地打开, and a work it fetched; the callers asked the save
    // question already): once its scene file passed its check, it goes
    // first in the recent-file list, the record keeps it as the work's copy
    // here, and it opens as that work, titled with the work's listed name.
    void openWorkCopy(const LocalWorkRecord::Entry& copy);
    // The per-scene interface state back to its start.
    void resetSceneUi();
    // An imported scene discarded unsaved: its files leave the local library
    // and the house folder its import created is deleted.
    void unloadImportedHouse();
    // Deletes a folder with everything below it (never through a link).
    static bool removeFolderTree(const QString& folder);

public slots:
    void openScene();
    void openRecentFile(QString path);
    void importScene();
    void closeScene();
    // The save question and nothing else.
    void showOpenView();
    // Asks for (ask) or takes the skin scheme's name and saves the open
    // house in place through its document: the house picture, the skins
    // recorded under the scheme and the scene file. The outcome is told
    // (with note added to a success); true when saved.
    bool saveSkin(bool ask, const QString& note);
    bool saveSkin(bool ask);
    bool saveSkin();
    void saveScene(bool ask);
    void saveScene();
    void saveAsScene();
    void saveAsModel();
    void saveSingleEffect();
    void saveCustomScene();
    void combineScene();
    // The save-house dialog's answers (connected by the window): the house
    // is named and saved under `house` (its work registered afterwards when
    // the page holds it); the naming was given up; the work's listing ended.
    void saveNamedHouse(const QString& house, bool registrationHeld);
    void houseNameAbandoned();
    void workRegistrationEnded(bool listed, const QString& listedName, const QString& why);

signals:
    // A save that waited for the house's name (and its work's listing)
    // ended: saved or not.
    void houseSaveEnded(bool saved);
    // The user replaced the open scene by another (opened, imported, a
    // house of the library) or closed it: what the window shows of the
    // scene before (the plan drawn for it) goes. Not sent for the fresh
    // scene a house generated from the plan is built into.
    void sceneReplaced();

private:
    // How a house being named is saved.
    enum class HouseSaveMode { InPlace, SaveAs, Generated };
    // A save that waits for the save-house dialog.
    struct HouseSave {
        bool active = false;
        HouseSaveMode mode = HouseSaveMode::InPlace;
        // Saved (what the save wrote); the page lists the work.
        bool registering = false;
        SceneSaveResult written;
        // The save made the house's folder (a save as, a house generated
        // from the plan): it holds the new work alone.
        bool madeFolder = false;
        // What runs once the house is saved (the command that asked).
        std::function<void()> then;
    };
    // How a save command began: saved now, failed or refused, or the house
    // is being named.
    enum class SaveStart { Saved, NotSaved, Naming };
    // The open scene saved as what it is, whichever save command asked and
    // whatever is on screen (the plan editor included): a house generated
    // from the plan as a designed house (startCustomSave), any other scene
    // as the house it is (startSceneSave).
    SaveStart startSave();
    SaveStart startSceneSave();
    SaveStart startCustomSave();
    // The save-house dialog opened for the house name, in the mode.
    SaveStart askHouseName(HouseSaveMode mode, const QString& houseName);
    // Writes the named house through the document.
    SceneSaveResult writeNamedHouse(HouseSaveMode mode, const QString& house);
    // The scheme the changed skins of a save without the name dialog go
    // under: the current one, else "tempSkin".
    QString currentSchemeName() const;
    // The house `house` of the library about to be made, its scene file
    // named sceneFileName.
    HouseIdentity libraryHouse(const QString& house, const QString& sceneFileName) const;
    // A saved house: the flags and the window follow, the success told
    // (with note).
    void houseWritten(const SceneSaveResult& result, const QString& note);
    // The open house is a listed work of the signed-in user: a save writes
    // it in place and sends its picture for that work.
    bool ownListedWork() const;
    // The open house is a listed work of another user: a save lists it as
    // a new work of the signed-in user.
    bool othersListedWork() const;
    // The save that waited for the dialog ended.
    void endHouseSave(bool saved);
    // A save that failed: said, and the scene needs a save again.
    bool saveFailed(const QString& why);
    // A scene is loaded: what of its resources could not be read (its house
    // package) is told, once, in Chinese; the details go to the log.
    void tellLoadProblems();
    // The steps every scene switch shares before its load is requested.
    void prepareSceneSwitch();
    // Reads and checks a scene file before the open scene is given up for
    // it: false, with the user told which file and why, when it cannot be
    // opened. The read document waits in m_checkedScene for the open that
    // follows.
    bool acceptSceneFile(const QString& path);
    // Before a scene file is read: a save of its house that the program's
    // end cut short is finished; false, with the user told, when it cannot
    // be (the house is not opened then).
    bool finishInterruptedSave(const QString& path);
    // The same check for the scene file an import copied into its new house
    // folder (the chosen file `chosen`): false, with the house folder
    // removed again and the user told which file and why, when it cannot be
    // opened.
    bool acceptImportedScene(const HouseImport& imported, const QString& chosen);
    // The checks before a house of the house library is opened under the
    // scene name name: no load running, a plain name, a sound file.
    bool acceptHouseFile(const QString& path, const QString& name);
    // The opened scene file is the copy of a listed work of the signed-in
    // user, as the record says: the scene is that work from here, titled
    // with its listed name, whichever command opened it.
    void takeRecordedWork();
    // The record keeps `copy` (a failure to write it is logged).
    void recordWorkCopy(const LocalWorkRecord::Entry& copy);
    // Replaces the scene by an empty one on the GUI thread; false when a
    // load or the view is busy.
    bool createEmptyScene();
    // The checks every save command starts with: no load running, the
    // account may save.
    bool maySave(const char* command);
    // The open house saved again in place with its current skins.
    bool saveInPlace();

    SceneSession& m_session;
    CommandWindow& m_window;
    RecentFiles* m_recentFiles;
    State m_state;
    // The file the last check read, for the open that follows it.
    std::unique_ptr<ZelCore::CheckedSceneFile> m_checkedScene;
    bool m_mergePending = false;
    std::unique_ptr<CombineScene> m_mergeDialog;
    HouseSave m_houseSave;
};

} // namespace Zel

// The commands that replace or write the scene: open a scene file, open a
// recent file, import a foreign scene as a new house, close the scene, the
// hand-over of a house the online house library fetched, the scene merge,
// and the save question before a scene is replaced. The save commands are
// their part SceneSaveCommands (saves()). None of them parses a scene:
// opening goes through the scene session, which loads on its thread and
// gives the scene back by signal.
#pragma once

#include "EditorModes.h"
#include "LocalWorkRecord.h"
#include "SceneOpenDialog.h"
#include "SceneSaveCommands.h"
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

class SceneFileCommands : public QObject
{
    Q_OBJECT
public:
    // What the commands keep about the open scene.
    struct State {
        // How the open scene came about. Its one reader is the 3D view's
        // Ctrl+S, which runs saveCustomScene for a house built from the
        // drawn plan and saveScene for any other scene. Both start the same
        // save, which goes by what the open scene is, so nothing else
        // depends on it; it stays because the key's documented behaviour
        // names the command it runs by this state.
        SceneSource sceneSource = SceneSource::None;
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
    void setProgramFolder(const QString& folder) { m_state.programFolder = folder; }
    void setHouseSkinApplied(bool on) { m_state.houseSkinApplied = on; }

    // The save commands, with what they keep about the open house.
    SceneSaveCommands& saves() { return m_saves; }

    // A merge was prepared (combineScene); the frame runs it with
    // runPendingMerge. The dialog of the merge requested last (null before
    // the first; the next request replaces it).
    bool mergePending() const { return m_mergePending; }
    CombineScene* mergeDialog() const { return m_mergeDialog.get(); }
    // The frame's merge job: runs the requested merge with its dialog shown.
    void runPendingMerge();

    // The open dialog itself; tests answer it in its place.
    OpenFileDialog openFileDialog = runOpenFileDialog;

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
    void combineScene();

signals:
    // The user replaced the open scene by another (opened, imported, a
    // house of the library) or closed it: what the window shows of the
    // scene before (the plan drawn for it) goes. Not sent for the fresh
    // scene a house generated from the plan is built into.
    void sceneReplaced();

private:
    // A scene is loaded: what of its resources could not be read (its house
    // package) is told, once, in Chinese; the details go to the log.
    void tellLoadProblems();
    // The steps every scene switch shares before its load is requested.
    void prepareSceneSwitch();
    // Puts a scene file first in the recent-file list and stores the list.
    void putFirstInRecentFiles(const QString& path);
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
    // Replaces the scene by an empty one on the GUI thread; false when a
    // load or the view is busy.
    bool createEmptyScene();

    SceneSession& m_session;
    CommandWindow& m_window;
    RecentFiles* m_recentFiles;
    State m_state;
    SceneSaveCommands m_saves;
    // The file the last check read, for the open that follows it.
    std::unique_ptr<ZelCore::CheckedSceneFile> m_checkedScene;
    bool m_mergePending = false;
    std::unique_ptr<CombineScene> m_mergeDialog;
};

} // namespace Zel

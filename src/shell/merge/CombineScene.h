// The scene merge: the house of the open scene made anew from another scene
// file (the program's own form, or dotScene), keeping the house's effects,
// floor and wall skins and changed pictures, and the furniture as it
// stands. A dotScene merge first packs the merge file's folder into a new
// house package. The merge changes the open scene only: a new house package
// waits with the scene document and takes the house package's place (the
// old one kept as a backup) only when the scene is saved.
//
// The dialog shows the progress while the 3D view's frame runs the merge.
// The merge file (and for dotScene the new package) is read and checked
// before anything of the open scene changes: a file that is refused leaves
// the scene, its files and its package as they were. No merge writes into
// the house folder.
#pragma once

#include "EffectCarryOver.h"
#include "HouseEntities.h"
#include "MergeDocument.h"
#include "MergeNames.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QProgressBar;

namespace Zel {

// Everything a merge works with, gathered when it runs.
struct MergeSetup {
    MergeScene scene;
    // What the merge asks of the main window: an information box with OK
    // only.
    std::function<void(const QString&)> showMessage;
    // Writes the open scene as it stands to the given file, a copy of the
    // merge's own that lists the house entities as they stand (the scene's
    // own file is not touched); false when it could not.
    std::function<bool(const std::string& path)> writeScene;
    // The merge changes the open scene only. The staged copy of a house
    // package an earlier merge made, which the house reads until the scene
    // is saved (empty: the house reads its package in the house folder).
    std::string stagedPackage;
    // Stages a new house package with the scene document, to be put in
    // place when the scene is saved: the path of the copy the house reads
    // from now on, or empty with the reason.
    std::function<std::string(const std::string& package, std::string* error)> stagePackage;
    // Tells the user, without a box to close, that the merge went through.
    std::function<void(const QString&)> reportDone;
};

class CombineScene : public QDialog {
    Q_OBJECT

public:
    explicit CombineScene(QWidget* parent = nullptr);

    // The open scene file and the file chosen for merging.
    void setMergeFiles(const std::string& sceneFile, const std::string& mergeFile);
    void setSetup(const MergeSetup& setup) { m_setup = setup; }

    // Runs the merge of the chosen form; on failure the dialog closes and
    // the window shows "合并错误，请关闭场景重新合并！" with the reason on the
    // next line, on success the merge is reported.
    void runMerge();
    bool mergeOsm();
    bool mergeDotScene();

    // The records kept of the removed house entities, by entity name.
    const SavedEffects& savedEffects() const { return m_savedEffects; }
    QProgressBar* progressBar() const { return m_progressBar; }
    // Why the last merge failed, in the user's words (empty after a merge
    // that went through).
    const QString& failure() const { return m_failure; }
    // True once the last merge changed the open scene (it went through, or
    // failed after taking the house out); a refused merge changed nothing.
    bool sceneChanged() const { return m_sceneChanged; }

private:
    bool mergeHouse(MergeForm form);
    // The dotScene merge's new package, made before the scene changes: the
    // house package's textures copied into the merge folder and the folder
    // packed beside the merge file. `packed` gets the member names.
    bool prepareRepack(const RepackPaths& paths, std::vector<std::string>& packed);
    // The own form's package: the first of those beside the merge file, then
    // the house package, that holds every mesh the merge file names. Empty,
    // with the failure set, when none does.
    std::string chooseOwnPackage(const std::string& housePackage, const std::vector<std::string>& meshes);
    // Takes back the files a dotScene merge's preparation wrote.
    void discardRepack(const RepackPaths& paths);
    // Closes the dialog, then shows `text` in an information box: a merge
    // that ended leaves no progress behind the box that says why.
    void tell(const QString& text);
    // Notes why the merge failed (for the user) and logs it; false.
    bool refuse(const QString& reason, const std::string& logged);
    // Once the house is out of the scene and its package let go of: the new
    // package is staged with the scene document (the house folder is not
    // touched until the scene is saved). The staged copy's path, or empty.
    std::string stageHousePackage(const std::string& package);
    void step();

    SavedEffects m_savedEffects;
    QProgressBar* m_progressBar = nullptr;
    std::string m_sceneFile;
    std::string m_mergeFile;
    MergeSetup m_setup;
    QString m_failure;
    bool m_sceneChanged = false;
    std::vector<std::string> m_extracted;   // textures a dotScene preparation wrote
};

} // namespace Zel

// The scene merge: the house of the open scene made anew from another scene
// file (the program's own form, or dotScene), keeping the house's effects,
// floor and wall skins and changed pictures, and the furniture as it
// stands. A dotScene merge first packs the merge file's folder into the
// house package, keeping backups of the old package and scene files.
//
// The dialog shows the progress while the 3D view's frame runs the merge.
// The merge file (and for dotScene the new package) is read and checked
// before anything of the open scene changes: a file that is refused leaves
// the scene, its files and its package as they were.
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
    std::string programFolder;   // without a trailing "/"
    std::string currentScene;    // the house folder's name
    // What the merge asks of the main window: an information box with OK
    // only, and noting that the house package was renewed (the next save of
    // the scene keeps the skin scheme instead of asking for a new house).
    std::function<void(const QString&)> showMessage;
    std::function<void()> markSkinOnlyChange;
    // Writes the open scene to its file; false when it could not. Run only
    // once the merge has passed its checks, so that a refused merge leaves
    // every file as it was; the saved file lists the house entities as
    // they stand.
    std::function<bool()> saveScene;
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

    // Runs the merge of the chosen form; on failure the window shows
    // "合并错误，请关闭场景重新合并！" with the reason on the next line, on
    // success the merge is reported.
    void runMerge();
    bool mergeOsm();
    bool mergeDotScene();

    // The records kept of the removed house entities, by entity name.
    const SavedEffects& savedEffects() const { return m_savedEffects; }
    QProgressBar* progressBar() const { return m_progressBar; }
    // Why the last merge failed, in the user's words (empty after a merge
    // that went through).
    const QString& failure() const { return m_failure; }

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
    // Notes why the merge failed (for the user) and logs it; false.
    bool refuse(const QString& reason, const std::string& logged);
    // Once the house is out of the scene and its package let go of: the new
    // package takes the house package's place, the old one and the scene
    // files are backed up, and the next save keeps the skin scheme.
    bool repackHouse(const RepackPaths& paths);
    void step();

    SavedEffects m_savedEffects;
    QProgressBar* m_progressBar = nullptr;
    std::string m_sceneFile;
    std::string m_mergeFile;
    MergeSetup m_setup;
    QString m_failure;
    std::vector<std::string> m_extracted;   // textures a dotScene preparation wrote
};

} // namespace Zel

#include "SceneFileCommands.h"

#include "CombineScene.h"
#include "CommandGuards.h"
#include "CommandWindow.h"
#include "FolderTree.h"
#include "HousePairInstall.h"
#include "RecentFiles.h"
#include "HouseImport.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "ViewControls.h"
#include "OperateObject.h"
#include "SceneFileNames.h"
#include "SceneFileProblemText.h"
#include "SceneLoadProblemText.h"
#include "WorkCopyRecord.h"
#include "ZelFileAccess.h"
#include "ZelLogView.h"
#include "ZelSceneCheck.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include <utility>

namespace Zel {

SceneFileCommands::SceneFileCommands(SceneSession& session, CommandWindow& window,
                                     RecentFiles* recentFiles, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window)
    , m_recentFiles(recentFiles)
    , m_saves(session, window)
{
    m_state.programFolder = QCoreApplication::applicationDirPath();
    connect(&m_session, &SceneSession::sceneLoaded, this, &SceneFileCommands::tellLoadProblems);
    // A house saved, in place or as a new one, is a file of the list as
    // an opened one is.
    connect(&m_session.document(), &SceneDocument::saved, this, [this](const QString& file) {
        putFirstInRecentFiles(file);
        m_window.updateRecentFileMenu();
    });
}

void SceneFileCommands::putFirstInRecentFiles(const QString& path)
{
    if (!m_recentFiles)
        return;
    m_recentFiles->add(path);
    m_recentFiles->save();
}

void SceneFileCommands::tellLoadProblems()
{
    const std::vector<ZelCore::SceneLoadProblem>& problems = m_session.engine().loadProblems();
    for (const ZelCore::SceneLoadProblem& problem : problems)
        logLine(QStringLiteral("The scene \"%1\" opened without \"%2\": %3")
                    .arg(m_session.document().file(), QString::fromStdString(problem.file),
                         QString::fromStdString(problem.detail)),
                LogCritical);
    const QString text = sceneLoadProblemText(problems);
    if (!text.isEmpty())
        showErrorMessage(text);
}

SceneFileCommands::~SceneFileCommands() = default;

bool SceneFileCommands::sceneNeedsSaving() const
{
    return Zel::sceneNeedsSaving(m_session.document());
}

bool SceneFileCommands::passSaveQuestion(bool* discardLater, std::function<void()> retry)
{
    if (!sceneNeedsSaving())
        return true;
    return askSaveAndReset(discardLater, std::move(retry));
}

bool SceneFileCommands::askSaveAndReset(bool* discardLater, std::function<void()> retry)
{
    switch (m_window.showMessage(QString::fromUtf8("当前场景未保存！需要保存吗？"), 2)) {
    case 0:
        // Saved now, the command goes on; a house named first asks again
        // once it is saved, when nothing is left to ask.
        return m_saves.saveThen(std::move(retry));
    case 1:
        if (discardLater)
            *discardLater = true;
        else
            discardScene();
        return true;
    default:
        return false;
    }
}

bool SceneFileCommands::closeForGeneratedHouse(std::function<void()> retry)
{
    if (refuseWhileLoading(m_window, m_session, "generating a house from the plan"))
        return false;
    if (sceneNeedsSaving()) {
        switch (m_window.showMessage(QString::fromUtf8("当前场景未保存！需要保存吗？"), 2)) {
        case 0:
            // Written now, before the scene goes; a save that failed (said
            // so) keeps the scene open, and a house still to be named runs
            // the generation again once it is saved.
            if (!m_saves.saveThen(std::move(retry)))
                return false;
            break;
        case 1:
            break;
        default:
            return false;
        }
    }
    if (!discardScene())
        return false;
    resetSceneUi();
    // The generated house is saved as a new house of its own.
    m_saves.setSceneOpen(false);
    return true;
}

bool SceneFileCommands::discardScene()
{
    m_state.discardWhenNextOpens = false;
    unloadImportedHouse();
    const bool replaced = createEmptyScene();
    m_session.engine().setAddEffect(false);
    return replaced;
}

bool SceneFileCommands::acceptSceneFile(const QString& path)
{
    if (!finishInterruptedSave(path))
        return false;
    std::string reason;
    ZelCore::SceneFileProblem problem = ZelCore::SceneFileProblem::None;
    m_checkedScene = ZelCore::readCheckedSceneFile(path.toStdString(), &reason, &problem);
    if (m_checkedScene)
        return true;
    // The reader's own words go to the log; the user is told in Chinese.
    logLine(QStringLiteral("The scene file \"%1\" is not opened: %2").arg(path, QString::fromStdString(reason)),
            LogCritical);
    showErrorMessage(QString::fromUtf8("无法打开场景文件：%1\n%2").arg(path, sceneFileProblemText(problem)));
    return false;
}

bool SceneFileCommands::finishInterruptedSave(const QString& path)
{
    // A save of this house that the program's end cut short is finished (or
    // removed, when it had not moved anything in yet) before the file is
    // read, so the scene file and its house package are read as one pair.
    QString why;
    switch (Zel::finishInterruptedInstall(path, &why)) {
    case Zel::InterruptedInstall::None:
        return true;
    case Zel::InterruptedInstall::Finished:
        logLine(QStringLiteral("A save of \"%1\" cut short while its files moved in was finished").arg(path),
                LogWarning);
        return true;
    case Zel::InterruptedInstall::Dropped:
        logLine(QStringLiteral("A save of \"%1\" cut short before its files moved in was removed; the house is "
                               "opened as it was saved before")
                    .arg(path),
                LogWarning);
        return true;
    case Zel::InterruptedInstall::Busy:
        logLine(QStringLiteral("The house of \"%1\" is being saved by another program; it is not opened").arg(path),
                LogWarning);
        showErrorMessage(QString::fromUtf8("无法打开场景文件：%1\n另一个程序正在保存这个户型，请稍后再打开。").arg(path));
        return false;
    case Zel::InterruptedInstall::Failed:
        break;
    }
    logLine(QStringLiteral("A save of \"%1\" cut short could not be finished: %2").arg(path, why), LogCritical);
    showErrorMessage(QString::fromUtf8("无法打开场景文件：%1\n上次保存这个户型时程序中途退出，那次保存未能完成，"
                                       "户型文件夹中的文件保持原样。详细原因已写入日志。")
                         .arg(path));
    return false;
}

bool SceneFileCommands::createEmptyScene()
{
    ViewControls* view = m_window.view();
    // The light list is refilled by the next load.
    if ((view && view->isBusy()) || !m_session.close())
        return false;
    m_saves.forgetListing();
    // The house folder of an imported scene discarded unsaved goes once the
    // scene no longer uses its package.
    const QString folder = std::exchange(m_state.discardedHouseFolder, QString());
    if (!folder.isEmpty() && !removeFolderTree(folder))
        logLine(QStringLiteral("The imported house folder \"%1\" could not be deleted completely").arg(folder),
                LogWarning);
    return true;
}

void SceneFileCommands::unloadImportedHouse()
{
    ZelCore::OgreEditorSystem& engine = m_session.engine();
    if (!engine.getAddEffect())
        return;
    const QFileInfo file(QString::fromStdString(m_session.document().records().filePath));
    const HouseIdentity house = HouseIdentity::ofSceneFile(file.filePath(), m_session.document().houseLibrary());
    engine.removeLocalRes(house.packageName().toStdString());
    engine.removeLocalRes(file.fileName().toStdString());
    // Only the folder this window's import created is ever deleted, and only
    // while the scene being discarded is the one in it.
    const QString folder = m_state.importedHouseFolder;
    if (!folder.isEmpty() && QFileInfo(file.absolutePath()) == QFileInfo(folder)) {
        m_state.discardedHouseFolder = folder;
        m_state.importedHouseFolder.clear();
    }
}

std::string SceneFileCommands::openSceneDialog(const QString& caption, const std::vector<std::string>& filter)
{
    const QString description = filter.size() > 0 ? QString::fromStdString(filter[0]) : QString();
    const QString patterns = filter.size() > 1 ? QString::fromStdString(filter[1]) : QString();
    const QString filterText = openDialogFilterText(description, patterns);
    const OpenDialogStart start = openDialogStart(filterText, m_state.programFolder);
    QString selected = start.selectedFilter;
    const QString chosen = openFileDialog ? openFileDialog(QApplication::activeWindow(), caption, start.folder,
                                                           filterText, &selected)
                                          : QString();
    if (chosen.isEmpty())
        return std::string();
    rememberOpenDialogChoice(filterText, chosen, selected);
    return chosen.toStdString();
}

void SceneFileCommands::resetSceneUi()
{
    for (const char* name : {"indoorPlayAction", "outdoorPlayAction"})
        if (QAction* a = m_window.action(QString::fromLatin1(name)))
            a->setChecked(false);
    for (ShellPanel panel : {ShellPanel::Properties, ShellPanel::HouseList, ShellPanel::ProductPanel,
                             ShellPanel::WebProducts, ShellPanel::MaterialCopy, ShellPanel::ProductDetail,
                             ShellPanel::SaveHouse})
        if (QWidget* w = m_window.panel(panel))
            w->hide();
    // Unchecked without running their commands.
    for (const char* name : {"showSizeAction", "showDistanceAction"})
        if (QAction* a = m_window.action(QString::fromLatin1(name))) {
            const QSignalBlocker quiet(a);
            a->setChecked(false);
        }
    if (ViewControls* view = m_window.view()) {
        // The outdoor camera measures the new scene again.
        view->forgetSceneBounds();
        view->rewindViewPoints();
    }
    m_state.houseSkinApplied = false;
    if (ZelCore::ZelFileAccess* loader = m_session.engine().getSceneLoader())
        loader->records().removeCamera("CameraViewPoint");
    m_session.engine().setAddEffect(false);
}

void SceneFileCommands::prepareSceneSwitch()
{
    if (std::exchange(m_state.discardWhenNextOpens, false))
        discardScene();
    // Whether the next scene's work is listed is not known here.
    m_saves.forgetListing();
    m_window.updateRecentFileMenu();
    resetSceneUi();
    // The material copy palette is emptied with its panel's subsystem.
    emit sceneReplaced();
}

void SceneFileCommands::openScene()
{
    // A No to the save question discards the open scene only once the
    // chosen file has passed its check: a file that cannot be opened leaves
    // the scene as it was.
    bool discard = false;
    if (refuseWhileLoading(m_window, m_session, "opening a scene file")
        || !passSaveQuestion(&discard, [this] { openScene(); }))
        return;
    const QString path = QString::fromStdString(
        openSceneDialog(QStringLiteral("Open"), {std::string("Osm File"), std::string("*.osm *.scene")}));
    // A cancelled dialog or a file that cannot be opened leaves the open
    // house as it was (a saved house is still saved in place).
    if (path.isEmpty() || !acceptSceneFile(path))
        return;
    // A file opened by hand is no house of the library saved here yet.
    m_saves.setSceneOpen(false);
    if (discard)
        discardScene();
    putFirstInRecentFiles(path);
    prepareSceneSwitch();
    m_session.open(path, SceneSession::Naming::Named, std::move(m_checkedScene));
    takeRecordedWork();
    m_state.sceneSource = SceneSource::Opened;
}

void SceneFileCommands::openRecentFile(QString path)
{
    if (path.isEmpty() || refuseWhileLoading(m_window, m_session, "opening a recent file"))
        return;
    if (!QFileInfo(path).isFile()) {
        // Gone since it was listed: say so and drop it.
        if (m_recentFiles && m_recentFiles->remove(path))
            m_recentFiles->save();
        m_window.updateRecentFileMenu();
        logLine(QStringLiteral("The recent file \"%1\" no longer exists; it is removed from the list").arg(path),
                LogWarning);
        m_window.showMessage(QString::fromUtf8("文件不存在：%1").arg(path), 0);
        return;
    }
    // Checked before the question: a file that cannot be opened asks
    // nothing and changes nothing.
    if (!acceptSceneFile(path) || !passSaveQuestion(nullptr, [this, path] { openRecentFile(path); }))
        return;
    putFirstInRecentFiles(path);
    prepareSceneSwitch();
    m_session.open(path, SceneSession::Naming::Named, std::move(m_checkedScene));
    takeRecordedWork();
}

bool SceneFileCommands::acceptHouseFile(const QString& path, const QString& name)
{
    if (refuseWhileLoading(m_window, m_session, "opening a house of the house library"))
        return false;
    // The name becomes a folder of the house library: one plain name only.
    if (!isPortableFileName(name)) {
        logLine(QStringLiteral("The house name \"%1\" is not a plain file name; the house is not opened").arg(name),
                LogCritical);
        return false;
    }
    return acceptSceneFile(path);
}

void SceneFileCommands::onSceneOpened(QString path, QString name)
{
    if (!acceptHouseFile(path, name))
        return;
    prepareSceneSwitch();
    m_session.open(path, SceneSession::Naming::Named, std::move(m_checkedScene));
    takeRecordedWork();
}

void SceneFileCommands::openDownloadedHouse(const QString& sceneFile, const QString& houseFolder)
{
    // A package that unpacked to a scene that cannot be opened stays out of
    // the recent-file list.
    if (!acceptHouseFile(sceneFile, houseFolder))
        return;
    putFirstInRecentFiles(sceneFile);
    prepareSceneSwitch();
    m_session.open(sceneFile);
    takeRecordedWork();
}

void SceneFileCommands::openWorkCopy(const LocalWorkRecord::Entry& copy)
{
    if (refuseWhileLoading(m_window, m_session, "opening a work of the house library")
        || !acceptSceneFile(copy.sceneFile))
        return;
    putFirstInRecentFiles(copy.sceneFile);
    const QString notRecorded = recordWorkCopy(m_session.workRecord(), copy);
    prepareSceneSwitch();
    m_session.open(copy.sceneFile, SceneSession::Naming::Named, std::move(m_checkedScene));
    // The work of another user the list showed is known by the copy the
    // record keeps for it too.
    SceneDocument& document = m_session.document();
    document.setWork(copy.work);
    if (!copy.listedName.isEmpty())
        document.setListedName(copy.listedName);
    m_saves.setSceneOpen(true);
    // It is the work now; opened otherwise another time, it would not be.
    if (!notRecorded.isEmpty())
        showInfoMessage(QString::fromUtf8("这个户型已作为网上作品打开，但没能记入这台电脑的作品记录（%1）："
                                          "以后用“打开”对话框或最近打开的文件打开它时，程序认不出它是这个作品，"
                                          "保存时会把它登记为另一个作品。")
                            .arg(notRecorded));
}

void SceneFileCommands::takeRecordedWork()
{
    SceneDocument& document = m_session.document();
    if (document.file().isEmpty())
        return;
    const std::optional<LocalWorkRecord::Entry> entry =
        m_session.workRecord().entryOfHouse(document.file(), m_window.userName());
    if (!entry)
        return;
    document.setWork(entry->work);
    if (!entry->listedName.isEmpty())
        document.setListedName(entry->listedName);
    m_saves.setSceneOpen(true);
}

void SceneFileCommands::closeScene()
{
    if (refuseWhileLoading(m_window, m_session, "closing the scene")
        || !passSaveQuestion(nullptr, [this] { closeScene(); }))
        return;
    if (createEmptyScene())
        emit sceneReplaced();
}

void SceneFileCommands::showOpenView()
{
    if (refuseWhileLoading(m_window, m_session, "the save question"))
        return;
    passSaveQuestion();
}

void SceneFileCommands::importScene()
{
    // As for an open: a No to the save question discards the open scene
    // only once a file was chosen, copied into its new house folder and
    // checked there. A cancelled dialog, a folder that cannot be copied or a
    // scene that cannot be opened leaves the open house as it was.
    bool discard = false;
    if (refuseWhileLoading(m_window, m_session, "importing a scene")
        || !passSaveQuestion(&discard, [this] { importScene(); }))
        return;
    const QString path = QString::fromStdString(
        openSceneDialog(QStringLiteral("Open"), {std::string("Osm File"), std::string("*.osm *.scene")}));
    if (path.isEmpty())
        return;
    const QString library = m_session.document().houseLibrary();
    const HouseImport imported =
        importHouseFolder(path, m_window.userName(), library, QDateTime::currentDateTime());
    for (const QString& note : imported.notes)
        logLine(QStringLiteral("Import of \"%1\": %2").arg(path, note), LogWarning);
    if (!imported.done()) {
        logLine(QStringLiteral("Import of \"%1\" failed: %2").arg(path, imported.error), LogCritical);
        m_window.showMessage(QString::fromUtf8("文件压缩错误！"), 0);
        return;
    }
    if (!acceptImportedScene(imported, path))
        return;
    if (discard)
        discardScene();
    // After the scene it replaces was discarded: that one's package name
    // leaves the local resources with it.
    prepareSceneSwitch();
    m_session.engine().addLocalResource(HouseIdentity::ofSceneFile(imported.target, library).packageName().toStdString());
    // An imported house has no name of its own until it is saved.
    m_session.open(imported.target, SceneSession::Naming::Untitled, std::move(m_checkedScene));
    m_state.importedHouseFolder = imported.houseFolder;
    m_saves.setSceneOpen(false);
    m_session.engine().setAddEffect(true);
    m_state.sceneSource = SceneSource::Imported;
}

bool SceneFileCommands::acceptImportedScene(const HouseImport& imported, const QString& chosen)
{
    // The copy is checked, as it is what the load reads; the user is told
    // about the file they chose.
    std::string reason;
    ZelCore::SceneFileProblem problem = ZelCore::SceneFileProblem::None;
    m_checkedScene = ZelCore::readCheckedSceneFile(imported.target.toStdString(), &reason, &problem);
    if (m_checkedScene)
        return true;
    const QString why = QString::fromStdString(reason).replace(imported.target, chosen);
    if (!Zel::removeFolderTree(imported.houseFolder))
        logLine(QStringLiteral("The house folder \"%1\" of a refused import could not be deleted completely")
                    .arg(imported.houseFolder),
                LogWarning);
    // The reader's own words go to the log; the user is told in Chinese.
    logLine(QStringLiteral("The scene file \"%1\" is not imported: %2").arg(chosen, why), LogCritical);
    showErrorMessage(QString::fromUtf8("无法打开场景文件：%1\n%2").arg(chosen, sceneFileProblemText(problem)));
    return false;
}

bool SceneFileCommands::removeFolderTree(const QString& folder)
{
    return Zel::removeFolderTree(folder);
}

} // namespace Zel

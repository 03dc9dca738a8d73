// The commands that replace the scene in the 3D view: open a scene file,
// open a recent file, import a foreign scene as a new house, close the
// scene, and the hand-over of a house the online house library fetched.
// None of them parses a scene: they post a load request that the 3D view's
// next repaint hands to the loading thread.
#include "OgreMainWindow.h"

#include "FolderTree.h"
#include "GraphicsSettingsWidget.h"
#include "HouseImport.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "SceneSession.h"
#include "OperateObject.h"
#include "SceneFileNames.h"
#include "MessageBoxes.h"
#include "ZelFileAccess.h"
#include "ZelLogView.h"
#include "ZelSceneCheck.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <utility>

namespace Zel {

bool OgreMainWindow::refuseWhileLoading(const char* command) const
{
    const bool loading = !viewIdle() || loadUnderWay();
    if (loading)
        logLine(QStringLiteral("A scene is loading: %1 is refused until it is done").arg(QLatin1String(command)),
                LogWarning);
    return loading;
}

bool OgreMainWindow::passSaveQuestion(bool* discardLater)
{
    const ZelCore::ZelFileAccess* loader = engine() ? engine()->getSceneLoader() : nullptr;
    const bool sceneFileLoaded = loader && !loader->sceneInfo.filePath.empty();
    if (!sceneFileLoaded || scene.sceneOpen)
        return true;
    return askSaveAndReset(discardLater);
}

bool OgreMainWindow::askSaveAndReset(bool* discardLater)
{
    switch (showMessage(QString::fromUtf8("当前场景未保存！需要保存吗？"), 2)) {
    case 0:
        saveScene(true);
        return scene.sceneOpen;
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

void OgreMainWindow::discardScene()
{
    unloadImportedHouse();
    createEmptyScene();
    if (engine())
        engine()->setAddEffect(false);
    scene.skinOnlyChange = false;
}

bool OgreMainWindow::acceptSceneFile(const QString& path)
{
    std::string reason;
    if (ZelCore::checkSceneFile(path.toStdString(), &reason))
        return true;
    logLine(QStringLiteral("The scene file \"%1\" is not opened: %2").arg(path, QString::fromStdString(reason)),
            LogCritical);
    showErrorMessage(QString::fromUtf8("无法打开场景文件：%1\n%2").arg(path, QString::fromStdString(reason)));
    return false;
}

void OgreMainWindow::createEmptyScene()
{
    // The light list is refilled by the next load.
    if (!viewIdle() || !m_session->close())
        return;
    // The house folder of an imported scene discarded unsaved goes once the
    // scene no longer uses its package.
    const QString folder = std::exchange(scene.discardedHouseFolder, QString());
    if (!folder.isEmpty() && !removeFolderTree(folder))
        logLine(QStringLiteral("The imported house folder \"%1\" could not be deleted completely").arg(folder),
                LogWarning);
}

void OgreMainWindow::unloadImportedHouse()
{
    if (!engine() || !engine()->getAddEffect())
        return;
    const ZelCore::ZelFileAccess* loader = engine()->getSceneLoader();
    if (!loader)
        return;
    const QFileInfo file(QString::fromStdString(loader->sceneInfo.filePath));
    const QString base = file.completeBaseName();
    engine()->removeLocalRes((base + QStringLiteral(".zip")).toStdString());
    engine()->removeLocalRes((base + QLatin1Char('.') + file.suffix()).toStdString());
    // Only the folder this window's import created is ever deleted, and only
    // while the scene being discarded is the one in it.
    const QString folder = scene.importedHouseFolder;
    if (!folder.isEmpty() && QFileInfo(file.absolutePath()) == QFileInfo(folder)) {
        scene.discardedHouseFolder = folder;
        scene.importedHouseFolder.clear();
    }
}

std::string OgreMainWindow::openSceneDialog(const QString& caption, const std::vector<std::string>& filter)
{
    const QString description = filter.size() > 0 ? QString::fromStdString(filter[0]) : QString();
    const QString patterns = filter.size() > 1 ? QString::fromStdString(filter[1]) : QString();
    const QString filterText = openDialogFilterText(description, patterns);
    const OpenDialogStart start = openDialogStart(filterText, scene.programFolder);
    QString selected = start.selectedFilter;
    const QString chosen = openFileDialog ? openFileDialog(QApplication::activeWindow(), caption, start.folder,
                                                           filterText, &selected)
                                          : QString();
    if (chosen.isEmpty())
        return std::string();
    scene.programFolder = rememberOpenDialogChoice(filterText, chosen, selected);
    return chosen.toStdString();
}

void OgreMainWindow::resetSceneUi()
{
    for (const char* name : {"indoorPlayAction", "outdoorPlayAction"})
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setChecked(false);
    for (ShellPanel panel : {ShellPanel::Properties, ShellPanel::HouseList, ShellPanel::ProductPanel,
                             ShellPanel::WebProducts, ShellPanel::MaterialCopy, ShellPanel::ProductDetail,
                             ShellPanel::SaveHouse})
        if (QWidget* w = ui.panels[static_cast<int>(panel)])
            w->hide();
    // Unchecked without running their commands.
    for (const char* name : {"showSizeAction", "showDistanceAction"})
        if (QAction* a = action(QString::fromLatin1(name))) {
            const QSignalBlocker quiet(a);
            a->setChecked(false);
        }
    if (ogreWidget) {
        // The outdoor camera measures the new scene again.
        ogreWidget->m_sceneSize = Ogre::Vector3::ZERO;
        ogreWidget->m_sceneCentre = Ogre::Vector3::ZERO;
        ogreWidget->m_viewpointCursor = 0;
    }
    scene.houseSkinApplied = false;
    if (engine()) {
        if (ZelCore::ZelFileAccess* loader = engine()->getSceneLoader())
            loader->sceneInfo.removeCamera("CameraViewPoint");
        engine()->setAddEffect(false);
    }
}

void OgreMainWindow::updateRecentFileMenu()
{
    if (!ui.recentFilesMenu)
        return;
    ui.recentFilesMenu->clear();
    const QStringList files = graphicsSettings ? graphicsSettings->recentFiles() : QStringList();
    for (const QString& file : files) {
        QAction* entry = ui.recentFilesMenu->addAction(file);
        connect(entry, &QAction::triggered, this, [this, file] { openRecentFile(file); });
    }
    ui.recentFilesMenu->setEnabled(!files.isEmpty());
}

void OgreMainWindow::prepareSceneSwitch()
{
    updateRecentFileMenu();
    resetSceneUi();
    // The material copy palette is emptied with its panel's subsystem.
}

void OgreMainWindow::requestSceneLoad(const QString& path, const QString& name, SceneSession::Naming naming)
{
    m_session->open(path, name, naming);
}

void OgreMainWindow::openScene()
{
    // A No to the save question discards the open scene only once the
    // chosen file has passed its check: a file that cannot be opened leaves
    // the scene as it was.
    bool discard = false;
    if (refuseWhileLoading("opening a scene file") || !passSaveQuestion(&discard))
        return;
    const bool wasOpen = scene.sceneOpen;
    scene.sceneOpen = false;
    const QString path = QString::fromStdString(
        openSceneDialog(QStringLiteral("Open"), {std::string("Osm File"), std::string("*.osm *.scene")}));
    if (path.isEmpty())
        return;
    if (!acceptSceneFile(path)) {
        scene.sceneOpen = wasOpen;
        return;
    }
    if (discard)
        discardScene();
    if (graphicsSettings) {
        graphicsSettings->addRecentFile(path);
        graphicsSettings->saveRecentFiles();
    }
    prepareSceneSwitch();
    requestSceneLoad(path);
    scene.sceneSource = 1;
}

void OgreMainWindow::openRecentFile(QString path)
{
    if (path.isEmpty() || refuseWhileLoading("opening a recent file"))
        return;
    if (!QFileInfo(path).isFile()) {
        // Gone since it was listed: say so and drop it.
        if (graphicsSettings && graphicsSettings->removeRecentFile(path))
            graphicsSettings->saveRecentFiles();
        updateRecentFileMenu();
        logLine(QStringLiteral("The recent file \"%1\" no longer exists; it is removed from the list").arg(path),
                LogWarning);
        showMessage(QString::fromUtf8("文件不存在：%1").arg(path), 0);
        return;
    }
    // Checked before the question: a file that cannot be opened asks
    // nothing and changes nothing.
    if (!acceptSceneFile(path) || !passSaveQuestion())
        return;
    if (graphicsSettings) {
        graphicsSettings->addRecentFile(path);
        graphicsSettings->saveRecentFiles();
    }
    prepareSceneSwitch();
    requestSceneLoad(path);
}

void OgreMainWindow::onSceneOpened(QString path, QString name)
{
    if (refuseWhileLoading("opening a house of the house library"))
        return;
    // The name becomes a folder of the house library: one plain name only.
    if (!isPlainFileName(name)) {
        logLine(QStringLiteral("The house name \"%1\" is not a plain file name; the house is not opened").arg(name),
                LogCritical);
        return;
    }
    if (!acceptSceneFile(path))
        return;
    prepareSceneSwitch();
    requestSceneLoad(path, name);
}

void OgreMainWindow::closeScene()
{
    if (refuseWhileLoading("closing the scene") || !passSaveQuestion())
        return;
    createEmptyScene();
}

void OgreMainWindow::showOpenView()
{
    if (refuseWhileLoading("the save question"))
        return;
    passSaveQuestion();
}

void OgreMainWindow::importScene()
{
    if (refuseWhileLoading("importing a scene") || !passSaveQuestion())
        return;
    const QString path = QString::fromStdString(
        openSceneDialog(QStringLiteral("Open"), {std::string("Osm File"), std::string("*.osm *.scene")}));
    if (path.isEmpty())
        return;
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Module/House"));
    const HouseImport imported = importHouseFolder(path, userName(), library, QDateTime::currentDateTime());
    for (const QString& note : imported.notes)
        logLine(QStringLiteral("Import of \"%1\": %2").arg(path, note), LogWarning);
    if (!imported.done()) {
        logLine(QStringLiteral("Import of \"%1\" failed: %2").arg(path, imported.error), LogCritical);
        showMessage(QString::fromUtf8("文件压缩错误！"), 0);
        return;
    }
    if (ZelCore::OperateObject* controller = m_session->controller())
        controller->saveDownloaded("house.zip");
    prepareSceneSwitch();
    // An imported house has no name of its own until it is saved.
    requestSceneLoad(imported.target, imported.houseName, SceneSession::Naming::Untitled);
    scene.importedHouseFolder = imported.houseFolder;
    scene.sceneOpen = false;
    engine()->setAddEffect(true);
    scene.sceneSource = 0;
}

bool OgreMainWindow::removeFolderTree(const QString& folder)
{
    return Zel::removeFolderTree(folder);
}

} // namespace Zel

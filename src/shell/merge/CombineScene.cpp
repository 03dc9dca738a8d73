/*
 * Merges another scene file into the open house scene, replacing the house's entities and the
 * package their meshes come from, while a small dialog shows progress. setMergeFiles has to come
 * before runMerge, which picks the form of the merge file and reaches mergeHouse either way.
 * mergeHouse first reads and checks, and then changes the scene: old entities out, package
 * swapped, new entities in with the effects saved from the old. refuse records the reason in
 * m_failure for runMerge to show; m_sceneChanged tells whether a failed merge had already begun to
 * change the scene.
 */
#include "CombineScene.h"

#include "HouseRepack.h"
#include "ResourceRegistration.h"
#include "SkinRegistration.h"

#include "CHouseSkin.h"
#include "OgreEditorSystem.h"
#include "ZelFileAccess.h"
#include "ZelSceneText.h"
#include "ZelZipArchive.h"
#include "EngineLog.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Zel {

namespace {

using ZelCore::logError;
using ZelCore::logLine;

// The top-level member names of a package, in UTF-8.
bool packageMembers(const std::string& package, std::vector<std::string>& names)
{
    std::vector<std::string> stored;
    if (!ZelCore::ZelZipArchive::listMembers(package, stored))
        return false;
    names.clear();
    for (const std::string& name : stored)
        names.push_back(ZelCore::storedToUtf8(name));
    return true;
}

// A path for a message, as the program reads names.
QString shown(const std::string& path)
{
    return QString::fromStdString(path);
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // Compares the files themselves, so two spellings of a path or a link to one file count as the
    // same. An error, such as a missing file, counts as different.
    return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), ec) && !ec;
}

// A file that cannot be opened counts as different, which makes mergeHouse treat the package as a
// new one. With both ends given to equal, a file that is only the beginning of the other is
// different too.
bool sameBytes(const std::string& a, const std::string& b)
{
    std::ifstream left(std::filesystem::u8path(a), std::ios::binary), right(std::filesystem::u8path(b), std::ios::binary);
    if (!left || !right)
        return false;
    return std::equal(std::istreambuf_iterator<char>(left), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(right), std::istreambuf_iterator<char>());
}

} // namespace

CombineScene::CombineScene(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("正在合并，请稍候... ... ..."));
    setGeometry(300, 300, 300, 50);
    setFixedSize(300, 50);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setGeometry(10, 13, 280, 20);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk {background-color: #CD96CD;width: 10px;"
                                                "margin: 0.5px;}QProgressBar{text-align: center;}"));
}

void CombineScene::setMergeFiles(const std::string& sceneFile, const std::string& mergeFile)
{
    m_sceneFile = sceneFile;
    m_mergeFile = mergeFile;
}

void CombineScene::runMerge()
{
    // Cleared for each run, so a second merge in the same dialog does not show the first one's
    // reason.
    m_failure.clear();
    m_sceneChanged = false;
    const bool merged = mergeFormOf(m_mergeFile) == MergeForm::OwnScene ? mergeOsm() : mergeDotScene();
    if (!merged) {
        QString text = QString::fromUtf8("合并错误，请关闭场景重新合并！");
        if (!m_failure.isEmpty())
            text += QLatin1Char('\n') + m_failure;
        tell(text);
        return;
    }
    if (m_setup.reportDone)
        m_setup.reportDone(QString::fromUtf8("已合并场景：%1").arg(shown(m_mergeFile)));
}

void CombineScene::tell(const QString& text)
{
    // The merge has ended: no progress stays on screen behind the box.
    hide();
    if (m_setup.showMessage)
        m_setup.showMessage(text);
}

bool CombineScene::refuse(const QString& reason, const std::string& logged)
{
    // The first reason is kept for the user, while each one goes to the log. The result is always
    // false, so that callers can return the call itself.
    if (m_failure.isEmpty())
        m_failure = reason;
    logError("merge refused: " + logged);
    return false;
}

bool CombineScene::mergeOsm()
{
    return mergeHouse(MergeForm::OwnScene);
}

bool CombineScene::mergeDotScene()
{
    return mergeHouse(MergeForm::DotScene);
}

void CombineScene::step()
{
    // A .scene merge takes two steps in prepareRepack and one per element, so with 40 elements a
    // new bar stands at 42 when the loop ends, and mergeHouse then sets it to 100. With more than
    // 98 elements it waits at 100.
    if (m_progressBar->value() < 100)
        m_progressBar->setValue(m_progressBar->value() + 1);
}

bool CombineScene::prepareRepack(const RepackPaths& paths, std::vector<std::string>& packed)
{
    step();
    std::string why;
    switch (repackHouse(paths, &packed, &m_extracted, &why)) {
    case RepackFailure::None:
        break;
    case RepackFailure::Textures:
        return refuse(QString::fromUtf8("无法取出户型包 %1 中的贴图。").arg(shown(paths.housePackage)), why);
    case RepackFailure::Package:
        // This failure has a box of its own. The recorded reason is shown as well, in the general
        // box runMerge opens afterwards.
        refuse(QString::fromUtf8("无法把 %1 打包成户型包。").arg(shown(paths.mergeFolder)), why);
        tell(QString::fromUtf8("文件压缩错误！"));
        return false;
    }
    step();
    return true;
}

void CombineScene::discardRepack(const RepackPaths& paths)
{
    std::remove(paths.tempPackage.c_str());
    for (const std::string& written : m_extracted)
        std::remove(written.c_str());
    m_extracted.clear();
}

// Packages beside the merge file are tried first and the house's present one last; the first that
// holds every mesh wins. If the first has a.mesh but not b.mesh and the second has both, the
// second is returned and the first is only logged. An empty result tells the caller to stop, with
// the reason already recorded by refuse. An empty mesh list is met by the first readable package.
std::string CombineScene::chooseOwnPackage(const std::string& housePackage, const std::vector<std::string>& meshes)
{
    std::vector<std::string> candidates;
    // Left out here so that the house's present package is tried once, at the end, even if it lies
    // beside the merge file.
    for (const std::string& beside : packagesBeside(m_mergeFile, houseNameOf(m_sceneFile)))
        if (!sameFile(beside, housePackage))
            candidates.push_back(beside);
    candidates.push_back(housePackage);
    QStringList missing;
    for (const std::string& package : candidates) {
        std::vector<std::string> members;
        if (!packageMembers(package, members))
            continue;
        const auto lacking = std::find_if(meshes.begin(), meshes.end(), [&](const std::string& mesh) {
            return std::find(members.begin(), members.end(), mesh) == members.end();
        });
        if (lacking == meshes.end())
            return package;
        logError("the house package \"" + package + "\" has no \"" + *lacking + "\"");
        missing << QString::fromUtf8("户型包 %1 中没有 %2。").arg(shown(package), QString::fromStdString(*lacking));
    }
    // Packages that could be read but lack a mesh are named with that mesh; the list of places
    // looked in is shown only when no package could be read at all.
    if (!missing.isEmpty()) {
        refuse(missing.join(QLatin1Char('\n')), "no house package holds every mesh of \"" + m_mergeFile + "\"");
    } else {
        QStringList looked;
        for (const std::string& package : candidates)
            looked << shown(package);
        refuse(QString::fromUtf8("找不到可读的户型包（已查找：%1）。").arg(looked.join(QString::fromUtf8("、"))),
               "no readable house package for \"" + m_mergeFile + "\"");
    }
    return std::string();
}

// Needs stagePackage to be set, which mergeHouse makes sure of before it changes the scene. An
// empty result means failure, with the reason already recorded.
std::string CombineScene::stageHousePackage(const std::string& package)
{
    std::string why;
    const std::string staged = m_setup.stagePackage(package, &why);
    if (staged.empty()) {
        refuse(QString::fromUtf8("无法暂存新的户型包 %1。").arg(shown(package)), why);
        return std::string();
    }
    return staged;
}

bool CombineScene::mergeHouse(MergeForm form)
{
    MergeScene& scene = m_setup.scene;
    const std::string houseName = houseNameOf(m_sceneFile);
    if (ZelCore::isReservedGroupName(houseName))
        return refuse(QString::fromUtf8("户型名称“%1”是程序自用的资源组名称。").arg(QString::fromStdString(houseName)),
                      "\"" + houseName + "\" names one of the program's own resource groups");

    // Everything the merge reads is read and checked first; no file changes
    // before the checks have passed.
    MergeDocument document;
    std::string why;
    switch (readMergeDocument(m_mergeFile, form, document, &why)) {
    case MergeRead::Done:
        break;
    case MergeRead::NotXml:
        logLine("ERROR:Load xml file error", Ogre::LML_CRITICAL);
        return refuse(QString::fromUtf8("无法读取合并文件 %1。").arg(shown(m_mergeFile)), why);
    case MergeRead::NotAScene:
        if (form == MergeForm::DotScene)
            logLine("[DotSceneLoader] Error: Invalid .scene File. Missing <scene>", Ogre::LML_NORMAL);
        return refuse(QString::fromUtf8("合并文件 %1 不是场景文件。").arg(shown(m_mergeFile)), why);
    }

    // The package the house reads now: the staged one of an earlier merge
    // not saved yet, else its package beside the scene file.
    const std::string& staged = m_setup.stagedPackage;
    RepackPaths paths;
    std::string location;   // the package the house group reads now
    std::string package;    // the package whose meshes the merge makes
    if (form == MergeForm::DotScene) {
        paths = repackPaths(m_mergeFile, m_sceneFile);
        location = staged.empty() ? paths.housePackage : staged;
        if (!staged.empty())
            paths.housePackage = staged;   // the textures come from the package the house shows
        std::vector<std::string> packaged;
        if (!prepareRepack(paths, packaged))
            return false;
        for (const std::string& mesh : document.meshFiles())
            if (std::find(packaged.begin(), packaged.end(), mesh) == packaged.end()) {
                discardRepack(paths);
                return refuse(QString::fromUtf8("%1 所在的文件夹中没有 %2。")
                                  .arg(shown(m_mergeFile), QString::fromStdString(mesh)),
                              "the merge folder has no \"" + mesh + "\"");
            }
        package = paths.tempPackage;
    } else {
        location = staged.empty() ? housePackageOf(m_sceneFile) : staged;
        package = chooseOwnPackage(location, document.meshFiles());
        if (package.empty())
            return false;
    }

    // A new package waits with the scene document until the scene is saved:
    // the repacked merge folder, or a package beside the merge file that
    // differs from the one the house reads.
    const bool newPackage =
        form == MergeForm::DotScene || (!sameFile(package, location) && !sameBytes(package, location));
    // Asked before the scene is touched: once the old entities are gone, a refusal could no longer
    // leave the scene as it was.
    if (newPackage && !m_setup.stagePackage) {
        if (form == MergeForm::DotScene)
            discardRepack(paths);
        return refuse(QString::fromUtf8("程序错误：合并无处暂存新的户型包。"),
                      "program error: the merge has no scene document to stage the house package with");
    }

    // The checks have passed: the scene as it stands is written to a copy
    // of the merge's own (its file keeps the name, which names the house
    // package in it), and the house entities are read from that copy. The
    // scene's own file is not touched.
    std::string listing = m_sceneFile;
    QTemporaryDir copyFolder;
    if (m_setup.writeScene) {
        listing = copyFolder.isValid()
                      ? copyFolder.filePath(QFileInfo(QString::fromStdString(m_sceneFile)).fileName()).toStdString()
                      : std::string();
        if (listing.empty() || !m_setup.writeScene(listing)) {
            if (form == MergeForm::DotScene)
                discardRepack(paths);
            return refuse(QString::fromUtf8("无法读取当前场景 %1。").arg(shown(m_sceneFile)),
                          "the open scene cannot be written to a copy for the merge: "
                              + (copyFolder.isValid() ? listing : copyFolder.errorString().toStdString()));
        }
    }
    // From here the textures taken out for the repack stay: with the list empty, nothing below
    // removes them.
    m_extracted.clear();
    std::vector<std::string> houseEntities;
    if (!readHouseEntityNames(listing, houseEntities, &why)) {
        // Nothing is taken out; the merge makes whatever the scene lacks.
        logLine("ERROR:Load xml file error", Ogre::LML_CRITICAL);
        logError(why);
        houseEntities.clear();
    }

    // From here on the scene changes.
    m_sceneChanged = true;
    // The entities go before their package is released, since their meshes come from it. Their
    // effects are kept in m_savedEffects under the entity names for the loop below.
    removeHouseEntities(scene, houseEntities, m_savedEffects);
    releaseHousePackage(houseName, location);
    std::string attached = location;
    if (newPackage) {
        attached = stageHousePackage(package);
        // From here only the staged path is used, so the repacked file can go whether staging
        // worked or not.
        if (form == MergeForm::DotScene)
            std::remove(paths.tempPackage.c_str());
        if (attached.empty()) {
            // The package read before is attached again, but the entities removed above are not
            // made again and m_sceneChanged stays true. stageHousePackage has already recorded the
            // reason, so none is asked for here.
            attachHousePackage(houseName, location, nullptr);
            return false;
        }
    }
    if (!attachHousePackage(houseName, attached, &why))
        return refuse(QString::fromUtf8("无法载入户型包 %1。").arg(shown(attached)), why);

    const std::string houseResource = ZelCore::packageOfHouse(houseName);
    SavedEffects reCreated;
    for (const MergeElement& element : document.visited) {
        step();
        Ogre::Entity* entity = createHouseEntity(scene, element, houseName, houseResource);
        if (!entity)
            continue;
        // Effects go by name: a new entity gets those of the removed one with the same name, and
        // an entity whose name has no saved effects is given none.
        const auto saved = m_savedEffects.find(element.name);
        if (saved != m_savedEffects.end()) {
            carryEffectsTo(scene, entity, saved->second);
            reCreated.emplace(element.name, saved->second);
        }
        // createHouseEntity has to return the entity already attached to a node; the element's
        // values replace the node's own.
        Ogre::SceneNode* node = entity->getParentSceneNode();
        node->setPosition(element.position);
        node->setOrientation(element.orientation);
        node->setScale(element.scale);
        if (scene.records)
            scene.records->records().addEntity(entity);
    }

    // A merge of an own scene registers all saved effects, a .scene merge only those whose entity
    // was made again. This has to follow the loop, which fills reCreated and makes the entities
    // whose materials are looked up by name.
    if (scene.skins)
        registerSkins(*scene.skins, form == MergeForm::OwnScene ? m_savedEffects : reCreated,
                      [&](const std::string& entity) { return entityMaterials(scene.sceneManager, entity); });

    m_progressBar->setValue(100);
    m_progressBar->hide();
    if (form == MergeForm::OwnScene)
        hide();
    return true;
}

} // namespace Zel

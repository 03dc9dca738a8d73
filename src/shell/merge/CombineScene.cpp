#include "CombineScene.h"

#include "HouseRepack.h"
#include "ResourceRegistration.h"
#include "SkinRegistration.h"

#include "CHouseSkin.h"
#include "OgreEditorSystem.h"
#include "ZelFileAccess.h"
#include "ZelSceneText.h"
#include "ZelZipArchive.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreSceneNode.h>

#include <QProgressBar>

#include <algorithm>
#include <cstdio>

namespace Zel {

namespace {

void logLine(const std::string& text, Ogre::LogMessageLevel level)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(text, level);
}

void logError(const std::string& text)
{
    logLine("ERROR:" + text, Ogre::LML_CRITICAL);
}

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
    const bool merged = mergeFormOf(m_mergeFile) == MergeForm::OwnScene ? mergeOsm() : mergeDotScene();
    if (!merged && m_setup.showMessage)
        m_setup.showMessage(QString::fromUtf8("合并错误，请关闭场景重新合并！"));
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
    if (m_progressBar->value() < 100)
        m_progressBar->setValue(m_progressBar->value() + 1);
}

bool CombineScene::prepareRepack(const RepackPaths& paths, std::vector<std::string>& packed)
{
    step();
    std::string why;
    std::vector<std::string> written;
    TextureSpellings spellings;
    if (!extractTextures(paths.housePackage, paths.mergeFolder, &spellings, &written, &why)) {
        logError("merge refused: " + why);
        return false;
    }
    if (!packFolder(paths.tempPackage, paths.mergeFolder, spellings, &packed, &why)) {
        logError("merge refused: " + why);
        if (m_setup.showMessage)
            m_setup.showMessage(QString::fromUtf8("文件压缩错误！"));
        return false;
    }
    step();
    return true;
}

bool CombineScene::repackHouse(const RepackPaths& paths)
{
    std::string why;
    if (!replaceHousePackage(paths, &why)) {
        logError(why);
        return false;
    }
    for (const std::string& backup : backUpSceneFiles(paths))
        logError("the backup \"" + backup + "\" cannot be written");
    if (m_setup.markSkinOnlyChange)
        m_setup.markSkinOnlyChange();
    return true;
}

bool CombineScene::mergeHouse(MergeForm form)
{
    MergeScene& scene = m_setup.scene;
    const std::string houseName = houseNameOf(m_sceneFile);
    if (ZelCore::isReservedGroupName(houseName)) {
        logError("merge refused: \"" + houseName + "\" names one of the program's own resource groups");
        return false;
    }
    const std::string location = housePackageLocation(form, houseName, m_setup.currentScene);

    // Everything the merge reads is read and checked first.
    MergeDocument document;
    std::string why;
    switch (readMergeDocument(m_mergeFile, form, document, &why)) {
    case MergeRead::Done:
        break;
    case MergeRead::NotXml:
        logLine("ERROR:Load xml file error", Ogre::LML_CRITICAL);
        logError(why);
        return false;
    case MergeRead::NotAScene:
        if (form == MergeForm::DotScene)
            logLine("[DotSceneLoader] Error: Invalid .scene File. Missing <scene>", Ogre::LML_NORMAL);
        logError(why);
        return false;
    }
    std::vector<std::string> houseEntities;
    if (!readHouseEntityNames(m_sceneFile, houseEntities, &why)) {
        // Nothing is taken out; the merge makes whatever the scene lacks.
        logLine("ERROR:Load xml file error", Ogre::LML_CRITICAL);
        logError(why);
        houseEntities.clear();
    }

    RepackPaths paths;
    std::vector<std::string> packaged;
    if (form == MergeForm::DotScene) {
        paths = repackPaths(m_mergeFile, m_sceneFile, m_setup.programFolder, m_setup.currentScene);
        if (!prepareRepack(paths, packaged))
            return false;
    } else {
        const std::string package = m_setup.programFolder + "/" + location;
        if (!packageMembers(package, packaged)) {
            logError("merge refused: the house package \"" + package + "\" cannot be read");
            return false;
        }
    }
    for (const std::string& mesh : document.meshFiles())
        if (std::find(packaged.begin(), packaged.end(), mesh) == packaged.end()) {
            logError("merge refused: the house package has no \"" + mesh + "\"");
            if (form == MergeForm::DotScene)
                std::remove(paths.tempPackage.c_str());
            return false;
        }

    // From here on the scene changes.
    removeHouseEntities(scene, houseEntities, m_savedEffects);
    releaseHousePackage(houseName, location);
    if (form == MergeForm::DotScene && !repackHouse(paths)) {
        attachHousePackage(houseName, location, nullptr);
        return false;
    }
    if (!attachHousePackage(houseName, location, &why))
        return false;

    const std::string houseResource = houseName + ".zip";
    SavedEffects reCreated;
    for (const MergeElement& element : document.visited) {
        step();
        Ogre::Entity* entity = createHouseEntity(scene, element, houseName, houseResource);
        if (!entity)
            continue;
        const auto saved = m_savedEffects.find(element.name);
        if (saved != m_savedEffects.end()) {
            carryEffectsTo(scene, entity, saved->second);
            reCreated.emplace(element.name, saved->second);
        }
        Ogre::SceneNode* node = entity->getParentSceneNode();
        node->setPosition(element.position);
        node->setOrientation(element.orientation);
        node->setScale(element.scale);
        if (scene.records)
            scene.records->sceneInfo.addEntity(entity);
    }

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

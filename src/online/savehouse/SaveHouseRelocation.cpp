// The save as's move of the house: its files copied into the folder of the
// new name, the engine's names pointed at the copy, and the house entities
// taken down and made again from the copied package with what they had.
#include "SaveHouseInfoView.h"

#include "HousePageCommand.h"
#include "OgreEditorSystem.h"
#include "PlainFileName.h"
#include "SaveHouseHost.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Zel {

namespace {

struct HouseEntityName {
    std::string name;
    std::string mesh;
};

// The house entities a scene file lists: the entities of the first resource
// (the house package) of its resource list. False, logged, when the file
// cannot be read.
bool readHouseEntities(const QString& sceneFile, std::vector<HouseEntityName>& out)
{
    TiXmlDocument doc;
    std::string error;
    if (!ZelCore::loadSceneDocument(QFile::encodeName(sceneFile).toStdString(), doc, &error)) {
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage("ERROR:Load xml file error", Ogre::LML_CRITICAL);
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* group = root ? root->FirstChildElement("resourcesgroup") : nullptr;
    const TiXmlElement* house = group ? group->FirstChildElement("resource") : nullptr;
    for (const TiXmlElement* e = house ? house->FirstChildElement("entity") : nullptr; e;
         e = e->NextSiblingElement("entity")) {
        const char* name = e->Attribute("name");
        const char* mesh = e->Attribute("mesh");
        if (name && mesh)
            out.push_back({ZelCore::storedToUtf8(name), ZelCore::storedToUtf8(mesh)});
    }
    return true;
}

// Copies a file unless the target exists already (then it is kept). Paths
// are as the disk spells them.
bool copyKeeping(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    if (std::filesystem::exists(to, error))
        return true;
    return std::filesystem::copy_file(from, to, error) && !error;
}

std::filesystem::path diskPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A path for a message: its last part read as the program reads names.
QString shownPath(const std::filesystem::path& path)
{
    return QFile::decodeName(path.parent_path().native().c_str()) + QLatin1Char('/')
           + QString::fromStdString(ZelPlatform::diskNameToUtf8(path.filename().native()));
}

// The pictures of a house folder: its files (hidden ones left out) whose
// names hold ".jpg" in any letter case, in name order, by their names on
// disk (bytes: a picture of the program's Windows days keeps a GB2312
// name there).
std::vector<std::string> housePictures(const std::filesystem::path& folder)
{
    std::vector<std::string> pictures;
    std::error_code error;
    for (const ZelPlatform::FolderEntry& entry : ZelPlatform::folderEntries(folder, error)) {
        std::error_code kindError;
        if (std::filesystem::is_regular_file(entry.path, kindError)
            && ZelPlatform::toLowerAscii(entry.diskName).find(".jpg") != std::string::npos)
            pictures.push_back(entry.diskName);
    }
    return pictures;
}

// A picture's name in the new folder: the old house name replaced by the
// new one, spelt on disk as the old picture was (GB2312 stays GB2312).
std::string renamedPicture(const std::string& onDisk, const QString& oldHouse, const QString& newHouse)
{
    const bool utf8 = ZelPlatform::isValidUtf8(onDisk);
    QString name = QString::fromStdString(utf8 ? onDisk : ZelPlatform::gbToUtf8(onDisk));
    name.replace(oldHouse, newHouse, Qt::CaseSensitive);
    const std::string renamed = name.toStdString();
    if (utf8)
        return renamed;
    // A name GB2312 cannot spell goes in UTF-8.
    const std::string stored = ZelPlatform::utf8ToGb(renamed);
    return ZelPlatform::gbToUtf8(stored) == renamed ? stored : renamed;
}

} // namespace

bool SaveHouseInfoView::relocateHouseFiles(const QString& oldHouse, const QString& oldPackage, const QString& base)
{
    const QString program = m_host.programFolder();
    const QString newHouse = m_saveAsName;
    if (!ZelPlatform::isPlainFileName(newHouse.toStdString()) || !ZelPlatform::isPlainFileName(oldHouse.toStdString())) {
        fail(QString::fromUtf8("户型名称“%1”不能作为文件夹名。").arg(newHouse));
        return false;
    }
    ZelCore::OgreEditorSystem* engine = m_host.engine();
    ZelCore::ZelFileAccess* loader = engine ? engine->getSceneLoader() : nullptr;
    if (!loader)
        return false;
    const int dot = m_sceneFileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? m_sceneFileName.mid(dot) : QString();
    const QString oldFolder = program + QStringLiteral("/Module/House/") + oldHouse;
    const QString newFolder = program + QStringLiteral("/Module/House/") + newHouse;
    const QString newScene = newFolder + QLatin1Char('/') + base + extension;
    const QString newPackage = QStringLiteral("Module/House/") + newHouse + QLatin1Char('/') + base
                               + QStringLiteral(".zip");
    const QString oldScene = oldFolder + QLatin1Char('/') + base + extension;

    // The house needs its package and its scene file; without them there is
    // nothing to copy and the open house stays as it is.
    for (const QString& needed : QStringList{program + QLatin1Char('/') + oldPackage, oldScene})
        if (!QFileInfo(needed).isFile()) {
            fail(QString::fromUtf8("另存失败：找不到原户型文件 %1").arg(needed));
            return false;
        }

    const bool madeFolder = !QFileInfo::exists(newFolder);
    if (!QDir().mkpath(newFolder)) {
        fail(QString::fromUtf8("另存失败：无法创建户型文件夹 %1").arg(newFolder));
        return false;
    }
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies{
        {diskPath(program + QLatin1Char('/') + oldPackage), diskPath(program + QLatin1Char('/') + newPackage)}};
    const std::filesystem::path oldDisk = diskPath(oldFolder);
    const std::filesystem::path newDisk = diskPath(newFolder);
    for (const std::string& picture : housePictures(oldDisk))
        copies.emplace_back(oldDisk / picture, newDisk / renamedPicture(picture, oldHouse, newHouse));
    copies.emplace_back(diskPath(oldScene), diskPath(newScene));
    for (const auto& [from, to] : copies) {
        if (copyKeeping(from, to))
            continue;
        // Nothing half made stays: a folder this save made goes again, by
        // its entries' names on disk (a copied picture may have a GB2312
        // name, which Qt's listing leaves out).
        std::error_code removeError;
        if (madeFolder)
            std::filesystem::remove_all(newDisk, removeError);
        fail(QString::fromUtf8("另存失败：无法复制 %1 到 %2").arg(shownPath(from), shownPath(to)));
        return false;
    }

    m_sceneFileName = newScene;
    loader->records().filePath = newScene.toStdString();
    engine->setCurrentScene(newHouse.toStdString());
    loader->records().sceneName = base.toStdString();
    engine->addLocalResource((base + QStringLiteral(".zip")).toStdString());
    return true;
}

void SaveHouseInfoView::detachHouseEntities(const QString& sceneFile)
{
    std::vector<HouseEntityName> listed;
    ZelCore::OgreEditorSystem* engine = m_host.engine();
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    if (!scene || !readHouseEntities(sceneFile, listed))
        return;
    std::vector<std::string> names;
    for (const HouseEntityName& house : listed) {
        if (!scene->hasEntity(house.name))
            continue;
        Ogre::Entity* entity = scene->getEntity(house.name);
        KeptTransform kept;
        kept.visible = entity->getVisible();
        kept.castShadows = entity->getCastShadows();
        kept.receiveShadows = entity->getReceivesShadows();
        if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
            kept.position = node->getPosition();
            kept.orientation = node->getOrientation();
            kept.scale = node->getScale();
        }
        m_entityTransforms.emplace(house.name, kept);
        names.push_back(house.name);
    }
    std::map<std::string, std::vector<ZelCore::ZelEntityEffect>> effects;
    m_host.removeHouseEntities(names, effects);
    for (auto& entry : effects)
        m_entityEffects.emplace(entry.first, std::move(entry.second));
}

void SaveHouseInfoView::reattachHouseEntities(const QString& sceneFile)
{
    const QString fileName = QFileInfo(sceneFile).fileName();
    const std::string group = fileName.left(fileName.lastIndexOf(QLatin1Char('.'))).toStdString();
    std::vector<HouseEntityName> listed;
    ZelCore::OgreEditorSystem* engine = m_host.engine();
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    ZelCore::ZelFileAccess* loader = engine ? engine->getSceneLoader() : nullptr;
    if (scene && loader && readHouseEntities(sceneFile, listed)) {
        for (const HouseEntityName& house : listed) {
            if (scene->hasEntity(house.name) || !m_host.createHouseEntity(group, group + ".zip", house.name, house.mesh))
                continue;
            Ogre::Entity* entity = scene->getEntity(house.name);
            const auto kept = m_entityTransforms.find(house.name);
            if (kept != m_entityTransforms.end()) {
                entity->setVisible(kept->second.visible);
                entity->setCastShadows(kept->second.castShadows);
                if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
                    node->setPosition(kept->second.position);
                    node->setOrientation(kept->second.orientation);
                    node->setScale(kept->second.scale);
                }
            }
            const auto effects = m_entityEffects.find(house.name);
            if (effects != m_entityEffects.end() && !effects->second.empty())
                m_host.restoreEffects(house.name, effects->second);
            loader->records().addEntity(entity);
            // The record keeps the receive flag the entity had.
            if (kept != m_entityTransforms.end())
                for (ZelCore::ZelEntityNode* node : loader->records().entities)
                    if (node && node->entity && house.name == node->entity->name)
                        node->entity->receiveShadows = kept->second.receiveShadows;
        }
        m_host.registerEntitySkins(m_entityEffects);
    }
    m_entityEffects.clear();
    m_entityTransforms.clear();
}

} // namespace Zel

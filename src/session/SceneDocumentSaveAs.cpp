// The document's save as: a scene with a file moved to the folder of its new
// house name (its files copied, the folder taking its name once they are
// all whole: NewHouseFolder.h; its names pointed at the copy, its house
// entities made again from the copied package with what they had), a scene
// without a file given the file of its new house; then saved there.
#include "SceneDocument.h"

#include "CHouseSkin.h"
#include "EngineLog.h"
#include "HouseLeftovers.h"
#include "HouseMoveOperations.h"
#include "NewHouseFolder.h"
#include "OgreEditorSystem.h"
#include "PlainFileName.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"
#include "ZelSceneText.h"
#include "WriteFailure.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QFile>
#include <QFileInfo>

#include <tinyxml.h>

#include <filesystem>
#include <map>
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

// The pictures of a house: the files of its folder (hidden ones left out)
// the identity's rule takes for the house's pictures (isPictureOfHouse),
// <house> being its scene file's base name, in name order, by their
// names on disk (bytes: a picture of the program's Windows days keeps a
// GB2312 name there). Another house's pictures in the same folder stay
// where they are.
std::vector<std::string> housePictures(const std::filesystem::path& folder, const QString& house)
{
    std::vector<std::string> pictures;
    std::error_code error;
    for (const ZelPlatform::FolderEntry& entry : ZelPlatform::folderEntries(folder, error)) {
        std::error_code kindError;
        const std::string shown = ZelPlatform::isValidUtf8(entry.diskName) ? entry.diskName
                                                                            : ZelPlatform::gbToUtf8(entry.diskName);
        if (isPictureOfHouse(QString::fromStdString(shown), house)
            && std::filesystem::is_regular_file(entry.path, kindError))
            pictures.push_back(entry.diskName);
    }
    return pictures;
}

// A picture's name in the new folder: the old house name it starts with
// replaced by the new one, spelt on disk as the old picture was (GB2312
// stays GB2312).
std::string renamedPicture(const std::string& onDisk, const QString& oldHouse, const QString& newHouse)
{
    const bool utf8 = ZelPlatform::isValidUtf8(onDisk);
    QString name = QString::fromStdString(utf8 ? onDisk : ZelPlatform::gbToUtf8(onDisk));
    if (name.startsWith(oldHouse))
        name.replace(0, oldHouse.size(), newHouse);
    const std::string renamed = name.toStdString();
    if (utf8)
        return renamed;
    // A name GB2312 cannot spell goes in UTF-8.
    const std::string stored = ZelPlatform::utf8ToGb(renamed);
    return ZelPlatform::gbToUtf8(stored) == renamed ? stored : renamed;
}

SceneSaveResult refused(const QString& why)
{
    ZelCore::logError(why.toStdString());
    SceneSaveResult result;
    result.error = why;
    return result;
}

// What a save as keeps of one house entity between its taking out and its
// making again.
struct KeptTransform {
    bool visible = true;
    bool castShadows = true;
    bool receiveShadows = true;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
};

using KeptEffects = std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>;

// Takes the house entities the scene file lists out of the scene, keeping
// their placement, flags and effect records.
void detachHouseEntities(ZelCore::OgreEditorSystem& engine, HouseMoveOperations& move, const QString& sceneFile,
                         std::map<std::string, KeptTransform>& transforms, KeptEffects& effects)
{
    std::vector<HouseEntityName> listed;
    Ogre::SceneManager* scene = engine.getOgreSceneManager();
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
        transforms.emplace(house.name, kept);
        names.push_back(house.name);
    }
    KeptEffects removed;
    move.removeHouseEntities(names, removed);
    for (auto& entry : removed)
        effects.emplace(entry.first, std::move(entry.second));
}

// Makes the house entities the scene file lists again from the house's
// package as it is now, with what was kept.
void reattachHouseEntities(ZelCore::OgreEditorSystem& engine, HouseMoveOperations& move, const QString& sceneFile,
                           const std::map<std::string, KeptTransform>& transforms, const KeptEffects& effects)
{
    const std::string group = sceneFileBaseName(sceneFile).toStdString();
    const std::string package = HouseIdentity::ofSceneFile(sceneFile, QString()).packageName().toStdString();
    std::vector<HouseEntityName> listed;
    Ogre::SceneManager* scene = engine.getOgreSceneManager();
    ZelCore::ZelFileAccess* loader = engine.getSceneLoader();
    if (!scene || !loader || !readHouseEntities(sceneFile, listed))
        return;
    for (const HouseEntityName& house : listed) {
        if (scene->hasEntity(house.name) || !move.createHouseEntity(group, package, house.name, house.mesh))
            continue;
        Ogre::Entity* entity = scene->getEntity(house.name);
        const auto kept = transforms.find(house.name);
        if (kept != transforms.end()) {
            entity->setVisible(kept->second.visible);
            entity->setCastShadows(kept->second.castShadows);
            if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
                node->setPosition(kept->second.position);
                node->setOrientation(kept->second.orientation);
                node->setScale(kept->second.scale);
            }
        }
        const auto had = effects.find(house.name);
        if (had != effects.end() && !had->second.empty())
            move.restoreEffects(house.name, had->second);
        loader->records().addEntity(entity);
        // The record keeps the receive flag the entity had.
        if (kept != transforms.end())
            for (ZelCore::ZelEntityNode* node : loader->records().entities)
                if (node && node->entity && house.name == node->entity->name)
                    node->entity->receiveShadows = kept->second.receiveShadows;
    }
    move.registerEntitySkins(effects);
}

} // namespace

SceneSaveResult SceneDocument::saveAs(const SceneSaveRequest& request)
{
    if (!m_engine || !m_engine->getSceneLoader())
        return refused(QStringLiteral("program error: the scene document has no engine to save"));
    const HouseIdentity& target = request.target;
    if (target.isNull())
        return refused(QStringLiteral("program error: a save as names no house to save to"));
    if (!ZelPlatform::isPlainFileName(target.name().toStdString()))
        return refused(QString::fromUtf8("户型名称“%1”不能作为文件夹名。").arg(target.name()));
    if (m_model.records.filePath.empty()) {
        // A scene without a file (a house generated from the plan): it takes
        // the file of its new house, and loses it again when the save fails.
        const HouseIdentity old = m_house;
        pointAt(target);
        const SceneSaveResult result = save(request);
        if (!result.saved)
            pointAt(old);
        return result;
    }
    QString warning;
    const QString why = moveHouse(target, &warning);
    if (!why.isEmpty())
        return refused(why);
    SceneSaveResult result = save(request);
    if (result.saved)
        result.warning = warning;
    return result;
}

QString SceneDocument::moveHouse(const HouseIdentity& target, QString* warning)
{
    const HouseIdentity old = m_house;
    // The new house keeps the scene file's name (and so its package's, its
    // pictures' and its resource group's): only its folder and the name it
    // goes by change.
    const HouseIdentity moved = HouseIdentity::ofSceneFile(
        target.folder() + QLatin1Char('/') + QFileInfo(old.sceneFile()).fileName(), m_library);
    const QString base = sceneFileBaseName(old.sceneFile());
    const QString newFolder = moved.folder();
    const QString oldScene = old.sceneFile();
    const QString newScene = moved.sceneFile();
    const QString newPackageFile = moved.packageFile();

    // The house needs its package and its scene file; without them there is
    // nothing to copy and the open house stays as it is.
    // A merge's package the house reads goes with it (the old house keeps
    // its own): the new house is saved as the scene stands.
    const QString readPackage = m_stagedPackage.isEmpty() ? old.packageFile() : m_stagedPackage;
    for (const QString& needed : QStringList{readPackage, oldScene})
        if (!QFileInfo(needed).isFile())
            return QString::fromUtf8("另存失败：找不到原户型文件 %1").arg(needed);

    // What saves as cut short left in the library goes first.
    removeLibraryLeftovers(m_library);
    std::vector<NewHouseFile> copies;
    // A name taken by an earlier copy keeps that copy.
    const auto copy = [&copies](const std::filesystem::path& from, const std::string& name) {
        for (const NewHouseFile& taken : copies)
            if (taken.name == name)
                return;
        copies.push_back({from, name});
    };
    copy(diskPath(readPackage), diskPath(newPackageFile).filename().native());
    const std::filesystem::path oldDisk = diskPath(old.folder());
    const std::filesystem::path newDisk = diskPath(newFolder);
    // The pictures are named after the scene file, which keeps its name.
    // Those an earlier version of the program named after the old folder
    // come along under that name too, unless the house has its own.
    for (const std::string& picture : housePictures(oldDisk, base))
        copy(oldDisk / picture, picture);
    if (old.name() != base)
        for (const std::string& picture : housePictures(oldDisk, old.name()))
            copy(oldDisk / picture, renamedPicture(picture, old.name(), base));
    copy(diskPath(oldScene), diskPath(newScene).filename().native());
    // The new folder takes its name only once it holds every copy whole:
    // nothing half made is ever seen, and nothing stays when a copy fails.
    NewHouseFolderFailure failure;
    if (!makeNewHouseFolder(newDisk, copies, m_fileMove, &failure)) {
        ZelCore::logError("the house " + old.sceneFile().toStdString() + " cannot be copied to " +
                          newFolder.toStdString() + ": " + failure.detail);
        const QString because = QString::fromStdString(ZelCore::writeFailureNote(failure.errorNumber));
        if (failure.file < 0)
            return QString::fromUtf8("另存失败：无法创建户型文件夹 %1").arg(newFolder) + because;
        const NewHouseFile& file = copies[static_cast<std::size_t>(failure.file)];
        return QString::fromUtf8("另存失败：无法复制 %1 到 %2")
                   .arg(shownPath(file.from), shownPath(newDisk / file.name))
            + because;
    }

    // The files are there: the scene follows them.
    pointAt(moved);
    m_engine->addLocalResource(moved.packageName().toStdString());
    // The skins the house shows now are recorded under the current scheme,
    // so the copy keeps them.
    if (ZelCore::CHouseSkin* skins = m_engine->getHouseSkin()) {
        const std::string current = skins->getCurrentSkinName();
        const std::string scheme = current.empty() ? "tempSkin" : current;
        skins->writeSkinInfo(scheme.c_str(), skins->recordShownSkins(scheme));
    }
    if (!m_houseMove) {
        ZelCore::logError("program error: the scene document has no house move operations; the house entities "
                          "keep reading the old package");
        return QString();
    }
    std::map<std::string, KeptTransform> transforms;
    KeptEffects effects;
    detachHouseEntities(*m_engine, *m_houseMove, newScene, transforms, effects);
    std::string error;
    const QString readLocation = m_stagedPackage.isEmpty() ? old.packageFile() : m_stagedPackage;
    if (!m_houseMove->movePackage(base.toStdString(), readLocation.toStdString(), newPackageFile.toStdString(),
                                  &error)) {
        ZelCore::logError("the moved house package cannot be opened; the house keeps reading its old one: " + error);
        *warning = QString::fromUtf8("户型包 %1 无法加载，房屋仍使用原来的户型包。详细原因已写入日志。").arg(newPackageFile);
        // The new house has the package already; the house reads it from
        // its staged copy until the scene goes.
        m_packageWaits = false;
    } else {
        dropStagedPackage();
    }
    reattachHouseEntities(*m_engine, *m_houseMove, newScene, transforms, effects);
    return QString();
}

} // namespace Zel

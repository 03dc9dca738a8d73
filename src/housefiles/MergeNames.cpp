/*
 * Derives names and paths for a scene merge from the two chosen file paths alone, leaving the
 * naming rules to ZelCore and the splitting of paths to OGRE.
 */
#include "MergeNames.h"

#include "ZelSceneCheck.h"
#include "ZelSceneText.h"

#include <OgreString.h>

namespace Zel {

MergeForm mergeFormOf(const std::string& mergeFile)
{
    return ZelCore::sceneReaderFor(mergeFile, nullptr) == ZelCore::SceneReader::SceneFile ? MergeForm::OwnScene
                                                                                         : MergeForm::DotScene;
}

std::string houseNameOf(const std::string& sceneFile)
{
    return ZelCore::sceneNameOfPath(sceneFile);
}

std::string housePackageOf(const std::string& sceneFile)
{
    return ZelCore::besideSceneFile(sceneFile, ZelCore::housePackageOfScene(sceneFile));
}

std::vector<std::string> packagesBeside(const std::string& mergeFile, const std::string& houseName)
{
    // The split turns backslashes into "/" and leaves the folder with its trailing "/", so names
    // are appended directly: "D:\m\a.osm" gives the folder "D:/m/" and the base "a".
    std::string base, extension, folder;
    Ogre::StringUtil::splitFullFilename(mergeFile, base, extension, folder);
    std::vector<std::string> packages{folder + ZelCore::packageOfHouse(houseName)};
    // With equal names both entries would be the same path, and the package would be listed twice.
    if (base != houseName)
        packages.push_back(folder + ZelCore::packageOfHouse(base));
    return packages;
}

RepackPaths repackPaths(const std::string& mergeFile, const std::string& sceneFile)
{
    RepackPaths p;
    // The extension is split off only to be dropped.
    std::string base, extension;
    Ogre::StringUtil::splitFullFilename(mergeFile, base, extension, p.mergeFolder);
    p.tempPackage = p.mergeFolder + ZelCore::packageOfHouse(base);

    p.sceneBase = houseNameOf(sceneFile);
    p.housePackage = housePackageOf(sceneFile);
    return p;
}

} // namespace Zel

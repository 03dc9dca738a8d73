#include "MergeNames.h"

#include "ZelSceneText.h"

#include <OgreString.h>

namespace Zel {

MergeForm mergeFormOf(const std::string& mergeFile)
{
    return mergeFile.find(".osm") != std::string::npos ? MergeForm::OwnScene : MergeForm::DotScene;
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
    std::string base, extension, folder;
    Ogre::StringUtil::splitFullFilename(mergeFile, base, extension, folder);
    std::vector<std::string> packages{folder + houseName + ".zip"};
    if (base != houseName)
        packages.push_back(folder + base + ".zip");
    return packages;
}

RepackPaths repackPaths(const std::string& mergeFile, const std::string& sceneFile)
{
    RepackPaths p;
    std::string base, extension;
    Ogre::StringUtil::splitFullFilename(mergeFile, base, extension, p.mergeFolder);
    p.tempPackage = p.mergeFolder + base + ".zip";

    p.sceneBase = houseNameOf(sceneFile);
    p.housePackage = housePackageOf(sceneFile);
    return p;
}

} // namespace Zel

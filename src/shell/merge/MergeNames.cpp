/*
 * Builds the names of a merge by cutting up the paths given; whether a returned path exists is not
 * tested here. The open scene file supplies the house name, which the package paths then build on.
 */
#include "MergeNames.h"

#include "ZelSceneText.h"

#include <OgreString.h>

namespace Zel {

MergeForm mergeFormOf(const std::string& mergeFile)
{
    // The whole path is searched, so "/a.osm.d/x.scene" is OwnScene while "x.OSM" is DotScene.
    return mergeFile.find(".osm") != std::string::npos ? MergeForm::OwnScene : MergeForm::DotScene;
}

std::string houseNameOf(const std::string& sceneFile)
{
    return ZelCore::sceneNameOfPath(sceneFile);
}

std::string housePackageOf(const std::string& sceneFile)
{
    const std::size_t slash = sceneFile.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : sceneFile.substr(0, slash + 1);
    return folder + houseNameOf(sceneFile) + ".zip";
}

std::vector<std::string> packagesBeside(const std::string& mergeFile, const std::string& houseName)
{
    std::string base, extension, folder;
    Ogre::StringUtil::splitFullFilename(mergeFile, base, extension, folder);
    std::vector<std::string> packages{folder + houseName + ".zip"};
    // House "villa" with "/m/villa.osm" would otherwise list "/m/villa.zip" twice.
    if (base != houseName)
        packages.push_back(folder + base + ".zip");
    return packages;
}

RepackPaths repackPaths(const std::string& mergeFile, const std::string& sceneFile, const std::string& programFolder,
                        const std::string& currentScene)
{
    RepackPaths p;
    std::string base, extension;
    Ogre::StringUtil::splitFullFilename(mergeFile, base, extension, p.mergeFolder);
    p.tempPackage = p.mergeFolder + base + ".zip";

    std::string sceneFolder, sceneExtension;
    Ogre::StringUtil::splitFullFilename(sceneFile, p.sceneBase, sceneExtension, sceneFolder);

    // The scene file's own folder plays no part here, unlike in housePackageOf: "/h/a/b.osm" with
    // current scene "c" gives "Module/House/c/b.zip".
    p.packageLocation = "Module/House/" + currentScene + "/" + p.sceneBase + ".zip";
    p.houseBase = programFolder + "/Module/House/" + currentScene + "/" + p.sceneBase;
    p.housePackage = p.houseBase + ".zip";
    return p;
}

} // namespace Zel

// Names a scene merge derives from the open scene file, the chosen merge
// file, the program folder and the current house: the house name and
// resource group, where the house package lies, and what a repack of the
// house package reads and writes. Only "/" separates folders here.
#pragma once

#include <string>
#include <vector>

namespace Zel {

// The two kinds of merge file: the program's own scene form (a path with
// ".osm" anywhere in it, letter case as given) and dotScene (anything else).
enum class MergeForm { OwnScene, DotScene };
MergeForm mergeFormOf(const std::string& mergeFile);

// The house name, which is also its resource group: the open scene file's
// name without its extension (the whole name when it has none).
std::string houseNameOf(const std::string& sceneFile);

// The house package of the open scene: the zip of the house name beside
// the scene file, where the scene's load found it. A house saved under a
// new name or fetched from the library lies in a folder whose name differs
// from its file's.
std::string housePackageOf(const std::string& sceneFile);

// The packages a merge of the own form looks for beside the merge file, in
// order: the one named as the house package, then the one named as the
// merge file (when that is another name). Backslashes count as folder
// separators here.
std::vector<std::string> packagesBeside(const std::string& mergeFile, const std::string& houseName);

// What a repack of the house package reads and writes.
struct RepackPaths {
    std::string mergeFolder;      // folder of the merge file, with its trailing "/"
    std::string tempPackage;      // the merge file with ".zip" in place of its extension
    std::string sceneBase;        // the open scene file's name without its extension
    std::string houseBase;        // <program>/Module/House/<current scene>/<scene base>
    std::string housePackage;     // houseBase + ".zip"
    std::string packageLocation;  // the same, relative to the program folder
};

// programFolder is given without its trailing "/". Backslashes in the merge
// file's path count as folder separators.
RepackPaths repackPaths(const std::string& mergeFile, const std::string& sceneFile, const std::string& programFolder,
                        const std::string& currentScene);

} // namespace Zel

// Names a scene merge derives from the open scene file and the chosen merge
// file: the house's resource group, where the house package lies, and what
// a repack of the house package reads and writes. Only "/" separates
// folders here.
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
// the scene file, where the scene's load found it, wherever the scene file
// lies.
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
    std::string housePackage;     // the house package beside the open scene file
};

// Backslashes in the merge file's path count as folder separators.
RepackPaths repackPaths(const std::string& mergeFile, const std::string& sceneFile);

} // namespace Zel

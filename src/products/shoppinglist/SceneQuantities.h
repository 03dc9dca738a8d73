// What a scene is made of, as the shopping list asks the service about it:
// how many objects of each product package are placed, and how much surface
// each picture covers (in whole units, at least 1 per sub-entity that shows
// it), and the request list made of both.
#pragma once

#include <QString>

#include <map>
#include <string>

struct IZelEffectManager;

namespace Ogre {
class SceneManager;
}

namespace ZelCore {
class ZelSceneInfo;
}

namespace Zel {

struct SceneQuantities {
    std::map<QString, int> packageCounts;
    std::map<QString, int> textureAreas;
};

// Counts the scene model's product resources: packages (a name with "zip"
// in it) by their recorded objects that are still in the scene (a deleted
// object keeps its name in the record), pictures by the area of the
// sub-entities whose first texture shows them. A product nothing in the
// scene shows is left out, and so is the house's own package (matched by
// its exact name, the one the scene file's name gives: housePackageOfScene).
SceneQuantities collectQuantities(const ZelCore::ZelSceneInfo& scene, Ogre::SceneManager& sceneManager,
                                  IZelEffectManager& effects);

// "name|count" entries, packages first, then pictures, each in key order,
// joined by "," (empty for none).
QString requestList(const SceneQuantities& quantities);

} // namespace Zel

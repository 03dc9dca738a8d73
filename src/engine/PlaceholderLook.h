// The look of a placeholder (kDownloadPlaceholderMesh) whose product's package
// is on disk: the product replaces it within the same load, before any frame
// is drawn, so it is made without the placeholder's picture. Loading that
// picture first would make the software renderer compile its mipmap code,
// which a house with no picture of its own never needs. A placeholder whose
// product did not come after all takes its picture back.
#pragma once

#include <string>
#include <vector>

namespace Ogre {
class Entity;
class SceneManager;
} // namespace Ogre

namespace ZelCore {

struct ZelSingleResource;

// The names of the objects whose product is in a package on disk (a model
// package the open puts in place of their placeholders).
std::vector<std::string> objectsWithPackageHere(const std::vector<ZelSingleResource*>& resources);

// A placeholder object `name` whose sub-entities show the placeholder's
// colours without its picture. Throws as SceneManager::createEntity does.
Ogre::Entity* createPlaceholderWithoutPicture(Ogre::SceneManager* scene, const std::string& name);

// Gives a placeholder made without its picture the picture back; anything
// else is left as it is. True when it did.
bool showPlaceholderPicture(Ogre::Entity* entity);

// True when the object shows the placeholder in place of its product (the
// product is on its way, or its package did not load).
bool showsPlaceholder(const Ogre::Entity* entity);

} // namespace ZelCore

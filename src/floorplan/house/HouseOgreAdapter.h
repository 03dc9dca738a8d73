// Turns generated house sections into OGRE objects: per room polygon a
// manual object, a mesh, an entity and a scene node of the polygon's name,
// each section showing a clone of the base material "ManualCreateMesh".
#pragma once

#include "HouseSections.h"

#include <OgreAxisAlignedBox.h>

#include <functional>
#include <string>
#include <vector>

namespace Ogre {
class Entity;
class SceneManager;
class SubEntity;
}

namespace ZelHouse {

extern const char* const kBaseMaterial;

// The base material of generated surfaces; made as a plain lit grey when
// the media do not provide one.
void ensureBaseMaterial();

// Each named material becomes a fresh clone of the base material (an older
// material of that name is removed first). Each name is cloned once.
void prepareMaterials(const std::vector<std::string>& names);

// Removes the entity, scene node, mesh and manual object of that name, when
// an entity of that name exists; beforeDestroy sees each sub-entity first.
void removeGeneratedObjects(Ogre::SceneManager* sceneManager, const std::string& name,
                            const std::function<void(Ogre::SubEntity*)>& beforeDestroy = {});

struct BuiltHouse
{
    std::vector<Ogre::Entity*> entities;
    Ogre::AxisAlignedBox bounds;  // world box of all entities (null when none)
};

// Builds every room of the house into the scene (materials included).
// Rooms with no usable section are skipped with a log line.
BuiltHouse buildHouse(Ogre::SceneManager* sceneManager, const GeneratedHouse& house,
                      std::vector<std::string>* log);

// Material script written for every material of an exported house.
std::string houseMaterialScript(const std::string& material);

// Writes the meshes of the named entities and the scripts of their
// materials through addMember(member name, content, append); the first
// member creates the archive. Meshes pass through files in scratchDir.
// Returns the member names written, in order (empty when no entity exists).
std::vector<std::string> exportHouseMembers(
    Ogre::SceneManager* sceneManager, const std::vector<std::string>& entityNames, const std::string& scratchDir,
    const std::function<bool(const std::string&, const std::string&, bool)>& addMember);

} // namespace ZelHouse

// The demo house as a designer gets it back revised, to merge into a design
// of the demo house: the back wall stands 0.8 m further back, and a room is
// added at the left behind a doorway in the left wall. The models are built
// here like the demo house's own; the merge files of both forms are written
// from them.
#pragma once

#include "DemoDesigns.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

namespace ZelDemo {

// The revised main room keeps the house entity's name and mesh file; its
// parts come in another order: walls, floor, skirting, ceiling.
constexpr const char* kAnnexEntity = "house_annex";
constexpr const char* kAnnexMesh = "DemoHouseAnnex.mesh";
// The material and texture only the added room's floor has.
constexpr const char* kAnnexFloorMaterial = "DemoHouse_tiles";
constexpr const char* kAnnexFloorTexture = "DemoHouse_tiles.jpg";
// The names of the merge files written.
constexpr const char* kRevisedSceneFile = "DemoHouseRevised.osm";   // own form
constexpr const char* kRevisedDotScene = "DemoHouse.scene";         // dotScene

// Where the inner face of the moved back wall stands (it was at z = -2.5).
constexpr float kRevisedBackWallZ = -3.3f;

// The added room: its middle on the floor, and the turn it is placed with
// (a quarter turn about the vertical); its model is made so that placed so
// it spans x -5.6 .. -3.12 and z -2.0 .. 0.6 inside its walls.
Ogre::Vector3 annexPosition();
Ogre::Quaternion annexOrientation();

// The revised main room and the added room (its model in its own frame).
HouseDesign revisedHouseDesign();
HouseDesign annexDesign();

enum class RevisedForm { OwnScene, DotScene };

// Writes the revised house into `folder` as a designer hands it over:
//   OwnScene: the revised house package "DemoHouse.zip" (both models, the
//             material script and every texture) and kRevisedSceneFile,
//             whose entities sit in a "Dummy01" group with a camera;
//   DotScene: kRevisedDotScene with both models, "DemoHouse.material" and
//             the added room's floor texture; the other textures are those
//             of the present house package.
// False with the reason when a file cannot be made.
bool writeRevisedHouse(const std::string& folder, RevisedForm form, std::string* error);

} // namespace ZelDemo

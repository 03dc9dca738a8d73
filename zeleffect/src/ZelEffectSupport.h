// Small routines the surface effects share.
#pragma once

#include <OgreMaterial.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

namespace Ogre {
class Camera;
class SubEntity;
}

namespace ZelCore {

// The sub-entity's address as a signed decimal number: the part of the names
// of everything an effect makes for that surface.
std::string surfaceNumber(const Ogre::SubEntity* sub);

// Copies the looks of one material into another and leaves the target ready
// to draw, its GPU programs loaded (a plain copy into a loaded material leaves
// them unloaded and OGRE would draw it fixed-function).
void copyMaterial(const Ogre::MaterialPtr& from, Ogre::MaterialPtr to);

// Keeps a copy of the surface's material under backupName (made in the
// default group when it does not exist) and gives the surface the source's
// look; returns the backup.
Ogre::MaterialPtr replaceLook(Ogre::SubEntity* sub, const Ogre::MaterialPtr& source,
                              const std::string& backupName);
// Gives the surface the backup's look back and removes the backup.
void restoreLook(Ogre::SubEntity* sub, Ogre::MaterialPtr& backup);

// Where the viewer of a view-dependent effect is: the scene camera's world
// position, or with useCameraNode its parent node's.
Ogre::Vector3 viewerPosition(const Ogre::Camera* camera, int useCameraNode);

// Puts a free camera (one not on a scene node) at a pose; the world pose of
// the scene camera is taken when it hangs on a node.
void placeCamera(Ogre::Camera* target, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
void copyCameraPose(Ogre::Camera* target, const Ogre::Camera* source);

// Texture unit i of technique 0, pass 0, or null.
Ogre::TextureUnitState* firstPassUnit(Ogre::Material* material, size_t i);

} // namespace ZelCore

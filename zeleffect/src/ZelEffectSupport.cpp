/*
 * Helpers for swapping a surface's material look and for reading or setting camera poses.
 * replaceLook and restoreLook form a pair: the backup returned by the first is what the second
 * copies back and then removes. Both work on the material object itself, so every surface using
 * that material changes with it.
 */
#include "ZelEffectSupport.h"

#include "ZelEffects.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cstdint>

namespace ZelCore {

std::string surfaceNumber(const Ogre::SubEntity* sub)
{
    return std::to_string(reinterpret_cast<intptr_t>(sub));
}

void copyMaterial(const Ogre::MaterialPtr& from, Ogre::MaterialPtr to)
{
    // Copying a material onto itself is skipped, as is a null on either side.
    if (!from || !to || from == to)
        return;
    from->copyDetailsTo(to);
    to->compile();
    if (to->isLoaded())
        to->reload();
    else
        to->load();
}

Ogre::MaterialPtr replaceLook(Ogre::SubEntity* sub, const Ogre::MaterialPtr& source,
                              const std::string& backupName)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr backup = materials.getByName(backupName, Ogre::RGN_AUTODETECT);
    if (!backup)
        backup = materials.create(backupName, Ogre::RGN_DEFAULT);
    Ogre::MaterialPtr surface = sub->getMaterial();
    // The backup must be taken before the next line overwrites the surface's look; a backup
    // already under this name is overwritten.
    surface->copyDetailsTo(backup);
    copyMaterial(source, surface);
    return backup;
}

void restoreLook(Ogre::SubEntity* sub, Ogre::MaterialPtr& backup)
{
    if (!backup)
        return;
    // Without a surface the backup is still removed. The caller's pointer is cleared at the end,
    // so a second call returns at once.
    if (sub)
        copyMaterial(backup, sub->getMaterial());
    backup->unload();
    Ogre::MaterialManager::getSingleton().remove(backup);
    backup.reset();
}

Ogre::Vector3 viewerPosition(const Ogre::Camera* camera, int useCameraNode)
{
    if (!camera)
        return Ogre::Vector3::ZERO;
    // Takes the node's own position, leaving out any offset of the camera from it; a camera
    // without a node falls through to its real position.
    if (useCameraNode && camera->getParentSceneNode())
        return camera->getParentSceneNode()->_getDerivedPosition();
    return camera->getRealPosition();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void placeCamera(Ogre::Camera* target, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    target->setPosition(position);
    target->setOrientation(orientation);
}
#pragma GCC diagnostic pop

void copyCameraPose(Ogre::Camera* target, const Ogre::Camera* source)
{
    if (source)
        placeCamera(target, source->getRealPosition(), source->getRealOrientation());
}

// Gives null for a missing pass and for an index past the end: with two units, 2 is already out.
Ogre::TextureUnitState* firstPassUnit(Ogre::Material* material, size_t i)
{
    Ogre::Pass* pass = firstPass(material);
    return pass && i < pass->getNumTextureUnitStates() ? pass->getTextureUnitState(i) : nullptr;
}

} // namespace ZelCore

// The editor moves its one camera by the camera's own position and
// orientation; the camera node stays where the scene put it. OGRE 1.12 marks
// these calls as deprecated in favour of moving the node, so they live here
// once.
#pragma once

#include <OgreCamera.h>

namespace ZelCore {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

inline Ogre::Vector3 cameraPosition(const Ogre::Camera* camera)
{
    return camera->getPosition();
}

inline Ogre::Quaternion cameraOrientation(const Ogre::Camera* camera)
{
    return camera->getOrientation();
}

inline void setCameraPosition(Ogre::Camera* camera, const Ogre::Vector3& position)
{
    camera->setPosition(position);
}

inline void setCameraOrientation(Ogre::Camera* camera, const Ogre::Quaternion& orientation)
{
    camera->setOrientation(orientation);
}

#pragma GCC diagnostic pop

} // namespace ZelCore

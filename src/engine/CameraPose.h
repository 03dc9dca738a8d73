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

// The camera's own axes (in its parent's space).
inline Ogre::Vector3 cameraDirection(const Ogre::Camera* camera)
{
    return camera->getDirection();
}

inline Ogre::Vector3 cameraRight(const Ogre::Camera* camera)
{
    return camera->getRight();
}

inline Ogre::Vector3 cameraUp(const Ogre::Camera* camera)
{
    return camera->getUp();
}

// Moves the camera along its own axes.
inline void moveCameraRelative(Ogre::Camera* camera, const Ogre::Vector3& offset)
{
    camera->moveRelative(offset);
}

// Turns about the fixed yaw axis (world up) and the camera's own x axis.
inline void yawCamera(Ogre::Camera* camera, const Ogre::Radian& angle)
{
    camera->yaw(angle);
}

inline void pitchCamera(Ogre::Camera* camera, const Ogre::Radian& angle)
{
    camera->pitch(angle);
}

inline void lookCameraAt(Ogre::Camera* camera, const Ogre::Vector3& target)
{
    camera->lookAt(target);
}

inline void setCameraDirection(Ogre::Camera* camera, const Ogre::Vector3& direction)
{
    camera->setDirection(direction);
}

#pragma GCC diagnostic pop

} // namespace ZelCore

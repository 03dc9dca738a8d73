// The render target of a planar reflection: a plane through the surface's
// centre, a 1024 by 1024 render texture updated only on demand, and a
// reflection camera with one viewport on it, mirrored about the plane and
// clipped at it. Named after the surface: "ReflectPlane/", "RttTex/" and
// "ReflectCam/" followed by the surface number.
#pragma once

#include <OgreTexture.h>

namespace Ogre {
class Camera;
class MovablePlane;
class SceneManager;
class SubEntity;
}

namespace ZelCore {

class ZelEffects;

struct PlanarTarget {
    Ogre::MovablePlane* plane = nullptr; // owned; hangs on its own scene node
    Ogre::TexturePtr texture;
    Ogre::Camera* camera = nullptr;

    explicit operator bool() const { return camera != nullptr; }
    void render();
};

// Makes plane, texture, camera and viewport; sets the effect's centre and
// bounding box. The camera copies the lens of the effect's scene camera.
PlanarTarget makePlanarTarget(ZelEffects& effect, Ogre::SubEntity* sub);
// The camera mirrors about the plane and clips at it.
void mirrorAboutPlane(const PlanarTarget& target);
// Takes everything down by name; the target is empty afterwards.
void destroyPlanarTarget(Ogre::SceneManager* scene, PlanarTarget& target);

} // namespace ZelCore

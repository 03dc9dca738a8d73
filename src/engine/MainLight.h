// The scene's built-in light "mainlight": a point light on the child node
// "mainlight_child" of the camera node. The editor moves its camera by the
// camera's own position while the camera node stays where the scene put it,
// so the light's node is brought to the camera's place before every frame
// the camera renders: the light goes wherever the camera goes.
#pragma once

#include <OgreCamera.h>

namespace Ogre {
class SceneManager;
class SceneNode;
}

namespace ZelCore {

// Names of the light and of its node.
extern const char* const kMainLightName;
extern const char* const kMainLightNodeName;

// Creates the light and its node under cameraNode (origin, identity).
void createMainLight(Ogre::SceneManager* sceneManager, Ogre::SceneNode* cameraNode);

// Keeps the main light's node where the camera it listens to stands. It
// finds the node by name at each frame, so it holds nothing a cleared
// scene could leave dangling.
class MainLightFollower : public Ogre::Camera::Listener {
public:
    void cameraPreRenderScene(Ogre::Camera* camera) override;
};

// Puts the main light's node at the camera's place (in the camera node's
// space); nothing when the scene has no such node.
void placeMainLightAtCamera(Ogre::Camera* camera);

} // namespace ZelCore

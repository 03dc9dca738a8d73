// The light of the orthographic views. From the front, the top or the side
// the camera stands outside the house, where the scene's own lights (inside
// the rooms) leave the outer walls dark. While an orthographic view is
// active a directional light shines along the camera's view; it is no light
// of the scene: no record, not saved, no shadows, gone with the free view.
#pragma once

namespace Ogre {
class Camera;
class SceneManager;
}

namespace Zel {

// Name of the light and of its node.
extern const char* const kOrthoViewLightName;

// Shows the light along the camera's view direction (made when the scene
// has none), or hides it.
void showOrthoViewLight(Ogre::SceneManager* scene, const Ogre::Camera* camera, bool on);

} // namespace Zel

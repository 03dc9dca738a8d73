#include "OrthoViewLight.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Zel {

const char* const kOrthoViewLightName = "orthoViewLight";

namespace {

// Enough to tell walls, edges and the ground apart; the ambient light adds
// the rest.
const Ogre::ColourValue kViewLightColour(0.45f, 0.45f, 0.45f, 1.0f);

} // namespace

void showOrthoViewLight(Ogre::SceneManager* scene, const Ogre::Camera* camera, bool on)
{
    if (!scene)
        return;
    if (!on) {
        if (scene->hasLight(kOrthoViewLightName))
            scene->getLight(kOrthoViewLightName)->setVisible(false);
        return;
    }
    if (!camera)
        return;
    Ogre::Light* light = nullptr;
    if (scene->hasLight(kOrthoViewLightName)) {
        light = scene->getLight(kOrthoViewLightName);
    } else {
        light = scene->createLight(kOrthoViewLightName);
        light->setType(Ogre::Light::LT_DIRECTIONAL);
        light->setCastShadows(false);
        light->setDiffuseColour(kViewLightColour);
        light->setSpecularColour(Ogre::ColourValue::Black);
        scene->getRootSceneNode()->createChildSceneNode(kOrthoViewLightName)->attachObject(light);
    }
    // A directional light shines along its node's -z: the camera's view.
    light->getParentSceneNode()->setOrientation(camera->getDerivedOrientation());
    light->setVisible(true);
}

} // namespace Zel

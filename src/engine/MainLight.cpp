/*
 * Builds a shadowless grey point light under the camera node and moves its node to the camera
 * before each render. createMainLight() has to run first: until the node exists, the move finds
 * nothing and returns.
 */
#include "MainLight.h"

#include "CameraPose.h"

#include <OgreLight.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace ZelCore {

const char* const kMainLightName = "mainlight";
const char* const kMainLightNodeName = "mainlight_child";

namespace {

const Ogre::ColourValue kMainLightDiffuse(0.3372549f, 0.3372549f, 0.3372549f, 1.0f);

} // namespace

void createMainLight(Ogre::SceneManager* sceneManager, Ogre::SceneNode* cameraNode)
{
    Ogre::Light* light = sceneManager->createLight(kMainLightName);
    light->setCastShadows(false);
    light->setDiffuseColour(kMainLightDiffuse);
    light->setSpecularColour(Ogre::ColourValue(76.0f / 255, 76.0f / 255, 76.0f / 255, 1));
    light->setVisible(true);
    light->setType(Ogre::Light::LT_POINT);
    // Range 100, then constant, linear and quadratic falloff: at distance 2 the light is divided
    // by 1 + 0.9 + 3 = 4.9.
    light->setAttenuation(100, 1.0f, 0.45f, 0.75f);
    cameraNode->createChildSceneNode(kMainLightNodeName, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY)
        ->attachObject(light);
}

void placeMainLightAtCamera(Ogre::Camera* camera)
{
    // hasSceneNode() is asked first because getSceneNode() throws on an unknown name.
    Ogre::SceneManager* scene = camera ? camera->getSceneManager() : nullptr;
    if (!scene || !scene->hasSceneNode(kMainLightNodeName))
        return;
    // Under different parents the local positions do not compare, so the world position is used
    // instead.
    Ogre::SceneNode* node = scene->getSceneNode(kMainLightNodeName);
    // Both hang on the camera node: the camera's own position is the place.
    if (node->getParentSceneNode() == camera->getParentSceneNode())
        node->setPosition(cameraPosition(camera));
    else
        node->_setDerivedPosition(camera->getDerivedPosition());
}

void MainLightFollower::cameraPreRenderScene(Ogre::Camera* camera)
{
    placeMainLightAtCamera(camera);
}

} // namespace ZelCore

/*
 * Builds, aims, draws and tears down the mirror view of one surface. makePlanarTarget ties a
 * plane, a texture and a camera together, but the camera looks unmirrored until mirrorAboutPlane
 * runs. The texture then changes only when render is called. destroyPlanarTarget must come before
 * a second target for the same surface, because the object names would collide.
 */
#include "ZelPlanarTarget.h"

#include "ZelEffectSupport.h"
#include "ZelEffects.h"

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMovablePlane.h>
#include <OgreRenderTexture.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

namespace ZelCore {

void PlanarTarget::render()
{
    if (texture)
        texture->getBuffer()->getRenderTarget()->update(true);
}

PlanarTarget makePlanarTarget(ZelEffects& effect, Ogre::SubEntity* sub)
{
    PlanarTarget target;
    const std::string n = surfaceNumber(sub);
    Ogre::SceneManager* scene = effect.sceneManager;
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO,
                                                                          Ogre::Quaternion::IDENTITY);
    target.plane = new Ogre::MovablePlane("ReflectPlane/" + n);
    // Must run before the node is placed, since this call fills effect.centre. A zero normal falls
    // back to straight up, because it cannot be normalised.
    const Ogre::Vector3 normal = effect.computeSurfaceFrame(sub);
    target.plane->normal = normal.isZeroLength() ? Ogre::Vector3::UNIT_Y : normal.normalisedCopy();
    // The plane is relative to its node, so zero distance puts it through the node's position:
    // with centre (0, 5, 0) and normal (0, 1, 0) it is the world plane y = 5.
    target.plane->d = 0;
    node->setPosition(effect.centre);
    node->attachObject(target.plane);

    target.texture = Ogre::TextureManager::getSingleton().createManual(
        "RttTex/" + n, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 1024, 1024, 0, Ogre::PF_R8G8B8,
        Ogre::TU_RENDERTARGET);
    Ogre::RenderTarget* rt = target.texture->getBuffer()->getRenderTarget();
    rt->setAutoUpdated(false);

    target.camera = scene->createCamera("ReflectCam/" + n);
    if (effect.camera) {
        target.camera->setNearClipDistance(effect.camera->getNearClipDistance());
        target.camera->setFarClipDistance(effect.camera->getFarClipDistance());
        target.camera->setAspectRatio(effect.camera->getAspectRatio());
        target.camera->setFOVy(effect.camera->getFOVy());
    }
    Ogre::Viewport* viewport = rt->addViewport(target.camera, 0, 0, 0, 1, 1);
    viewport->setClearEveryFrame(true);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);
    viewport->setOverlaysEnabled(false);
    return target;
}

void mirrorAboutPlane(const PlanarTarget& target)
{
    // Both calls take the movable plane itself, not a copy of its equation, so the camera follows
    // the node and the plane must outlive the camera.
    target.camera->enableReflection(target.plane);
    target.camera->enableCustomNearClipPlane(target.plane);
}

void destroyPlanarTarget(Ogre::SceneManager* scene, PlanarTarget& target)
{
    // The texture goes first, as its viewport refers to the camera, and the camera goes before the
    // plane it is linked to.
    if (target.texture) {
        const std::string name = target.texture->getName();
        target.texture->unload();
        Ogre::TextureManager::getSingleton().remove(name, target.texture->getGroup());
        target.texture.reset();
    }
    if (target.camera) {
        scene->destroyCamera(target.camera);
        target.camera = nullptr;
    }
    if (target.plane) {
        // Fetched before detaching, which clears the plane's parent.
        Ogre::SceneNode* node = target.plane->getParentSceneNode();
        target.plane->detachFromParent();
        if (node && !node->getName().empty() && node->getParentSceneNode())
            node->getParentSceneNode()->removeAndDestroyChild(node->getName());
        else if (node && node->getParentSceneNode())
            node->getParentSceneNode()->removeAndDestroyChild(node);
        delete target.plane;
        target.plane = nullptr;
    }
}

} // namespace ZelCore

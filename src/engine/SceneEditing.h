// What the engine's scene code asks of the editing controller of the current
// scene, and who makes that controller. The engine knows the controller only
// through these two interfaces: the owner of both (the scene session) makes
// one controller for every scene the engine creates.
#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace Ogre {
class RenderWindow;
class SceneManager;
}

namespace ZelCore {

struct ZelSingleResource;

class SceneEditing
{
public:
    virtual ~SceneEditing() = default;

    // Names of the selected objects, in the order they were selected.
    virtual std::vector<std::string> getAllSelVector() const = 0;
    // Makes the named objects that exist the selection (empty: nothing
    // selected); the first becomes the current object.
    virtual void selectObjects(const std::vector<std::string>& names) = 0;
    // Puts the products of the resources in place: packages first
    // (picturePass false), then pictures; missing files wait for download.
    virtual bool createEntityList(std::vector<ZelSingleResource*> resources, bool continueAfterLocal,
                                  bool picturePass) = 0;
    // Rotation angles (degrees about X, Y, Z) kept per object for the
    // property panel, and the turn of the selection about its centre.
    virtual Ogre::Vector3 getRotateAngle(std::string name) const = 0;
    virtual void setRotateAngle(std::string name, Ogre::Vector3 degrees, bool add) = 0;
    virtual void setDerivedOrientation(Ogre::Quaternion q) = 0;
};

class SceneEditingFactory
{
public:
    virtual ~SceneEditingFactory() = default;
    // The controller of the scene being replaced goes.
    virtual void releaseSceneEditing() = 0;
    // A controller for the scene just set up on the scene manager and window.
    virtual SceneEditing* createSceneEditing(Ogre::SceneManager* scene, Ogre::RenderWindow* window) = 0;
};

} // namespace ZelCore

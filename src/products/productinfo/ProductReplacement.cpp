/*
 * Walks the selected names and swaps each eligible entity for the controller's current product.
 * Every swap reads the old transform, removes the object, then runs the controller's drag, place
 * and drop sequence at that transform.
 */
#include "ProductReplacement.h"

#include "OperateObject.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Zel {

namespace {

const char* const kDownloadBoxMesh = "DownLoadBox.mesh";

} // namespace

int replaceSelectedByCurrentProduct(ZelCore::OperateObject& controller, Ogre::SceneManager& scene)
{
    if (controller.getCurObjType() != DATA_MODEL)
        return 0;
    int replaced = 0;
    for (const std::string& name : controller.getAllSelVector()) {
        if (!scene.hasEntity(name))
            continue;
        Ogre::Entity* entity = scene.getEntity(name);
        if (entity->getMesh() && entity->getMesh()->getName() == kDownloadBoxMesh)
            continue;
        Ogre::SceneNode* node = entity->getParentSceneNode();
        if (!node)
            continue;
        // These are world values, with the parent nodes included, copied before the removal
        // because the node may not outlive it.
        const Ogre::Vector3 position = node->_getDerivedPosition();
        const Ogre::Quaternion orientation = node->_getDerivedOrientation();
        const Ogre::Vector3 scale = node->_getDerivedScale();
        // One removal record ("op_group") that brings the object back whole.
        controller.removeSelectObj({name});
        if (scene.hasEntity(name))
            continue; // a part of the house itself stays
        controller.dragEnterObject();
        // Scale comes before orientation in this call. The placement has to stand between entering
        // the drag and the drop that ends it.
        controller.setSingleObject(position, scale, orientation);
        controller.dropObject();
        ++replaced;
    }
    return replaced;
}

} // namespace Zel

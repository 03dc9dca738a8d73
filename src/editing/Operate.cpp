/*
 * Names the records that cover several objects, and takes a colour-panel record's two material
 * copies out of Ogre when that record is deleted.
 */
#include "Operate.h"

#include <OgreMaterialManager.h>

const char* const OPERATE_GROUP_NAME = "op_group";

OperateMove::OperateMove() : Operate(OPERATE_MOVE)
{
    name = OPERATE_GROUP_NAME;
}

OperateRotate::OperateRotate() : Operate(OPERATE_ROTATE)
{
    name = OPERATE_GROUP_NAME;
}

namespace {

void removeMaterial(const std::string& name)
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    // The singleton pointer is null while no material manager exists, so a record deleted then has
    // nothing to remove.
    if (!materials || name.empty())
        return;
    if (materials->resourceExists(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME))
        materials->remove(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

} // namespace

OperateColourPanel::~OperateColourPanel()
{
    removeMaterial(materialAfter);
    removeMaterial(materialBefore);
}

/*
 * Lets a placeholder object be made with picture-free materials and given its picture later.
 * objectsWithPackageHere picks the object names from the resource records,
 * createPlaceholderWithoutPicture makes such an object, and showPlaceholderPicture turns it back
 * if it still shows the placeholder mesh. The picture-free materials are clones kept in OGRE's
 * material manager, and the ending of their names is how they are recognised later. The mesh is
 * shared between entities, so its own materials are swapped only while one entity is created.
 */
#include "PlaceholderLook.h"

#include "ZelFileAccess.h"
#include "ZelSceneRecords.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>

namespace ZelCore {

namespace {

const char* const kWithoutPicture = "/WithoutPicture";

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction is unsigned: a text shorter than the
    // ending would otherwise give a huge start position.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The material's copy without texture units, made once.
Ogre::MaterialPtr withoutPicture(const Ogre::MaterialPtr& material)
{
    if (!material)
        return material;
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const std::string name = material->getName() + kWithoutPicture;
    Ogre::MaterialPtr copy = materials.getByName(name, material->getGroup());
    if (copy)
        return copy;
    // The clone is a material of its own, so removing its texture units leaves the original's
    // picture intact for showPlaceholderPicture.
    copy = material->clone(name);
    for (Ogre::Technique* technique : copy->getTechniques())
        for (Ogre::Pass* pass : technique->getPasses())
            pass->removeAllTextureUnitStates();
    return copy;
}

bool isModelPackage(const ZelSingleResource& resource)
{
    const std::string name = resource.name;
    const std::string path = resource.path;
    const std::size_t dot = name.rfind('.');
    // A name without a dot counts as its own extension, so "zip" and "sofa.zip" both give "zip".
    // The comparison below is case-sensitive: outside a "User" path, "sofa.ZIP" passes only
    // through noPath.
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    if (path.find("User") != std::string::npos)
        return name.find("zip") != std::string::npos;
    return resource.noPath || extension == "zip";
}

} // namespace

std::vector<std::string> objectsWithPackageHere(const std::vector<ZelSingleResource*>& resources)
{
    std::vector<std::string> names;
    for (const ZelSingleResource* resource : resources) {
        if (!resource || !resource->present || resource->loaded || !isModelPackage(*resource))
            continue;
        // An object is put in place only where its mesh is named too.
        for (std::size_t i = 0; i < resource->entityNames.size() && i < resource->meshNames.size(); ++i)
            names.push_back(resource->entityNames[i]);
    }
    return names;
}

Ogre::Entity* createPlaceholderWithoutPicture(Ogre::SceneManager* scene, const std::string& name)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(kDownloadPlaceholderMesh, Ogre::RGN_AUTODETECT);
    // The mesh lends its sub-meshes the materials without picture while the
    // entity is made, and takes its own back at once.
    std::vector<Ogre::MaterialPtr> own;
    for (Ogre::SubMesh* sub : mesh->getSubMeshes()) {
        own.push_back(sub->getMaterial());
        sub->setMaterial(withoutPicture(sub->getMaterial()));
    }
    const auto giveBack = [&] {
        for (std::size_t i = 0; i < own.size(); ++i)
            mesh->getSubMesh(static_cast<unsigned short>(i))->setMaterial(own[i]);
    };
    // The mesh must get its materials back on failure too, or entities made from it later would
    // start without the picture.
    try {
        Ogre::Entity* entity = scene->createEntity(name, mesh);
        giveBack();
        return entity;
    } catch (...) {
        giveBack();
        throw;
    }
}

bool showsPlaceholder(const Ogre::Entity* entity)
{
    return entity && entity->getMesh() && entity->getMesh()->getName() == kDownloadPlaceholderMesh;
}

bool showPlaceholderPicture(Ogre::Entity* entity)
{
    if (!showsPlaceholder(entity))
        return false;
    bool shown = false;
    for (std::size_t i = 0; i < entity->getNumSubEntities(); ++i) {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        const Ogre::MaterialPtr& own = sub->getSubMesh()->getMaterial();
        // Only a sub-entity still on a picture-free clone is changed; a material set since by
        // something else lacks the ending and stays.
        if (own && sub->getMaterial() && sub->getMaterial() != own
            && endsWith(sub->getMaterial()->getName(), kWithoutPicture)) {
            sub->setMaterial(own);
            shown = true;
        }
    }
    return shown;
}

} // namespace ZelCore

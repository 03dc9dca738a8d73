/*
 * Works out what a scene is made of and writes it as request text. collectQuantities goes through
 * the scene's resources: packages are counted by their objects still in the scene, and other names
 * are treated as textures whose area is summed over the sub-entities showing them. The scene's own
 * house package is left out. requestList then joins both maps into one string.
 */
#include "SceneQuantities.h"

#include "ZelSceneRecords.h"
#include "ZelSceneText.h"

#include <IZelEffectManager.h>

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>

namespace Zel {

namespace {

// The texture of the first unit of the first pass, or "" when that pass
// has no unit.
bool firstTexture(Ogre::Technique* technique, std::string& texture)
{
    // On false the caller's string stays untouched, so the result must be checked before the text
    // is used.
    if (!technique || technique->getNumPasses() == 0)
        return false;
    Ogre::Pass* pass = technique->getPass(0);
    if (pass->getNumTextureUnitStates() == 0)
        return false;
    texture = pass->getTextureUnitState(0)->getTextureName();
    return true;
}

// Whether the sub-entity shows `picture` with its first texture unit.
bool shows(Ogre::SubEntity* sub, const std::string& picture)
{
    const Ogre::MaterialPtr& material = sub->getMaterial();
    if (!material || material->getNumTechniques() == 0)
        return false;
    std::string texture;
    if (!firstTexture(material->getTechnique(0), texture))
        return false;
    // The technique in use decides the comparison, with technique 0 standing in when there is
    // none. Technique 0 must have a texture unit in either case, because of the check above.
    Ogre::Technique* inUse = sub->getTechnique();
    return firstTexture(inUse ? inUse : material->getTechnique(0), texture) && texture == picture;
}

} // namespace

SceneQuantities collectQuantities(const ZelCore::ZelSceneInfo& scene, Ogre::SceneManager& sceneManager,
                                  IZelEffectManager& effects)
{
    SceneQuantities q;
    const std::string house = ZelCore::housePackageOfScene(scene.filePath);
    const std::vector<ZelCore::ZelSingleResource*> resources = scene.resources.view();
    for (const ZelCore::ZelSingleResource* resource : resources) {
        if (!resource)
            continue;
        const std::string name = resource->name;
        if (name == house)
            continue;
        const QString key = QString::fromStdString(name);
        // "zip" anywhere in the name, in lower case, marks a package; such a name never reaches
        // the texture search below.
        if (name.find("zip") != std::string::npos) {
            // The record keeps the names of objects since deleted or undone.
            const auto objects = std::count_if(resource->entityNames.begin(), resource->entityNames.end(),
                                               [&](const std::string& n) { return sceneManager.hasEntity(n); });
            // A package with no object left gets no entry. If the same name comes again, emplace
            // keeps the first count.
            if (objects > 0)
                q.packageCounts.emplace(key, static_cast<int>(objects));
            continue;
        }
        for (const ZelCore::ZelEntityNode* node : scene.entities) {
            // Records can outlast their objects, so the entity is looked up only after hasEntity
            // confirms it.
            if (!node || !node->entity || !sceneManager.hasEntity(node->entity->name))
                continue;
            Ogre::Entity* entity = sceneManager.getEntity(node->entity->name);
            for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
                Ogre::SubEntity* sub = entity->getSubEntity(i);
                if (!shows(sub, name))
                    continue;
                double area = effects.getSubEntityArea(sub);
                // Rounding is done per sub-entity: 0.3 counts as 1, 2.7 is cut to 2, and two parts
                // of 2.7 give 4, not 5.
                if (area > 0 && area < 1)
                    area = 1;
                // Creates the entry at 0, so a texture that is shown is listed even when its area
                // comes to 0.
                int& total = q.textureAreas[key];
                total = std::max(total, 0) + std::max(static_cast<int>(area), 0);
            }
        }
    }
    return q;
}

QString requestList(const SceneQuantities& quantities)
{
    QString list;
    // Packages come first, each map in key order: a.zip with 2 and b.jpg with 5 give
    // "a.zip|2,b.jpg|5" once the last comma is cut. Empty maps give an empty string.
    for (const auto* map : {&quantities.packageCounts, &quantities.textureAreas})
        for (const auto& entry : *map)
            list += entry.first + QLatin1Char('|') + QString::number(entry.second) + QLatin1Char(',');
    if (list.endsWith(QLatin1Char(',')))
        list.chop(1);
    return list;
}

} // namespace Zel

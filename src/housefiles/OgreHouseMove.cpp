/*
 * Carries out the steps of a house move on the live scene by handing them to the shared house
 * entity, package and skin functions. Each operation first asks m_sceneNow for the scene, and none
 * is kept between calls, so a replaced scene manager is not used by mistake. The effects collected
 * by the removal are the input for restoring effects and registering skins afterwards.
 */
#include "OgreHouseMove.h"

#include "SkinRegistration.h"

#include <OgreSceneManager.h>

#include <utility>

namespace Zel {

OgreHouseMove::OgreHouseMove(std::function<MergeScene()> sceneNow) : m_sceneNow(std::move(sceneNow)) {}

void OgreHouseMove::removeHouseEntities(const std::vector<std::string>& names,
                                        std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept)
{
    MergeScene scene = m_sceneNow();
    // The qualification is needed: inside the class the plain name finds this method, not the free
    // function.
    Zel::removeHouseEntities(scene, names, kept);
}

bool OgreHouseMove::movePackage(const std::string& group, const std::string& oldPackage,
                                const std::string& newPackage, std::string* error)
{
    // Called for its side effect of making the render context current; the returned scene is not
    // needed.
    m_sceneNow();
    // Archives another resource group still reads stay loaded.
    releaseHousePackage(group, oldPackage);
    if (attachHousePackage(group, newPackage, error))
        return true;
    // The house keeps its old package rather than none.
    attachHousePackage(group, oldPackage, nullptr);
    // Still a failure after the old package is attached again; error keeps the reason of the first
    // attach, since the second gets none.
    return false;
}

bool OgreHouseMove::createHouseEntity(const std::string& group, const std::string& resource,
                                      const std::string& name, const std::string& mesh)
{
    MergeScene scene = m_sceneNow();
    // Position, orientation and scale keep their defaults: the origin, no turn and unit scale.
    MergeElement element;
    element.name = name;
    element.meshFile = mesh;
    return Zel::createHouseEntity(scene, element, group, resource) != nullptr;
}

void OgreHouseMove::restoreEffects(const std::string& name, const std::vector<ZelCore::ZelEntityEffect>& kept)
{
    MergeScene scene = m_sceneNow();
    // OGRE's getEntity throws for an unknown name, hence the check first.
    if (scene.sceneManager && scene.sceneManager->hasEntity(name))
        carryEffectsTo(scene, scene.sceneManager->getEntity(name), kept);
}

void OgreHouseMove::registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept)
{
    MergeScene scene = m_sceneNow();
    if (scene.skins)
        registerSkins(*scene.skins, kept,
                      [&](const std::string& entity) { return entityMaterials(scene.sceneManager, entity); });
}

} // namespace Zel

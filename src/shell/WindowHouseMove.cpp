/*
 * Runs the merge's entity and package operations on the main window's scene. Each operation claims
 * the render context first, and those that work on entities do so through houseScene, which builds
 * a new MergeScene for every call. The effects map handed to removeHouseEntities has the form that
 * registerEntitySkins takes whole and restoreEffects takes one entity at a time.
 */
#include "WindowHouseMove.h"

#include "HouseEntities.h"
#include "OgreEditorSystem.h"
#include "OgreMainWindow.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "SkinRegistration.h"
#include "ZelFileAccess.h"

#include <OgreSceneManager.h>

namespace Zel {

namespace {

void claimRenderContext(OgreMainWindow& window)
{
    if (EventHandlingOgreWidget* view = window.view())
        view->claimRenderContext();
}

MergeScene houseScene(OgreMainWindow& window)
{
    // Claimed before anything else, so the caller may use OGRE as soon as it has the scene.
    claimRenderContext(window);
    MergeScene scene;
    ZelCore::OgreEditorSystem* e = window.engine();
    // Without an engine the scene goes back with its members unset, which is why restoreEffects
    // and registerEntitySkins test the pointers they use.
    if (!e)
        return scene;
    scene.sceneManager = e->getOgreSceneManager();
    scene.records = e->getSceneLoader();
    scene.skins = e->getHouseSkin();
    scene.effects = e->getEffectsManager();
    scene.addLocalResource = [e](const std::string& name) { e->addLocalResource(name); };
    SceneSession* session = window.session();
    // The controller is looked up when the selection is dropped, not now, and a missing session or
    // controller makes it do nothing.
    scene.dropSelection = [session] {
        if (ZelCore::OperateObject* controller = session ? session->controller() : nullptr)
            controller->selection().clear();
    };
    return scene;
}

} // namespace

void WindowHouseMove::removeHouseEntities(const std::vector<std::string>& names,
                                          std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept)
{
    MergeScene scene = houseScene(m_window);
    Zel::removeHouseEntities(scene, names, kept);
}

// The old package is released before the new one is attached to the same group. False means the
// new one failed, whether or not the old one could be attached again.
bool WindowHouseMove::movePackage(const std::string& group, const std::string& oldPackage,
                                  const std::string& newPackage, std::string* error)
{
    claimRenderContext(m_window);
    // Archives another resource group still reads stay loaded.
    releaseHousePackage(group, oldPackage);
    // Only this attempt writes to error; the fallback passes null, so the caller still reads why
    // the new package failed.
    if (attachHousePackage(group, newPackage, error))
        return true;
    // The house keeps its old package rather than none.
    attachHousePackage(group, oldPackage, nullptr);
    return false;
}

bool WindowHouseMove::createHouseEntity(const std::string& group, const std::string& resource,
                                        const std::string& name, const std::string& mesh)
{
    MergeScene scene = houseScene(m_window);
    MergeElement element;
    element.name = name;
    element.meshFile = mesh;
    return Zel::createHouseEntity(scene, element, group, resource) != nullptr;
}

void WindowHouseMove::restoreEffects(const std::string& name, const std::vector<ZelCore::ZelEntityEffect>& kept)
{
    MergeScene scene = houseScene(m_window);
    // The name is tested first because OGRE's getEntity throws for a name it does not know.
    if (scene.sceneManager && scene.sceneManager->hasEntity(name))
        carryEffectsTo(scene, scene.sceneManager->getEntity(name), kept);
}

void WindowHouseMove::registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept)
{
    MergeScene scene = houseScene(m_window);
    if (scene.skins)
        registerSkins(*scene.skins, kept,
                      [&](const std::string& entity) { return entityMaterials(scene.sceneManager, entity); });
}

} // namespace Zel

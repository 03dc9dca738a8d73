#include "WindowSaveHouse.h"

#include "DiagramScene.h"
#include "HouseEntities.h"
#include "HouseUnitView.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "OgreMainWindow.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "SceneFileCommands.h"
#include "SceneFileNames.h"
#include "SceneSession.h"
#include "SkinRegistration.h"
#include "ZelFileAccess.h"
#include "ZelLogView.h"

#include <OgreSceneManager.h>

#include <QCoreApplication>

namespace Zel {

namespace {

// The dialog calls in after its web page has drawn with a context of its
// own: OGRE's is made current again before anything reads or fills a GL
// buffer (a mesh export would otherwise fail with "Out of memory").
void claimRenderContext(OgreMainWindow& window)
{
    if (EventHandlingOgreWidget* view = window.view())
        view->claimRenderContext();
}

MergeScene houseScene(OgreMainWindow& window)
{
    claimRenderContext(window);
    MergeScene scene;
    ZelCore::OgreEditorSystem* e = window.engine();
    if (!e)
        return scene;
    scene.sceneManager = e->getOgreSceneManager();
    scene.records = e->getSceneLoader();
    scene.skins = e->getHouseSkin();
    scene.effects = e->getEffectsManager();
    scene.addLocalResource = [e](const std::string& name) { e->addLocalResource(name); };
    SceneSession* session = window.session();
    scene.dropSelection = [session] {
        if (ZelCore::OperateObject* controller = session ? session->controller() : nullptr)
            controller->selection().clear();
    };
    return scene;
}

} // namespace

QString WindowSaveHouse::serverUrl() const { return m_window.serverUrl(); }
QString WindowSaveHouse::userName() const { return m_window.userName(); }
QString WindowSaveHouse::programFolder() const { return QCoreApplication::applicationDirPath(); }

QString WindowSaveHouse::listedHouseFileName() const
{
    auto* library = qobject_cast<HouseUnitView*>(m_window.panel(ShellPanel::HouseList));
    return library ? library->houseFileName() : QString();
}

ZelCore::OgreEditorSystem* WindowSaveHouse::engine() const
{
    claimRenderContext(m_window);
    return m_window.engine();
}

void WindowSaveHouse::setSceneOpen(bool on)
{
    if (SceneFileCommands* files = m_window.sceneFiles())
        files->setSceneOpen(on);
}

void WindowSaveHouse::setSceneTitle(const QString& name) { m_window.setSceneTitle(name); }

bool WindowSaveHouse::saveSkin(bool ask, const QString& scenePath, const QString& note)
{
    SceneFileCommands* files = m_window.sceneFiles();
    return files && files->saveSkin(ask, scenePath, note);
}

bool WindowSaveHouse::exportGeneratedHouse(const QString& houseName, const QString& zipPath)
{
    claimRenderContext(m_window);
    DiagramScene* plan = m_window.planScene();
    return plan && plan->exportHouseModel(houseName, zipPath);
}

void WindowSaveHouse::removeHouseEntities(const std::vector<std::string>& names,
                                          std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept)
{
    MergeScene scene = houseScene(m_window);
    Zel::removeHouseEntities(scene, names, kept);
}

bool WindowSaveHouse::movePackage(const std::string& group, const std::string& oldPackage,
                                  const std::string& newPackage, std::string* error)
{
    claimRenderContext(m_window);
    // Archives another resource group still reads stay loaded.
    releaseHousePackage(group, oldPackage);
    if (attachHousePackage(group, newPackage, error))
        return true;
    // The house keeps its old package rather than none.
    attachHousePackage(group, oldPackage, nullptr);
    return false;
}

bool WindowSaveHouse::createHouseEntity(const std::string& group, const std::string& resource,
                                        const std::string& name, const std::string& mesh)
{
    MergeScene scene = houseScene(m_window);
    MergeElement element;
    element.name = name;
    element.meshFile = mesh;
    return Zel::createHouseEntity(scene, element, group, resource) != nullptr;
}

void WindowSaveHouse::restoreEffects(const std::string& name, const std::vector<ZelCore::ZelEntityEffect>& kept)
{
    MergeScene scene = houseScene(m_window);
    if (scene.sceneManager && scene.sceneManager->hasEntity(name))
        carryEffectsTo(scene, scene.sceneManager->getEntity(name), kept);
}

void WindowSaveHouse::registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>& kept)
{
    MergeScene scene = houseScene(m_window);
    if (scene.skins)
        registerSkins(*scene.skins, kept,
                      [&](const std::string& entity) { return entityMaterials(scene.sceneManager, entity); });
}

bool WindowSaveHouse::acceptsHouseName(const QString& name) const { return isPortableFileName(name); }

void WindowSaveHouse::reportError(const QString& text) { showErrorMessage(text); }

void WindowSaveHouse::logLine(const QString& line) { Zel::logLine(line, LogWarning); }

} // namespace Zel

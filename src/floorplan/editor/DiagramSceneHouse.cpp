// From the plan to the 3D house: what the generation reads of the plan,
// building the house into the engine's scene, and writing it as a package.
#include "DiagramScene.h"

#include "HouseGeneration.h"
#include "HouseIdentity.h"
#include "HouseOgreAdapter.h"
#include "ViewDirection.h"

#include "CameraPose.h"
#include "OgreEditorSystem.h"
#include "ZelFileAccess.h"
#include "ZelSceneLog.h"
#include "ZelSceneRecords.h"
#include "ZelZipArchive.h"

#include <IZelEffectManager.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <QDebug>
#include <QTemporaryDir>

#include <filesystem>

#include "RoundToInt.h"

namespace Zel {
namespace {

std::vector<PlanPointF> sceneOutline(const DiagramItems* item, const QPolygonF& polygon)
{
    std::vector<PlanPointF> out;
    for (const QPointF& p : item->mapToScene(polygon))
        out.push_back(PlanPointF{p.x(), p.y()});
    return out;
}

// First effect of every new surface: highlight mode 1, a solid texture of
// its diffuse colour and the matching effect record.
void applyInitialEffects(ZelCore::OgreEditorSystem* e, Ogre::Entity* entity)
{
    IZelEffectManager* effects = e ? e->getEffectsManager() : nullptr;
    if (!effects)
        return;
    for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        Ogre::Pass* pass = sub->getMaterial()->getTechnique(0)->getPass(0);
        const int flags = effects->getEffectFlags(sub);
        if (!(flags & EFFECT_NO_EFFECT) || !(flags & EFFECT_NO_HIGHLIGHT))
            continue;
        EffectRequest request;
        request.kind = EFFECT_HIGHLIGHT_1;
        request.subEntity = sub;
        effects->applyEffect(&request);
        const Ogre::ColourValue d = pass->getDiffuse();
        effects->createColourTexture(sub, roundToInt(d.r * 65535) >> 8, roundToInt(d.g * 65535) >> 8,
                                     roundToInt(d.b * 65535) >> 8, 1);
        if (ZelCore::ZelFileAccess* loader = e->getSceneLoader())
            loader->records().setEffect(entity->getName(), std::string(), static_cast<int>(i), -1, -1, 0,
                                        pass->getShininess(), 1.0f, 10, 1, pass->getSelfIllumination(),
                                        pass->getDiffuse(), pass->getAmbient(), pass->getSpecular());
    }
}

} // namespace

void DiagramScene::clearEngineSelection()
{
    if (m_engine)
        if (ZelCore::SceneEditing* editing = m_engine->getSceneEditing())
            editing->selectObjects({});
}

void DiagramScene::removeGeneratedObjects(const std::string& name)
{
    ZelCore::OgreEditorSystem* e = m_engine;
    if (!e || !e->getOgreSceneManager())
        return;
    IZelEffectManager* effects = e->getEffectsManager();
    ZelHouse::removeGeneratedObjects(e->getOgreSceneManager(), name, [effects](Ogre::SubEntity* sub) {
        if (effects)
            effects->removeHighlight(sub);
    });
}

ZelHouse::HousePlan DiagramScene::housePlan() const
{
    ZelHouse::HousePlan plan;
    plan.scale = m_scale;
    plan.textureScale = m_textureScale;
    for (const auto& record : m_records) {
        const DiagramItems* item = record->item;
        if (!item)
            continue;
        ZelHouse::PlanRoom room;
        room.name = item->getName().toStdString();
        room.kind = item->diagramType();
        room.outline = sceneOutline(item, item->getPolygon());
        room.wallHeight = item->wallHeight;
        room.closed = record->closed;
        for (const DiagramItems* child : record->children) {
            const int t = child->diagramType();
            if (t == DiagramWall) {
                std::vector<PlanPointF> wall;
                for (const QPointF& p : child->points()) {
                    const QPointF s = child->mapToScene(p);
                    wall.push_back(PlanPointF{s.x(), s.y()});
                }
                room.wallLines.push_back(wall);
            } else if (t == DiagramWindow || t == DiagramDoor) {
                const QPolygonF outline = child->getPolygon();
                if (outline.size() < 4)
                    continue;
                ZelHouse::PlanOpening o;
                o.kind = t;
                o.name = child->getName().toStdString();
                for (int k = 0; k < 4; ++k) {
                    const QPointF s = child->mapToScene(outline[k]);
                    o.corners[static_cast<size_t>(k)] = PlanPointF{s.x(), s.y()};
                }
                o.doorHeight = child->doorHeight;
                o.sillHeight = child->windowSill;
                o.windowHeight = child->windowHeight;
                room.openings.push_back(o);
            }
        }
        plan.rooms.push_back(room);
    }
    return plan;
}

void DiagramScene::generationHouse()
{
    m_skippedRooms.clear();
    m_builtRooms = 0;
    if (m_records.empty()) {
        ZelCore::SceneLog::normal("NORMAL: no room drawn on the plan; no house to build");
        return;
    }
    clearEngineSelection();
    for (const auto& record : m_records) {
        DiagramItems* item = record->item;
        if (!item || item->diagramType() == DiagramWindow || item->diagramType() == DiagramDoor)
            continue;
        item->resetPolygons();
        for (DiagramItems* child : record->children) {
            child->revealBuilt = false;
            if (child->diagramType() == DiagramWall)
                item->cutPolygons(child->points());
        }
    }
    const ZelHouse::HousePlan plan = housePlan();
    const ZelHouse::GeneratedHouse house = ZelHouse::generateHouse(plan);
    m_skippedRooms = house.skippedRooms;
    m_builtRooms = house.rooms.size();
    // Why each skipped piece was skipped goes to the program's log; the
    // house-design command tells the user which rooms were not built.
    for (const std::string& line : house.log)
        ZelCore::SceneLog::normal(line);
    for (const ZelHouse::RoomMesh& mesh : house.rooms) {
        RoomRecord* record = m_records[mesh.planRoom].get();
        record->innerOutline = mesh.innerOutline;
        record->outerOutline = mesh.outerOutline;
        m_currentPolygon.clear();
        for (const Ogre::Vector2& v : mesh.innerOutline)
            m_currentPolygon.push_back(QPointF(v.x, v.y));
    }
    for (const auto& record : m_records)
        for (DiagramItems* child : record->children)
            if (child->diagramType() == DiagramWindow || child->diagramType() == DiagramDoor)
                child->revealBuilt = true;

    ZelCore::OgreEditorSystem* e = m_engine;
    Ogre::SceneManager* sm = e ? e->getOgreSceneManager() : nullptr;
    if (!sm) {
        // The window gives the plan its engine and opens a fresh scene before
        // every generation: without them this is a fault of the program.
        ZelCore::SceneLog::critical(e ? "ERROR:program error: the engine has no scene manager to build the "
                                        "generated house into"
                                      : "ERROR:program error: the plan scene was given no engine "
                                        "(OgreEditorSystem) to build the generated house into");
        return;
    }
    std::vector<std::string> log;
    const ZelHouse::BuiltHouse built = ZelHouse::buildHouse(sm, house, &log);
    for (const std::string& line : log)
        ZelCore::SceneLog::normal(line);
    for (Ogre::Entity* entity : built.entities)
        applyInitialEffects(e, entity);
    qDebug() << "createEffects";
    // The middle of the house, moved over a floor when it falls on a wall or
    // outside the rooms (an L-shaped plan's middle can be its inner corner).
    const Ogre::Vector3 centre =
        built.bounds.isNull() ? Ogre::Vector3::ZERO : ZelHouse::eyeOverFloor(house, built.bounds.getCenter());
    // The camera moves itself; its node stays where the scene put it (the
    // views, walking and collision take the camera's own position as its
    // place in the world).
    Ogre::Camera* camera = e->getOgreCamera();
    Ogre::SceneNode* cameraNode = camera ? camera->getParentSceneNode() : nullptr;
    if (camera) {
        ZelCore::setCameraPosition(camera, cameraNode ? cameraNode->convertWorldToLocalPosition(centre) : centre);
        // Level, where the most room is ahead: from the middle of a room, or
        // beside a wall line, a wall straight ahead would fill the view.
        if (!built.bounds.isNull()) {
            const Ogre::Vector3 ahead = ZelHouse::openestViewDirection(house, centre).direction;
            ZelCore::setCameraDirection(camera,
                                        cameraNode ? cameraNode->_getDerivedOrientation().Inverse() * ahead : ahead);
        }
    }
    qDebug() << "generationHouse end";
}

bool DiagramScene::exportHouseModel(const QString& houseName, const QString& archivePath)
{
    ZelCore::OgreEditorSystem* e = m_engine;
    if (!e || !e->getOgreSceneManager() || !e->getZipArchive()) {
        qWarning("program error: the plan has no 3D scene for the house package");
        return false;
    }
    Ogre::SceneManager* sm = e->getOgreSceneManager();
    std::vector<std::string> names;
    for (const auto& record : m_records) {
        const DiagramItems* item = record->item;
        if (!item || item->diagramType() == DiagramWindow || item->diagramType() == DiagramDoor)
            continue;
        for (size_t k = 0; k < item->polygons().size(); ++k)
            names.push_back(item->getName().toStdString() + "_" + std::to_string(k));
    }
    QTemporaryDir scratch;
    const std::string target = archivePath.toStdString();
    const std::string partial = target + ".part";
    ZelCore::ZelZipArchive* zip = e->getZipArchive();
    const std::vector<std::string> members = ZelHouse::exportHouseMembers(
        sm, names, scratch.path().toStdString(),
        [zip, &partial](const std::string& member, const std::string& content, bool append) {
            return zip->addBufferToZip(member, partial, content, append);
        });
    bool written = false;
    if (!members.empty()) {
        std::error_code error;
        std::filesystem::rename(partial, target, error);
        written = !error;
        if (error)
            qWarning("house package not written: %s", error.message().c_str());
    }
    const std::string package = Zel::packageOfHouse(houseName).toStdString();
    ZelCore::ZelFileAccess* loader = e->getSceneLoader();
    for (const std::string& g : names) {
        if (!sm->hasEntity(g) || !loader)
            continue;
        SDownLoadedQueue record;
        record.entityNames = {g};
        record.meshNames = {g + ".mesh"};
        record.fileName = package;
        // A package of meshes: every room after the first joins the package's
        // list instead of being left out of the saved file.
        record.kind = DATA_MODEL;
        if (loader->records().updateResource(&record))
            loader->records().addEntity(sm->getEntity(g));
    }
    e->addLocalResource(Zel::sceneFileOfHouse(houseName).toStdString());
    e->addLocalResource(package);
    return written;
}

} // namespace Zel

// The plan editor with the real engine, the real effects library and a 3D
// view under Xvfb: a room drawn with the mouse, a door and a window placed,
// the house generated into the scene, written as a package, deleted.
#include "PlanSceneDriver.h"

#include "CameraPose.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "ViewDirection.h"
#include "ViewTestSupport.h"
#include "HouseGeneration.h"
#include "ZelFileAccess.h"
#include "ZelSceneRecords.h"
#include "ZelZipArchive.h"
#include "PatientWait.h"

#include <IZelEffectManager.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace plantest;
using Zel::DiagramItems;
using Zel::DiagramScene;

namespace {

class PlanEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zeltest::guiApp();
        QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
        session = std::make_unique<Zel::SceneSession>(&porter);
        engine = &session->engine();
        ASSERT_NE(engine->getEffectsManager(), nullptr) << engine->getLibraryError();
        widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
        widget->resize(320, 240);
        widget->show();
        ASSERT_TRUE(zeltest::waitExposed(widget.get()));
        ASSERT_TRUE(widget->initOgre()) << widget->startError().toStdString();
        scene = std::make_unique<DiagramScene>(engine, nullptr);
        scene->confirm = [](const QString&) { return true; };
    }
    void TearDown() override
    {
        scene.reset();
        session.reset();
        engine = nullptr;
        widget.reset();
    }

    // A 3 m x 2 m room with a door in its top wall and a window in its
    // right wall.
    DiagramItems* drawFlat()
    {
        DiagramItems* room = drawRoom(*scene, {{100, 100}, {400, 100}, {400, 300}, {100, 300}});
        insertOpening(*scene, Zel::DiagramDoor, {150, 95}, {160, 101});
        insertOpening(*scene, Zel::DiagramWindow, {395, 150}, {401, 160});
        return room;
    }

    zeltest::TestPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
    std::unique_ptr<DiagramScene> scene;
};

} // namespace

TEST_F(PlanEngine, GeneratedHouseGetsItsEffectsRecordsAndCamera)
{
    drawFlat();
    // The free view left the camera somewhere on its node, away from the
    // house.
    Ogre::Camera* camera = engine->getOgreCamera();
    ZelCore::setCameraPosition(camera, Ogre::Vector3(-7, 4, 25));
    ZelCore::setCameraDirection(camera, Ogre::Vector3(0.3f, -0.8f, 0.5f));
    scene->generationHouse();
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    const std::string g = "houseManualMesh_Polygon_2_0";
    ASSERT_TRUE(sm->hasEntity(g));
    Ogre::Entity* entity = sm->getEntity(g);
    // 4 walls, 16 + 16 casing sections, floor, ceiling, 4 caps, 8 strips.
    ASSERT_EQ(entity->getNumSubEntities(), 4u + 32u + 2u + 12u);
    EXPECT_FALSE(sm->hasEntity("houseManualMesh_Door_3_0"));

    IZelEffectManager* effects = engine->getEffectsManager();
    ZelCore::ZelSceneInfo& info = engine->getSceneLoader()->records();
    // Every surface is highlighted; the first sub-entity of each material
    // gets the effect record (later ones find the highlight already there).
    std::set<std::string> seen;
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        EXPECT_TRUE(effects->getEffectFlags(sub) & EFFECT_HIGHLIGHT_1) << i;
        OSM_Effect_Info record;
        const bool first = seen.insert(sub->getMaterialName()).second;
        ASSERT_EQ(info.getEffectInfo(g, static_cast<int>(i), &record), first) << i << " " << sub->getMaterialName();
        if (!first)
            continue;
        EXPECT_FLOAT_EQ(record.brightness, 1.0f);
        EXPECT_EQ(record.anisotropy, 10);
        EXPECT_EQ(record.coltex, 1);
    }
    // 4 walls, door, threshold, window, Top, Bottom, OutWallSkin.
    EXPECT_EQ(seen.size(), 10u);
    // The camera stands at the centre of the house: the room runs from
    // x 0.94 to 4.06 m (outer lines) and z 0.93 (door ring) to 3.06 m.
    const Ogre::Vector3 centre = entity->getWorldBoundingBox(true).getCenter();
    EXPECT_TRUE(camera->getDerivedPosition().positionEquals(centre, 1e-3f))
        << camera->getDerivedPosition() << " vs " << centre;
    // It looks level where the most room is ahead, so the room shows
    // instead of one wall filling the view: in this 3 m x 2 m room toward a
    // corner, more than the 1.5 m to the side walls.
    const ZelHouse::ViewDirection ahead =
        ZelHouse::openestViewDirection(ZelHouse::generateHouse(scene->housePlan()), centre);
    EXPECT_TRUE(camera->getDerivedDirection().positionEquals(ahead.direction, 1e-3f))
        << camera->getDerivedDirection() << " vs " << ahead.direction;
    EXPECT_NEAR(camera->getDerivedDirection().y, 0.0f, 1e-4f);
    EXPECT_GT(ahead.freeDistance, 1.5f);
    // The camera moved itself: its node stays at the origin, where walking
    // and collision expect it.
    EXPECT_EQ(engine->getCameraNode()->getPosition(), Ogre::Vector3::ZERO);
    EXPECT_TRUE(ZelCore::cameraPosition(camera).positionEquals(centre, 1e-3f));
    EXPECT_NEAR(centre.x, (0.94f + 4.07f) / 2, 0.05f);

    // Generating again replaces everything instead of adding to it (the
    // entity itself is made anew: only its count is kept).
    const std::size_t parts = entity->getNumSubEntities();
    scene->generationHouse();
    EXPECT_EQ(sm->getEntity(g)->getNumSubEntities(), parts);
    EXPECT_FALSE(sm->hasEntity("houseManualMesh_Polygon_2_1"));

    // Deleting the plan removes the generated objects with it.
    scene->deleteAllItems();
    EXPECT_FALSE(sm->hasEntity(g));
    EXPECT_TRUE(scene->records().empty());
}

TEST_F(PlanEngine, ExportWritesOnePackageAndRegistersIt)
{
    drawFlat();
    scene->generationHouse();
    QTemporaryDir dir;
    const QString zip = dir.filePath("MyHouse.zip");
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(scene->exportHouseModel("MyHouse", zip)) << round;
        std::vector<std::string> members;
        ASSERT_TRUE(ZelCore::ZelZipArchive::listMembers(zip.toStdString(), members)) << round;
        // The mesh, then 4 walls, Top, Bottom, OutWallSkin, window, door and
        // threshold materials: the second export replaces the first.
        EXPECT_EQ(members.size(), 1u + 10u) << round;
        EXPECT_EQ(members.front(), "houseManualMesh_Polygon_2_0.mesh");
        EXPECT_EQ(std::count(members.begin(), members.end(), "OutWallSkin.material"), 1);
        std::string script;
        ASSERT_TRUE(ZelCore::ZelZipArchive::readMember(zip.toStdString(), "OutWallSkin.material", script));
        EXPECT_EQ(script.rfind("material OutWallSkin\n{\n\ttechnique\n", 0), 0u);
    }
    EXPECT_FALSE(QFile::exists(zip + ".part"));
    EXPECT_TRUE(engine->isDownloaded("myhouse.zip"));
    EXPECT_TRUE(engine->isDownloaded("MyHouse.osm"));
    EXPECT_NE(engine->getSceneLoader()->records().findResource("MyHouse.zip"), nullptr);
    // No mesh file is left in the working folder.
    EXPECT_FALSE(QFile::exists("houseManualMesh_Polygon_2_0.mesh"));
}

TEST_F(PlanEngine, SavedGeneratedHouseKeepsEveryRoom)
{
    // Three rooms side by side, generated, packed and saved as the
    // save-house dialog does it, then read back from the file.
    const std::vector<DiagramItems*> rooms = {
        drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}),
        drawRoom(*scene, {{400, 100}, {650, 100}, {650, 300}, {400, 300}}),
        drawRoom(*scene, {{100, 400}, {300, 400}, {300, 550}, {100, 550}}),
    };
    scene->generationHouse();
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    std::vector<std::string> names;
    for (const DiagramItems* room : rooms) {
        ASSERT_NE(room, nullptr);
        names.push_back(room->getName().toStdString() + "_0");
        ASSERT_TRUE(sm->hasEntity(names.back())) << names.back();
    }
    ASSERT_EQ(std::set<std::string>(names.begin(), names.end()).size(), rooms.size());

    QTemporaryDir dir;
    // Packing twice must not list a room twice.
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(scene->exportHouseModel("MyHouse", dir.filePath("MyHouse.zip"))) << round;
    const std::string saved = dir.filePath("MyHouse.osm").toStdString();
    ASSERT_TRUE(session->document().writeSceneFile(saved));

    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess back(model);
    ASSERT_TRUE(back.readSceneFile(saved)) << back.lastError();
    const ZelCore::ZelSingleResource* package = back.records().findResource("MyHouse.zip");
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->entityNames.size(), rooms.size());
    ASSERT_EQ(package->meshNames.size(), rooms.size());
    for (const std::string& name : names) {
        const auto at = std::find(package->entityNames.begin(), package->entityNames.end(), name);
        ASSERT_NE(at, package->entityNames.end()) << name << " is not in the package's list";
        EXPECT_EQ(package->meshNames[at - package->entityNames.begin()], name + ".mesh");
        EXPECT_NE(back.records().findEntity(name), nullptr) << name << " has no object record";
    }
}

TEST_F(PlanEngine, NoHouseNoPackage)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("Empty.zip");
    drawRoom(*scene, {{100, 100}, {400, 100}, {400, 300}, {100, 300}});
    EXPECT_FALSE(scene->exportHouseModel("Empty", zip));  // not generated yet
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_TRUE(engine->isDownloaded("empty.zip"));
}

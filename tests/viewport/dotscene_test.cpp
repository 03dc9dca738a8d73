// Opening dotScene documents through the engine's scene creation: the node
// tree, lights, cameras and environment of a fixture written by hand, and
// hostile documents refused whole.
#include "OgreLogCapture.h"
#include "ViewFixture.h"

#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreSceneNode.h>

#include <fstream>

using zeltest::DemoView;
namespace fs = std::filesystem;

namespace {

using LogCapture = zeltest::OgreLogCapture;

std::string tempDir()
{
    const fs::path dir = fs::temp_directory_path() / ("zel_dotscene_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir.string();
}

Ogre::SceneNode* parentOf(Ogre::SceneManager* scene, const std::string& node)
{
    return static_cast<Ogre::SceneNode*>(scene->getSceneNode(node)->getParent());
}

} // namespace

TEST_F(DemoView, DotSceneFixtureOpensWithItsNodeTree)
{
    const std::string path = tempDir() + "/furnished_room.scene";
    fs::copy_file(std::string(ZEL_TEST_SOURCE_DIR) + "/data/furnished_room.scene", path,
                  fs::copy_options::overwrite_existing);
    LogCapture log;
    engine->createScene(path);
    Ogre::SceneManager* scene = engine->getOgreSceneManager();

    // Nodes with entities, in their tree; the light-only node is skipped.
    for (const char* node : {"table_node", "lamp_node", "missing_node", "axis_node", "cam_node"})
        EXPECT_TRUE(scene->hasSceneNode(node)) << node;
    EXPECT_FALSE(scene->hasSceneNode("light_only"));
    EXPECT_FALSE(scene->hasLight("orphan_light"));
    EXPECT_EQ(parentOf(scene, "table_node"), scene->getRootSceneNode());
    EXPECT_EQ(parentOf(scene, "lamp_node"), scene->getSceneNode("table_node"));
    Ogre::SceneNode* table = scene->getSceneNode("table_node");
    EXPECT_EQ(table->getPosition(), Ogre::Vector3(1, 0, -2));
    EXPECT_EQ(table->getScale(), Ogre::Vector3(2, 2, 2));
    EXPECT_TRUE(table->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y),
                                               Ogre::Degree(0.01f)));
    EXPECT_EQ(scene->getSceneNode("axis_node")->getOrientation(), Ogre::Quaternion::IDENTITY);

    // Entities, their meshes and shadow flags; the missing mesh is logged
    // and the rest loaded.
    for (const auto& [entity, node] : std::vector<std::pair<const char*, const char*>>{
             {"table", "table_node"}, {"lamp", "lamp_node"}, {"box2", "axis_node"}, {"cam_box", "cam_node"}}) {
        ASSERT_TRUE(scene->hasEntity(entity)) << entity;
        EXPECT_EQ(scene->getEntity(entity)->getParentSceneNode()->getName(), node);
    }
    EXPECT_FALSE(scene->getEntity("table")->getCastShadows());
    EXPECT_TRUE(scene->getEntity("lamp")->getCastShadows());
    EXPECT_FALSE(scene->hasEntity("ghost"));
    EXPECT_TRUE(log.contains("[DotSceneLoader] Error loading an entity!"));
    EXPECT_TRUE(log.contains("[DotSceneLoader] Parsing dotScene file with version 1.0.0, author Tirnavel tests"));

    // Lights and cameras.
    ASSERT_TRUE(scene->hasLight("lamp_light"));
    EXPECT_EQ(scene->getLight("lamp_light")->getType(), Ogre::Light::LT_POINT);
    EXPECT_EQ(scene->getLight("lamp_light")->getParentSceneNode()->getName(), "lamp_node");
    EXPECT_FLOAT_EQ(scene->getLight("lamp_light")->getAttenuationRange(), 10.0f);
    ASSERT_TRUE(scene->hasLight("sun"));
    EXPECT_EQ(scene->getLight("sun")->getType(), Ogre::Light::LT_DIRECTIONAL);
    EXPECT_FALSE(scene->getLight("sun")->isAttached());
    ASSERT_TRUE(scene->hasCamera("node_camera"));
    Ogre::Camera* nodeCamera = scene->getCamera("node_camera");
    EXPECT_EQ(nodeCamera->getProjectionType(), Ogre::PT_ORTHOGRAPHIC);
    EXPECT_NEAR(nodeCamera->getFOVy().valueDegrees(), 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(nodeCamera->getNearClipDistance(), 0.5f);
    EXPECT_FLOAT_EQ(nodeCamera->getFarClipDistance(), 500.0f);
    EXPECT_EQ(nodeCamera->getParentSceneNode()->getName(), "cam_node");
    ASSERT_TRUE(scene->hasCamera("overview"));

    // Environment: fog, ambient, and the sky plane's normal with its own z.
    EXPECT_EQ(scene->getFogMode(), Ogre::FOG_LINEAR);
    EXPECT_FLOAT_EQ(scene->getFogEnd(), 200.0f);
    EXPECT_EQ(scene->getAmbientLight(), Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
    EXPECT_TRUE(scene->isSkyPlaneEnabled());
    // The plane lies at its distance along its normal: its middle is in
    // the direction (0.6, -0.8, 0), not (0.6, -0.8, 0.6).
    ASSERT_NE(scene->getSkyPlaneNode(), nullptr);
    ASSERT_GT(scene->getSkyPlaneNode()->numAttachedObjects(), 0u);
    const Ogre::Vector3 middle = scene->getSkyPlaneNode()->getAttachedObject(0)->getBoundingBox().getCenter();
    EXPECT_TRUE(middle.directionEquals(Ogre::Vector3(0.6f, -0.8f, 0.0f), Ogre::Degree(1))) << middle;

    // The scene records: one entity record per node with an entity, in
    // reading order, and the packages of their meshes.
    const ZelCore::ZelSceneInfo& info = engine->getSceneLoader()->records();
    EXPECT_EQ(info.sceneName, "furnished_room");
    EXPECT_EQ(info.filePath, path);
    std::vector<std::string> names;
    for (const ZelCore::ZelEntityNode* record : info.entities)
        names.push_back(record->entity->name);
    EXPECT_EQ(names, (std::vector<std::string>{"table_node", "lamp_node", "missing_node", "axis_node", "cam_node"}));
    const ZelCore::ZelEntityFix* tableRecord = info.entities[0]->entity.get();
    EXPECT_STREQ(tableRecord->meshFile, "DownLoadBox.mesh");
    EXPECT_EQ(tableRecord->flags, 0x1u);
    EXPECT_FALSE(tableRecord->castShadows);
    EXPECT_EQ(tableRecord->position, Ogre::Vector3(1, 0, -2));
    EXPECT_TRUE(engine->getSceneLoader()->fileContent() & 0x8);
    std::vector<std::pair<std::string, std::vector<std::string>>> packages;
    for (const ZelCore::ZelSingleResource* r : info.resources) {
        packages.emplace_back(r->name, r->entityNames);
        EXPECT_TRUE(r->noPath) << r->name;
        EXPECT_FALSE(r->present) << r->name;
    }
    EXPECT_EQ(packages, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                            {"scbLight_Direct.zip", {"lamp_node"}},
                            {"DownLoadBox.zip", {"table_node", "axis_node", "cam_node"}},
                            {"NoSuchMesh.zip", {"missing_node"}},
                        }));
    fs::remove_all(fs::path(path).parent_path());
    grab(1);
}

namespace {

struct Hostile {
    const char* what;
    const char* body;   // put after a good node
};

} // namespace

// Every hostile document is refused whole: nothing of it reaches the scene
// or the scene records, not even the good node before the bad part.
TEST_F(DemoView, HostileDotSceneDocumentsAreRefusedWhole)
{
    const std::string longName(300, 'n');
    const std::string longNode = "<node name=\"" + longName + "\"><entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/></node>";
    const std::vector<Hostile> table = {
        {"node name with a slash", "<node name=\"a/b\"><entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/></node>"},
        {"mesh outside the library", "<node name=\"n\"><entity name=\"e\" meshFile=\"../../etc/x.mesh\"/></node>"},
        {"mesh with a backslash", "<node name=\"n\"><entity name=\"e\" meshFile=\"a\\x.mesh\"/></node>"},
        {"material path", "<node name=\"n\"><entity name=\"e\" meshFile=\"DownLoadBox.mesh\" materialFile=\"..\\m\"/></node>"},
        {"program's resource group", "<node name=\"n\"><entity name=\"e\" meshFile=\"General.mesh\"/></node>"},
        {"entity named like a group", "<node name=\"n\"><entity name=\"tempPic\" meshFile=\"DownLoadBox.mesh\"/></node>"},
        {"name too long", longNode.c_str()},
        {"node name twice", "<node name=\"good\"><entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/></node>"},
        {"entity name twice", "<node name=\"n\"><entity name=\"good_entity\" meshFile=\"DownLoadBox.mesh\"/></node>"},
        {"light named like the scene's own", "<node name=\"n\"><entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/>"
                                             "<light name=\"mainlight\"/></node>"},
        {"a light and a camera of one name on a node", "<node name=\"n\"><entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/>"
                                                       "<light name=\"x\"/><camera name=\"x\"/></node>"},
        {"a light and a camera without names on a node", "<node><entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/>"
                                                         "<light/><camera/></node>"},
        {"an entity and a light of one name on a node", "<node name=\"n\"><entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/>"
                                                        "<light name=\"e\"/></node>"},
        {"position not finite", "<node name=\"n\"><position x=\"nan\" y=\"0\" z=\"0\"/>"
                                "<entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/></node>"},
        {"scale infinite", "<node name=\"n\"><scale x=\"1e999\" y=\"1\" z=\"1\"/>"
                           "<entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/></node>"},
    };
    const std::string dir = tempDir();
    for (const Hostile& row : table) {
        const std::string path = dir + "/hostile.scene";
        std::ofstream(path) << "<scene><nodes><node name=\"good\"><entity name=\"good_entity\" "
                               "meshFile=\"DownLoadBox.mesh\"/></node>"
                            << row.body << "</nodes><environment><colourAmbient r=\"1\" g=\"0\" b=\"0\"/>"
                            << "</environment></scene>";
        LogCapture log;
        engine->createScene(path);
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        EXPECT_FALSE(scene->hasSceneNode("good")) << row.what;
        EXPECT_FALSE(scene->hasEntity("good_entity")) << row.what;
        EXPECT_NE(scene->getAmbientLight(), Ogre::ColourValue(1, 0, 0, 1)) << row.what;
        EXPECT_TRUE(engine->getSceneLoader()->records().entities.empty()) << row.what;
        EXPECT_TRUE(engine->getSceneLoader()->records().resources.empty()) << row.what;
        EXPECT_TRUE(log.contains("Scene file refused")) << row.what;
        // The empty scene the engine made is still whole.
        EXPECT_TRUE(scene->hasLight("mainlight")) << row.what;
        EXPECT_NE(engine->getCameraNode(), nullptr) << row.what;
    }
    fs::remove_all(dir);
}

// A root of another name stops the reading after its log line.
TEST_F(DemoView, DocumentWithoutSceneRootIsNotRead)
{
    const std::string path = tempDir() + "/other.scene";
    std::ofstream(path) << "<world><nodes><node name=\"n\"><entity name=\"e\" meshFile=\"DownLoadBox.mesh\"/>"
                           "</node></nodes></world>";
    LogCapture log;
    engine->createScene(path);
    EXPECT_TRUE(log.contains("[DotSceneLoader] Error: Invalid .scene File. Missing <scene>"));
    EXPECT_FALSE(engine->getOgreSceneManager()->hasSceneNode("n"));
    fs::remove_all(fs::path(path).parent_path());
}

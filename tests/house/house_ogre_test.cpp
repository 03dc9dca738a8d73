// The generated house in a real OGRE scene under Xvfb: rendered from inside
// a room and read back, and written as a package whose meshes read back.
#include "HouseGeneration.h"
#include "HouseOgreAdapter.h"
#include "HouseTestPlans.h"

#include <Ogre.h>
#include <OgreMeshSerializer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

// SetUp of OgreEnvironment fills these once and the tests share them, so a test has to take its
// own objects out of g_scene again. g_scene is assigned last: non-null means the whole start
// succeeded, otherwise g_startError holds the reason.
Ogre::Root* g_root = nullptr;
Ogre::RenderWindow* g_window = nullptr;
Ogre::SceneManager* g_scene = nullptr;
std::string g_startError;

// Failures to start are recorded here rather than reported. The fixture below turns them into a
// failure of the test that needed the scene.
class OgreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) {
            g_startError = "no X display (run under xvfb-run)";
            return;
        }
        try {
            // Made before Root, which takes over an existing LogManager instead of creating its
            // own. The log therefore lands in the build directory.
            auto* log = new Ogre::LogManager;
            log->createLog(std::string(ZEL_TEST_BUILD_DIR) + "/house_ogre_test.log", true, false, false);
            g_root = new Ogre::Root("", "", "");
            // The GL plugin must be loaded before its render system can be looked up by name. The
            // STBI codec is what later encodes the PNG picture.
            g_root->loadPlugin(std::string(ZEL_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
            g_root->loadPlugin(std::string(ZEL_OGRE_PLUGIN_DIR) + "/Codec_STBI");
            Ogre::RenderSystem* rs = g_root->getRenderSystemByName("OpenGL Rendering Subsystem");
            if (!rs) {
                g_startError = "OGRE's GL render system is not available";
                return;
            }
            g_root->setRenderSystem(rs);
            // False means no automatic window, so the next line can open one of exactly 320 by
            // 240, the size that pixel() and the read-back buffer count on.
            g_root->initialise(false);
            g_window = g_root->createRenderWindow("house-test", 320, 240, false);
            g_scene = g_root->createSceneManager();
        } catch (const Ogre::Exception& e) {
            g_startError = "OGRE could not start: " + e.getFullDescription();
        }
    }
    void TearDown() override
    {
        // Deleting a null root does nothing, so an early return from SetUp needs no check here.
        delete g_root;
        g_root = nullptr;
    }
};

// The variable exists for its initialiser: it registers the environment before main runs, and
// GoogleTest then owns and deletes the object.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new OgreEnvironment);

class HouseOgre : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use g_scene
    // without checking it.
    void SetUp() override { ASSERT_TRUE(g_scene) << g_startError; }
};

struct Rgb
{
    int r, g, b;
};

// Expects tightly packed rows of 320 pixels, three bytes each: pixel (160, 120) starts at byte 3 *
// (120 * 320 + 160) = 115680. Nothing checks the range, so x must stay below 320 and y below 240.
Rgb pixel(const std::vector<unsigned char>& rgb, int x, int y)
{
    const size_t i = 3 * (static_cast<size_t>(y) * 320 + static_cast<size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

size_t materialCount()
{
    size_t n = 0;
    auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
    while (it.hasMoreElements()) {
        it.moveNext();
        ++n;
    }
    return n;
}

// Near-equal channels rule out the red board and the blue background. The lower limit on red keeps
// black from passing as grey.
bool isGrey(const Rgb& c)
{
    return c.r > 40 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12;
}

} // namespace

TEST_F(HouseOgre, InsideTheRoomWallsFloorCeilingRenderAndTheDoorShowsWhatIsBehind)
{
    const ZelHouse::GeneratedHouse house = ZelHouse::generateHouse(housetest::lShapedFlat());
    std::vector<std::string> log;
    const ZelHouse::BuiltHouse built = ZelHouse::buildHouse(g_scene, house, &log);
    ASSERT_EQ(built.entities.size(), 1u);
    // One sub-entity per section, so a section dropped or merged while building shows up here.
    EXPECT_EQ(built.entities[0]->getNumSubEntities(), house.rooms[0].sections.size());
    // World box: the outer wall lines 0.06 m outside the drawn outline, the
    // door's outer ring 0.01 m beyond (z 0.93), the bottom strips at -0.001.
    // The maximum is the window's outer ring (x 7.07), the wall top (2.8)
    // and the outer wall line (z 6.06); OGRE pads a mesh's box upward by
    // 1 % of its size on every side.
    const Ogre::Vector3 lo(0.94f, -0.001f, 0.93f), hi(7.07f, 2.8f, 6.06f);
    // In x the box is 7.07 - 0.94 = 6.13 wide, so the padding is 0.0613 and the expected minimum
    // is 0.8787.
    EXPECT_TRUE(built.bounds.getMinimum().positionEquals(lo - (hi - lo) * 0.01f, 1e-3f)) << built.bounds.getMinimum();
    EXPECT_TRUE(built.bounds.getMaximum().positionEquals(hi + (hi - lo) * 0.01f, 1e-3f)) << built.bounds.getMaximum();

    // Behind the door, outside the house: a red board facing the room.
    Ogre::MaterialPtr red = Ogre::MaterialManager::getSingleton().create("houseTestRed", Ogre::RGN_DEFAULT);
    // Without lighting the red vertex colours reach the screen as they are, whatever ambient light
    // is set below.
    red->setLightingEnabled(false);
    red->getTechnique(0)->getPass(0)->setDiffuse(1, 0, 0, 1);
    red->getTechnique(0)->getPass(0)->setSelfIllumination(1, 0, 0);
    red->setReceiveShadows(false);
    Ogre::ManualObject* board = g_scene->createManualObject("behindTheDoor");
    board->begin("houseTestRed");
    // Counter-clockwise as seen from the room, so back-face culling keeps the board. It stands 3.5
    // m from the eye, where the view through the 1 m door has spread to about 0.9 m either side.
    // The board reaches 2 m either side, so no background shows through the door.
    const Ogre::Vector3 corners[4] = {{0.5f, -3.0f, -0.5f}, {4.5f, -3.0f, -0.5f}, {4.5f, 5.0f, -0.5f},
                                      {0.5f, 5.0f, -0.5f}};
    for (const Ogre::Vector3& c : corners) {
        board->position(c);
        board->colour(Ogre::ColourValue::Red);
    }
    board->quad(0, 1, 2, 3);
    board->end();
    g_scene->getRootSceneNode()->attachObject(board);

    g_scene->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
    Ogre::Camera* camera = g_scene->createCamera("houseCamera");
    // OGRE's default near distance of 100 units would clip away the whole room.
    camera->setNearClipDistance(0.05f);
    // The angle is vertical, and tan 45 degrees is 1, so 120 pixels span as many metres as the
    // wall is away. At 1.94 m, 1 m covers 120 / 1.94 = 62 pixels, which puts the wall probes at
    // 160 - 62 = 98 and 160 + 62 = 222. The ceiling edge, 1.6 m above the eye, falls near row 21
    // and the floor edge near row 194, so rows 8 and 232 lie clear of the wall.
    camera->setFOVy(Ogre::Degree(90));
    camera->setAspectRatio(320.0f / 240.0f);
    Ogre::SceneNode* eye = g_scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(2.5f, 1.2f, 3.0f));
    eye->attachObject(camera);  // looks down -Z, at the door in the top wall
    Ogre::Viewport* vp = g_window->addViewport(camera);
    vp->setBackgroundColour(Ogre::ColourValue(0, 0, 1));
    g_root->renderOneFrame();
    g_window->update();

    std::vector<unsigned char> rgb(320 * 240 * 3);
    // The box wraps the vector's memory without copying it. PF_BYTE_RGB fixes the byte order to
    // red, green, blue, as pixel() reads it.
    Ogre::PixelBox box(320, 240, 1, Ogre::PF_BYTE_RGB, rgb.data());
    // The same box serves as the area to read and as the destination.
    g_window->copyContentsToMemory(box, box);
    std::filesystem::create_directories(std::string(ZEL_TEST_BUILD_DIR) + "/gallery");
    // Written before the colour checks, so the picture is there to look at when one of them fails.
    g_window->writeContentsToFile(std::string(ZEL_TEST_BUILD_DIR) + "/gallery/house_inside_door.png");

    // Worked out from the camera: straight ahead is the door's middle, 1.94 m
    // away; 1 m to the left on the wall lies at pixel x 98; the top and the
    // bottom rows meet the ceiling (2.8 m) and the floor before the wall.
    const Rgb door = pixel(rgb, 160, 120);
    EXPECT_GT(door.r, 200) << door.r << "," << door.g << "," << door.b;
    EXPECT_LT(door.g, 40);
    EXPECT_LT(door.b, 40);
    struct Probe
    {
        const char* what;
        int x, y;
    };
    const Probe grey[] = {{"wall left of the door", 98, 120}, {"wall right of the door", 222, 120},
                          {"ceiling", 160, 8}, {"floor", 160, 232}};
    for (const Probe& p : grey) {
        const Rgb c = pixel(rgb, p.x, p.y);
        EXPECT_TRUE(isGrey(c)) << p.what << ": " << c.r << "," << c.g << "," << c.b;
    }
    // No background shows anywhere inside the closed room.
    int background = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const Rgb c = pixel(rgb, x, y);
            // Counts pixels close to the viewport's pure blue. A gap between wall, floor and
            // ceiling sections would let some through.
            background += c.b > 200 && c.r < 40 && c.g < 40;
        }
    EXPECT_EQ(background, 0);

    // The viewport goes first because it still points at the camera destroyed next.
    g_window->removeAllViewports();
    g_scene->destroyCamera(camera);
    g_scene->destroySceneNode(eye);
    g_scene->destroyManualObject(board);
    for (const ZelHouse::RoomMesh& room : house.rooms)
        ZelHouse::removeGeneratedObjects(g_scene, room.name);
    // Both the entity and its mesh must be gone, as the following tests build the same room names
    // in the same scene.
    EXPECT_FALSE(g_scene->hasEntity(house.rooms[0].name));
    EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists(house.rooms[0].name, Ogre::RGN_DEFAULT));
}

TEST_F(HouseOgre, GeneratingTwiceReplacesObjectsAndMaterials)
{
    const ZelHouse::GeneratedHouse house = ZelHouse::generateHouse(housetest::lShapedFlat());
    std::vector<std::string> log;
    ZelHouse::buildHouse(g_scene, house, &log);
    const size_t materials = materialCount();
    // Runs while the objects of the first build are still in the scene. OGRE throws on a duplicate
    // name, so the second build has to clear or reuse what it finds.
    const ZelHouse::BuiltHouse again = ZelHouse::buildHouse(g_scene, house, &log);
    ASSERT_EQ(again.entities.size(), 1u);
    const size_t after = materialCount();
    // An unchanged count shows that materials were replaced under their names and did not pile up.
    EXPECT_EQ(after, materials);
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("OutWallSkin", Ogre::RGN_DEFAULT));
    ZelHouse::removeGeneratedObjects(g_scene, house.rooms[0].name);
}

TEST_F(HouseOgre, EmptyRoomMakesNoObject)
{
    ZelHouse::GeneratedHouse house;
    house.rooms.emplace_back();
    house.rooms[0].name = "EmptyRoom_0";
    ZelHouse::Section bad;
    bad.material = "EmptyRoom_0in0";
    // One position and no indices: the section is not empty, yet there is nothing to draw.
    bad.positions = {Ogre::Vector3::ZERO};
    house.rooms[0].sections.push_back(bad);  // a vertex but no triangle
    std::vector<std::string> log;
    const ZelHouse::BuiltHouse built = ZelHouse::buildHouse(g_scene, house, &log);
    EXPECT_TRUE(built.entities.empty());
    // A null box means that no extent was ever merged into it, which differs from a box of zero
    // size at the origin.
    EXPECT_TRUE(built.bounds.isNull());
    EXPECT_FALSE(g_scene->hasManualObject("EmptyRoom_0"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "skipped EmptyRoom_0: empty manual object");
}

TEST_F(HouseOgre, ExportWritesMeshesThatReadBackAndOneScriptPerMaterial)
{
    const ZelHouse::GeneratedHouse house = ZelHouse::generateHouse(housetest::lShapedFlat());
    std::vector<std::string> log;
    // The export is given the scene and room names, not the house data, so the house must be built
    // first.
    ZelHouse::buildHouse(g_scene, house, &log);
    const std::string scratch = std::string(ZEL_TEST_BUILD_DIR) + "/house_export_scratch";
    std::filesystem::create_directories(scratch);
    std::map<std::string, std::string> archive;
    std::vector<bool> appends;
    // The callback stands in for the package writer: it keeps the contents in a map and records
    // the append flag of each call. Returning true reports the write as successful.
    const std::vector<std::string> members = ZelHouse::exportHouseMembers(
        g_scene, {"houseManualMesh_Polygon_2_0", "houseManualMesh_Polygon_2_1"}, scratch,
        [&](const std::string& name, const std::string& content, bool append) {
            archive[name] = content;
            appends.push_back(append);
            return true;
        });
    // One mesh (the second polygon does not exist), then one script per
    // distinct material: 6 walls, Top, Bottom, OutWallSkin, window, door,
    // door threshold.
    ASSERT_EQ(members.size(), 1u + 12u);
    EXPECT_EQ(members[0], "houseManualMesh_Polygon_2_0.mesh");
    // The first member starts a new package and the later ones are added to it. A second false
    // would discard what was written before.
    EXPECT_FALSE(appends[0]);
    for (size_t i = 1; i < appends.size(); ++i)
        EXPECT_TRUE(appends[i]);
    EXPECT_EQ(std::count(members.begin(), members.end(), "OutWallSkin.material"), 1);
    EXPECT_TRUE(std::filesystem::is_empty(scratch));  // no mesh file left behind

    // The script, byte for byte.
    const std::string want = "material OutWallSkin\n"
                             "{\n"
                             "\ttechnique\n"
                             "\t{\n"
                             "\t\tpass\n"
                             "\t\t{\n"
                             "\t\t\tambient 0.562745 0.562745 0.562745 1\n"
                             "\t\t\t\tdiffuse 0.562745 0.562745 0.562745 1\n"
                             "\t\t\t\tspecular 0 0 0 1 10\n"
                             "\t\t\t\temissive 0.262745 0.262745 0.262745 1\n"
                             "\n"
                             "\t\t\t\ttexture_unit\n"
                             "\t\t\t{\n"
                             "\t\t\t\tfiltering anisotropic anisotropic linear\n"
                             "\t\t\t}\n"
                             "\t\t}\n"
                             "\n"
                             "\t}\n"
                             "\n"
                             "}\n";
    // If the script was not exported, the map lookup yields an empty string and the comparison
    // fails with a readable difference.
    EXPECT_EQ(archive["OutWallSkin.material"], want);

    // The mesh reads back through OGRE with one sub-mesh per section.
    const std::string& bytes = archive["houseManualMesh_Polygon_2_0.mesh"];
    ASSERT_FALSE(bytes.empty());
    // Needs a name of its own, since the exported room's mesh is still registered under the room
    // name.
    Ogre::MeshPtr back = Ogre::MeshManager::getSingleton().createManual("readBack.mesh", Ogre::RGN_DEFAULT);
    // The stream reads straight from the map's string: it neither frees the buffer nor writes to
    // it, which is why the const_cast does no harm. The string has to outlive the stream.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(), false, true));
    Ogre::MeshSerializer().importMesh(stream, back.get());
    // Fatal on a mismatch, because the loop uses the sub-mesh index to reach into the sections as
    // well.
    ASSERT_EQ(back->getNumSubMeshes(), house.rooms[0].sections.size());
    for (size_t i = 0; i < back->getNumSubMeshes(); ++i) {
        const Ogre::SubMesh* sub = back->getSubMesh(static_cast<unsigned short>(i));
        const ZelHouse::Section& s = house.rooms[0].sections[i];
        EXPECT_EQ(sub->getMaterialName(), s.material);
        EXPECT_EQ(sub->indexData->indexCount, s.indices.size());
        // Relies on each sub-mesh having its own vertices; with shared ones vertexData would be
        // null.
        EXPECT_EQ(sub->vertexData->vertexCount, s.positions.size());
    }
    Ogre::MeshManager::getSingleton().remove(back);
    ZelHouse::removeGeneratedObjects(g_scene, house.rooms[0].name);
}

// The revised demo house a merge is tried with: the files each form hands
// over, the main room's parts in their new order with the back wall moved,
// and the added room where its placement puts it.
#include "DemoLibrary.h"
#include "DemoRevisedHouse.h"
#include "DemoTestSupport.h"

#include <gtest/gtest.h>

using namespace demotest;

namespace {

// Keeps the order of the sub-meshes and any repeats, so a comparison with its result also checks
// the order of the parts.
std::vector<std::string> materialsOf(const MeshData& mesh)
{
    std::vector<std::string> out;
    for (const SubMeshData& sub : mesh.subMeshes)
        out.push_back(sub.material);
    return out;
}

} // namespace

// Follows the package from its file list through the script to both meshes, then looks for the
// expected objects in the scene text.
TEST(RevisedHouse, OwnFormPackageAndScene)
{
    TempDir dir;
    std::string why;
    ASSERT_TRUE(ZelDemo::writeRevisedHouse(dir.path(), ZelDemo::RevisedForm::OwnScene, &why)) << why;
    // The sets must be equal, so a surplus file fails the check just as a missing one does.
    EXPECT_EQ((std::set<std::string>{"DemoHouse.zip", ZelDemo::kRevisedSceneFile}), filesBelow(dir.path()));

    std::vector<PackageMember> members;
    ASSERT_TRUE(readPackage(dir.path() + "/DemoHouse.zip", members, &why)) << why;
    std::map<std::string, std::string> content;
    for (const PackageMember& m : members)
        content[m.name] = m.content;
    // Parsed first, because the script supplies both the texture names expected in the package and
    // the material names the meshes are read with.
    const MaterialScript script = parseMaterialScript(content["DemoHouse.material"]);
    ASSERT_TRUE(script.wellFormed);
    std::set<std::string> expected = {"DemoHouse.mesh", "DemoHouseAnnex.mesh", "DemoHouse.material"};
    // importMesh() gets these because a sub-mesh keeps its material name through the reading only
    // when that material is defined.
    std::vector<std::string> materials;
    for (const auto& [material, textures] : script.textures) {
        materials.push_back(material);
        expected.insert(textures.begin(), textures.end());
    }
    // Gathered before the meshes are looked up below: operator[] adds an entry for a name it does
    // not find, which would hide a missing mesh from the comparison.
    std::set<std::string> names;
    for (const auto& entry : content)
        names.insert(entry.first);
    EXPECT_EQ(expected, names) << "the package holds the models, the script and every texture it names";
    EXPECT_TRUE(script.textures.count(ZelDemo::kAnnexFloorMaterial));

    // The main room: its parts in a new order, the back wall 0.8 m further back.
    const MeshData room = importMesh(content["DemoHouse.mesh"], "RevisedRoom.mesh", materials);
    EXPECT_EQ((std::vector<std::string>{"DemoHouse_wall", "DemoHouse_floor", "DemoHouse_skirting", "DemoHouse_ceiling"}),
              materialsOf(room));
    // The lowest z of the whole room lies 0.12 beyond the back wall's own coordinate, while the
    // highest z is pinned to a fixed value, so only the back may move.
    EXPECT_NEAR(ZelDemo::kRevisedBackWallZ - 0.12f, vertexExtent(room).getMinimum().z, 1e-4f);
    EXPECT_NEAR(2.62f, vertexExtent(room).getMaximum().z, 1e-4f);

    // The added room, placed as the scene places it, stands left of the main room.
    const MeshData annex = importMesh(content["DemoHouseAnnex.mesh"], "RevisedAnnex.mesh", materials);
    // The annex has its floor as the first part too, the place where skins address a floor.
    EXPECT_EQ(ZelDemo::kAnnexFloorMaterial, materialsOf(annex).front());
    const Ogre::AxisAlignedBox placed =
        placedBox(vertexExtent(annex), ZelDemo::annexPosition(), ZelDemo::annexOrientation(), Ogre::Vector3::UNIT_SCALE);
    // The two corners make a room 2.6 wide, 2.8 high and 2.84 deep, standing on y = 0 with its
    // right side at x = -3.12.
    EXPECT_TRUE(placed.getMinimum().positionEquals(Ogre::Vector3(-5.72f, 0, -2.12f), 1e-4f)) << placed;
    EXPECT_TRUE(placed.getMaximum().positionEquals(Ogre::Vector3(-3.12f, 2.8f, 0.72f), 1e-4f)) << placed;

    const std::string scene = readBytes(dir.path() + "/" + ZelDemo::kRevisedSceneFile);
    // A plain search in the text: it shows that each part is written somewhere, not how the parts
    // nest.
    for (const char* part : {"name=\"Dummy01\"", "name=\"house_house\"", "filename=\"DemoHouse.mesh\"",
                             "name=\"house_annex\"", "filename=\"DemoHouseAnnex.mesh\"", "name=\"Camera01\""})
        EXPECT_NE(std::string::npos, scene.find(part)) << part;
}

TEST(RevisedHouse, DotSceneFolderLacksTheOldTextures)
{
    TempDir dir;
    std::string why;
    ASSERT_TRUE(ZelDemo::writeRevisedHouse(dir.path(), ZelDemo::RevisedForm::DotScene, &why)) << why;
    // Of the textures only the annex floor's is listed, and the sets must be equal, so a copy of
    // an old texture in the folder would fail here.
    EXPECT_EQ((std::set<std::string>{"DemoHouse.scene", "DemoHouse.mesh", "DemoHouseAnnex.mesh", "DemoHouse.material",
                                     ZelDemo::kAnnexFloorTexture}),
              filesBelow(dir.path()));
    const std::string scene = readBytes(dir.path() + "/DemoHouse.scene");
    EXPECT_EQ(0u, scene.find("<?xml")) << "a dotScene document";
    // The last string leaves its attribute value open, so it matches a value of 3 as well as one
    // that begins with 3, such as 3.14.
    for (const char* part : {"<scene", "meshFile=\"DemoHouse.mesh\"", "meshFile=\"DemoHouseAnnex.mesh\"", "axisY=\"3"})
        EXPECT_NE(std::string::npos, scene.find(part)) << part;
}

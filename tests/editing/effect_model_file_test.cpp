// Effect files and model files: hand-written golden files for both, their
// way back into the scene, and merging the demo house into itself.
#include "editing_test_support.h"

#include "ZelFileAccess.h"
#include "ZelZipArchive.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using editing_test::DemoScene;

namespace fs = std::filesystem;

namespace {

// Works on the demo house with direct access to its records, so a test can set up known records,
// write them out and look at what reading them back did. Tests call openDemoHouse themselves.
class SceneFiles : public DemoScene
{
protected:
    ZelCore::ZelFileAccess* loader() const { return engine->getSceneLoader(); }
    // A reference to the live records, not a copy: what a test changes here is what the next write
    // sees.
    ZelCore::ZelSceneInfo& model() const { return loader()->records(); }

    // Replaces the selection. Toggling flips an object's state, so a name given twice would end up
    // unselected, and a name without an entity makes getEntity throw.
    void select(const std::vector<std::string>& names)
    {
        op()->selection().clear();
        for (const std::string& name : names)
            op()->selection().toggle(scene()->getEntity(name));
    }
    void addEffect(const std::string& name, const std::string& material, int index, int type, float blend,
                   const Ogre::ColourValue& diffuse)
    {
        // Just the values under test vary; the rest are fixed. The three colours passed as zero
        // have no element in the golden texts, where diffuse stands alone.
        model().addEffect(name, material, index, type, 0, blend, 8, 1, 10, -1, Ogre::ColourValue::ZERO, diffuse,
                          Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO);
    }
    // A mesh of our own, placed and recorded as a product of its package.
    void placeOwnProduct(const std::string& entity, const std::string& package)
    {
        // One section makes one sub-mesh, which is why the golden model file lists a single
        // sub-entity with index 0.
        makeMesh("ModelTest.mesh", {square(1)});
        // Its surface shows a picture of the library, laid at a scale.
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("ModelTestMat", Ogre::RGN_DEFAULT);
        Ogre::TextureUnitState* unit = material->getTechnique(0)->getPass(0)->createTextureUnitState("ModelTest.jpg");
        // These two numbers come back as uscale 2 and vscale 4 in the skins part of the golden
        // file.
        unit->setTextureScale(2, 4);
        // A quarter turn about Y has w = cos 45 and y = sin 45, the two 0.707107 values of the
        // golden rotation. The position differs from the later merge point, so a move shows.
        place(entity, "ModelTest.mesh", Ogre::Vector3(1.5f, 0, -2.25f),
              Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
        scene()->getEntity(entity)->setMaterialName("ModelTestMat");
        model().addEntity(scene()->getEntity(entity));
        // Handed to the record list by adopt and not deleted here. The bounded prints cut an
        // overlong name instead of running past the fixed arrays.
        auto* resource = new ZelCore::ZelSingleResource;
        std::snprintf(resource->name, sizeof resource->name, "%s", package.c_str());
        std::snprintf(resource->path, sizeof resource->path, "%s", "Module/Mesh/");
        // These two lists pair up by position and give the entity line nested in the golden
        // resource element.
        resource->entityNames = {entity};
        resource->meshNames = {"ModelTest.mesh"};
        model().resources.adopt(resource);
        // No entities are listed for the picture, so its golden element has no children.
        auto* picture = new ZelCore::ZelSingleResource;
        std::snprintf(picture->name, sizeof picture->name, "%s", "ModelTest.jpg");
        std::snprintf(picture->path, sizeof picture->path, "%s", "Module/Pic/");
        model().resources.adopt(picture);
    }

    std::vector<std::string> written;   // library files a test wrote, removed afterwards

    void TearDown() override
    {
        // Removing a file that does not exist is no error, so a test may list a path before it
        // knows whether the write will succeed. The paths are relative and need the working folder
        // set by the base fixture.
        for (const std::string& path : written)
            fs::remove(path);
        DemoScene::TearDown();
    }
};

// The effect file as its format says: the scene-file root, then the effect
// records of that one entity, each with the look its sub-entity shows.
const char* const kEffectGolden =
    "<oe_scene verison=\"1.0\">\n"
    "    <sceneManager type=\"1\" />\n"
    "    <effects>\n"
    "        <effectsingle name=\"20001_2\" index=\"0\" material=\"glassy\" clone=\"no\" type=\"2\" halo=\"no\" "
    "lighttype=\"0\" coltex=\"-1\" blend=\"0.250000\" anisotropy=\"10\" shininess=\"10.000000\" "
    "brightness=\"1.000000\" ssoft=\"0.000000\" slight=\"0.000000\">\n"
    "            <diffuse r=\"0.500000\" g=\"0.250000\" b=\"0.125000\" a=\"1.000000\" />\n"
    "        </effectsingle>\n"
    "    </effects>\n"
    "</oe_scene>\n";

// Follows one effect record on its round trip: out to the package, compared with the golden text,
// deleted from the scene and loaded again. The second product acts first as the unselected one
// that must not be written, then as the one whose own records must survive a load.
TEST_F(SceneFiles, TheEffectFileOfASelectedProductMatchesItsGoldenFormAndComesBack)
{
    openDemoHouse();
    ASSERT_TRUE(scene()->hasEntity("20001_2"));
    ASSERT_TRUE(scene()->hasEntity("20002_2"));
    // Records that came with the house would be written too and break the comparison, so both
    // products start with none.
    model().removeEffects("20001_2", -1);
    model().removeEffects("20002_2", -1);
    // 0.5, 0.25 and 0.125 are exact in binary and print fully in six decimals, so the colour can
    // be compared for equality after the round trip.
    addEffect("20001_2", "glassy", 0, 2, 0.25f, Ogre::ColourValue(0.5f, 0.25f, 0.125f, 1));
    addEffect("20002_2", "other", 0, 3, 0.5f, Ogre::ColourValue(1, 0, 0, 1));
    // A light in the selection is no product and is passed over.
    select({"20001_2", "light_2"});
    // Listed before the write, so the package is removed even if a later assertion ends the test
    // early.
    written.push_back("Module/EffectMesh/20001.zip");
    ASSERT_TRUE(loader()->writeXmlEffect()) << loader()->lastError();

    std::string text;
    ASSERT_TRUE(ZelCore::ZelZipArchive::readMember("Module/EffectMesh/20001.zip", "20001.effect", text));
    EXPECT_EQ(text, kEffectGolden);
    // The copy keeps the product's own members.
    std::vector<std::string> members, source;
    ASSERT_TRUE(ZelCore::ZelZipArchive::listMembers("Module/EffectMesh/20001.zip", members));
    ASSERT_TRUE(ZelCore::ZelZipArchive::listMembers("Module/Mesh/20001.zip", source));
    // The effect file has to lead the archive. The members after it are compared as sets, so their
    // order does not matter but a lost or added name does.
    EXPECT_EQ(members.front(), "20001.effect");
    EXPECT_EQ(std::set<std::string>(members.begin() + 1, members.end()),
              std::set<std::string>(source.begin(), source.end()));
    EXPECT_FALSE(fs::exists("Module/EffectMesh/20002.zip")) << "only selected products are written";

    // Reading it back onto a product without records: the file's records,
    // under the entity's name and with its own material copy.
    model().removeEffects("20001_2", -1);
    // A known version to compare with after each of the two loads below.
    model().version = "1.0";
    ASSERT_TRUE(engine->getZipArchive()->loadEffectScripts("Module/EffectMesh/20001.zip", "20001.mesh", "20001_2"));
    const std::vector<ZelCore::ZelEntityEffect*> read = model().findEffects("20001_2", -1);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->type, 2);
    EXPECT_FLOAT_EQ(read[0]->blend, 0.25f);
    EXPECT_EQ(read[0]->diffuse, Ogre::ColourValue(0.5f, 0.25f, 0.125f, 1));
    // The file says "glassy", but the loaded record must name the material the sub-entity now
    // really uses, whose name begins with the entity's: the 8 characters of "20001_2_".
    const std::string material = scene()->getEntity("20001_2")->getSubEntity(0)->getMaterialName();
    EXPECT_EQ(read[0]->material, material);
    EXPECT_EQ(material.compare(0, 8, "20001_2_"), 0) << "the placed product has its own material copy";
    EXPECT_EQ(model().version, "1.0");

    // Onto a product whose records the scene holds: the scene's win.
    const std::string file = kEffectGolden;
    // The golden text names 20001_2 but is applied to 20002_2. The altered version number would
    // give itself away if the load copied it into the scene. The call reports success although the
    // record in the scene is kept.
    ASSERT_TRUE(loader()->parseSingleEffectXml(std::regex_replace(file, std::regex("verison=\"1.0\""),
                                                                  "verison=\"7.5\""),
                                               "20002_2"));
    const std::vector<ZelCore::ZelEntityEffect*> kept = model().findEffects("20002_2", -1);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->material, "other");
    EXPECT_EQ(model().version, "1.0") << "an effect file never changes the scene's version";

    // Text that is no effect file changes nothing.
    const std::size_t records = model().effects.size();
    // The first text breaks off with elements still open; the second is well formed but has the
    // wrong root. Both must be refused before any record is added.
    EXPECT_FALSE(loader()->parseSingleEffectXml("<oe_scene><effects>", "20001_2"));
    EXPECT_FALSE(loader()->parseSingleEffectXml("<other />", "20001_2"));
    EXPECT_EQ(model().effects.size(), records);
}

TEST_F(SceneFiles, WritingAnEffectFileReportsAPackageThatCannotBeWritten)
{
    openDemoHouse();
    // The product's package is said to lie where there is none: no copy of
    // it can be made, and the write says so. (A product no other test writes
    // an effect file for, since tests run side by side in one folder.)
    ZelCore::ZelSingleResource* resource = model().findResource("20004.zip");
    // The pointer is written through on the next line, so a missing record has to end the test
    // here.
    ASSERT_NE(resource, nullptr);
    std::snprintf(resource->path, sizeof resource->path, "%s", "Module/Nowhere/");
    select({"20004_2"});
    written.push_back("Module/EffectMesh/20004.zip");
    EXPECT_FALSE(loader()->writeXmlEffect());
    EXPECT_FALSE(loader()->lastError().empty());
    EXPECT_FALSE(fs::exists("Module/EffectMesh/20004.zip"));
    op()->selection().clear();
    // An empty selection is also reported as a failure, not as a write of nothing that succeeded.
    EXPECT_FALSE(loader()->writeXmlEffect()) << "nothing selected";
}

// The model file of one product of our own, as the format says.
const char* const kModelGolden =
    "<oe_scene verison=\"1.0\">\n"
    "    <sceneManager type=\"1\" />\n"
    "    <resourcesgroup>\n"
    "        <resource path=\"Module/Mesh/\" name=\"ModelTest.zip\">\n"
    "            <entity name=\"ModelTest_2\" mesh=\"ModelTest.mesh\" />\n"
    "        </resource>\n"
    "        <resource path=\"Module/Pic/\" name=\"ModelTest.jpg\" />\n"
    "    </resourcesgroup>\n"
    "    <entities>\n"
    "        <entity name=\"ModelTest_2\" hidden=\"true\" filename=\"ModelTest.mesh\" parent=\"\" "
    "CastShadows=\"yes\" ReceiveShadows=\"no\">\n"
    "            <position x=\"1.500000\" y=\"0.000000\" z=\"-2.250000\" />\n"
    "            <rotation x=\"0.000000\" y=\"0.707107\" z=\"0.000000\" w=\"0.707107\" />\n"
    "            <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\" />\n"
    "            <subentities>\n"
    "                <subentity index=\"0\" material=\"ModelTestMat\" clone=\"no\" type=\"2\" halo=\"no\" "
    "lighttype=\"0\" coltex=\"-1\" blend=\"0.250000\" anisotropy=\"10\" shininess=\"10.000000\" "
    "brightness=\"1.000000\" ssoft=\"0.000000\" slight=\"0.000000\">\n"
    "                    <diffuse r=\"0.500000\" g=\"0.250000\" b=\"0.125000\" a=\"1.000000\" />\n"
    "                </subentity>\n"
    "            </subentities>\n"
    "        </entity>\n"
    "    </entities>\n"
    "    <skins>\n"
    "        <house name=\"skin\">\n"
    "            <entity subidx=\"0\" name=\"ModelTest_2\" texture=\"ModelTest.jpg\" uscroll=\"0.000000\" "
    "vscroll=\"0.000000\" uscale=\"2.000000\" vscale=\"4.000000\" uvrotate=\"0.000000\" />\n"
    "        </house>\n"
    "    </skins>\n"
    "</oe_scene>\n";

// Writes one product with a known mesh, picture, placing and effect, so each part of the golden
// text can be traced to placeOwnProduct or addEffect. The same file is then merged into the scene
// that still holds the original, which forces a new name.
TEST_F(SceneFiles, TheModelFileOfTheSelectionMatchesItsGoldenFormAndMergesBack)
{
    openDemoHouse();
    placeOwnProduct("ModelTest_2", "ModelTest.zip");
    addEffect("ModelTest_2", "ModelTestMat", 0, 2, 0.25f, Ogre::ColourValue(0.5f, 0.25f, 0.125f, 1));
    select({"ModelTest_2"});
    // The count is taken before the write and compared after it, because the lights of the scene
    // are not part of a model file.
    const std::size_t lights = model().lights.size();
    const std::string path = scratch + "/model.osm";
    ASSERT_TRUE(loader()->writeModelFile(path.c_str())) << loader()->lastError();
    // The whole file is compared byte for byte, so a change in spacing, attribute order or number
    // format fails as well.
    EXPECT_EQ(editing_test::readFile(path), kModelGolden);
    EXPECT_EQ(model().lights.size(), lights) << "the scene's light list is not changed";

    // Nothing selected: nothing written.
    op()->selection().clear();
    const std::string other = scratch + "/none.osm";
    EXPECT_FALSE(loader()->writeModelFile(other.c_str()));
    EXPECT_FALSE(fs::exists(other));
    // A null path is refused with false.
    EXPECT_FALSE(loader()->writeModelFile(nullptr));

    // Merging the file back at a point: the object is renamed and moved there.
    const std::size_t objects = model().entities.size();
    // ModelTest_2 is taken, so the copy becomes ModelTest_3. The point replaces the stored
    // position: the object ends at (4, 0, 4), not at (5.5, 0, 1.75), the sum of both.
    ASSERT_TRUE(loader()->parseMergeXml(path.c_str(), "", Ogre::Vector3(4, 0, 4)));
    EXPECT_EQ(model().entities.size(), objects + 1);
    ASSERT_TRUE(scene()->hasSceneNode("ModelTest_3"));
    EXPECT_EQ(scene()->getSceneNode("ModelTest_3")->getPosition(), Ogre::Vector3(4, 0, 4));
    EXPECT_EQ(op()->getAllSelVector(), (std::vector<std::string>{"ModelTest_3"}));
    // The effect record has to follow the rename, or the merged object would lose its look.
    const std::vector<ZelCore::ZelEntityEffect*> effects = model().findEffects("ModelTest_3", -1);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->type, 2);
}

// A merge in which each incoming name is already taken. The record count must double, no name may
// occur twice, and the added objects must form the new selection.
TEST_F(SceneFiles, MergingTheDemoHouseIntoItselfRenamesEveryClashingObject)
{
    openDemoHouse();
    std::set<std::string> before;
    // Names are copied out before the merge, so the old objects can be told from the new ones
    // afterwards.
    for (const ZelCore::ZelEntityNode* node : model().entities)
        before.insert(node->entity->name);
    const std::size_t count = model().entities.size();

    ASSERT_TRUE(loader()->parseMergeXml("Module/House/DemoHouse/DemoHouse.osm", "", Ogre::Vector3::ZERO))
        << loader()->lastError();
    ASSERT_EQ(model().entities.size(), 2 * count);
    std::set<std::string> all;
    for (const ZelCore::ZelEntityNode* node : model().entities)
        EXPECT_TRUE(all.insert(node->entity->name).second) << "two records named " << node->entity->name;
    // Every merged object has a new name: its package's name (or "light"),
    // "_" and a number from 2; the products stand as their own models.
    const std::regex form("([A-Za-z0-9]+)_([0-9]+)");
    for (const std::string& name : all) {
        if (before.count(name))
            continue;
        // "20001_3" splits into "20001" and "3": the number must be at least 2 and the mesh must
        // be "20001.mesh". Lights are exempt from the mesh check.
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(name, parts, form)) << name;
        EXPECT_GE(std::stoi(parts[2].str()), 2) << name;
        ASSERT_TRUE(scene()->hasEntity(name)) << name;
        const std::string mesh = scene()->getEntity(name)->getMesh()->getName();
        if (parts[1].str() != "light")
            EXPECT_EQ(mesh, parts[1].str() + ".mesh") << name;
    }
    // The selection is the merged objects.
    EXPECT_EQ(op()->getAllSelVector().size(), count);
    ASSERT_NE(op()->selection().currentNode(), nullptr);
}

// Compares the full saved text before and after each failed merge, so even a partly applied file
// would show.
TEST_F(SceneFiles, AMergeThatCannotBeReadLeavesTheSceneAsItWas)
{
    openDemoHouse();
    const std::string original = savedScene();
    const std::string broken = scratch + "/broken.osm";
    const std::string empty = scratch + "/empty.osm";
    // Package and mesh named in this file exist in the library, which leaves the "nan" coordinate
    // as the fault to be found. The other files are cut off in the middle, hold no entities, or do
    // not exist.
    const std::string wrongNumber = scratch + "/number.osm";
    { std::ofstream(broken) << "<oe_scene verison=\"1.0\"><entities><entity name=\"a\""; }
    { std::ofstream(empty) << "<oe_scene verison=\"1.0\"><entities /></oe_scene>"; }
    {
        std::ofstream(wrongNumber) << "<oe_scene verison=\"1.0\"><resourcesgroup><resource path=\"Module/Mesh/\" "
                                      "name=\"20001.zip\"><entity name=\"20001_2\" mesh=\"20001.mesh\" /></resource>"
                                      "</resourcesgroup><entities><entity name=\"20001_2\" filename=\"20001.mesh\">"
                                      "<position x=\"nan\" y=\"0\" z=\"0\" /></entity></entities></oe_scene>";
    }
    for (const std::string& path : {broken, empty, wrongNumber, scratch + "/missing.osm"}) {
        EXPECT_FALSE(loader()->parseMergeXml(path.c_str(), "", Ogre::Vector3::ZERO)) << path;
        EXPECT_FALSE(loader()->lastError().empty()) << path;
        // Each call saves into a fresh folder, so the text comes from the state after this
        // attempt.
        EXPECT_EQ(savedScene(), original) << path;
    }
}

} // namespace

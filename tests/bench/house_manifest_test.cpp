// The house manifest: the looks (effects, passes, texture units, program
// values), the pictures' folders, the effects library's shadow values and
// the lights' roles are read as written by hand from the format, survive a
// write and a read, and a broken line is refused with its number.
#include "HouseManifest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives each test one scratch file in the temp folder. A test fills it through write() or
// writeManifest(), reads it back with readManifest(), and TearDown removes it.
class HouseManifestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's own name goes into the file name, so tests of this fixture running in
        // parallel processes don't overwrite each other's file.
        m_path = (fs::temp_directory_path() / (std::string("zel_manifest_") + info->name() + ".txt")).string();
    }
    // Removing a file that was never created returns false without throwing, so a test that stops
    // before writing still tears down quietly.
    void TearDown() override { fs::remove(m_path); }

    std::string write(const std::string& text)
    {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps "\n" as one byte on Windows too, and trunc lets
        // one test write several texts in turn.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << text;
        return m_path;
    }

    std::string m_path;
};

// Written by hand: one highlighted surface with its two passes, the light
// pass holding a picture, a shadow unit and a rotation texture.
const char* const kLookedHouse =
    "camera\t60\t0.01\t100000\n"
    "ambient\t0.25\t0.25\t0.25\t1\n"
    "shadows\t512\t2\t21\n"
    "bounds\t-1\t0\t-1\t1\t2\t1\n"
    "effects\t0.4\t0.04\n"
    "location\tRoom\tModule/House/Room/Room.zip\tZip\n"
    "pictures\tProjectResources\t./Module/Pic/\tFileSystem\n"
    "entity\thouse\tRoom.mesh\tRoom\t0\t0\t0\t1\t0\t0\t0\t1\t1\t1\t1\t1\n"
    "material\t0\tRoom_floor\n"
    "look\t0\t8193\t0.5\tRoom_floor\tRoom\n"
    "pass\t1\t1\t1\t1\t0.9\t0.8\t0.7\t1\t0\t0\t0\t1\t0.6\t0.6\t0.6\t1\t10\n"
    "unit\tOak.jpg\t0\t2\t2\t3\t0.25\t0.5\t45\t3\t3\t2\t8\n"
    "constant\tfragment\texponent0\t1\t0.2\n"
    "pass\t1\t1\t1\t1\t1\t1\t1\t1\t0.3\t0.3\t0.3\t1\t0\t0\t0\t1\t10\n"
    "unit\tOak.jpg\t0\t2\t1\t1\t0\t0\t0\t2\t2\t1\t10\n"
    "unit\t\t1\t2\t1\t1\t0\t0\t0\t2\t2\t1\t1\n"
    "constant\tfragment\tlightBri\t1\t0.6\n"
    "constant\tvertex\toffsets\t3\t1\t2\t3\n"
    "light\t0\t0.3\t2.5\t0\t0\t0\t-1\t0.6\t0.5\t0.4\t1\t0.3\t0.3\t0.3\t1\t5.5\t1\t0\t0\t30\t40\t1\t1\t1\t1\t0\n"
    "light\t0\t0\t0\t0\t0\t0\t-1\t0.3\t0.3\t0.3\t1\t0.3\t0.3\t0.3\t1\t100\t1\t0.45\t0.75\t30\t40\t1\t0\t0\t0\t1\n";

// Checks the reader against text not produced by writeManifest(), so an error shared by writer and
// reader can't hide here. The nesting comes from line order alone: a look belongs to the entity
// above it, a pass to the look, and units and constants to the latest pass.
TEST_F(HouseManifestTest, ReadsTheLooksPicturesAndLightRolesAsTheFormatStatesThem)
{
    zelbench::HouseManifest m;
    std::string why;
    ASSERT_TRUE(zelbench::readManifest(write(kLookedHouse), m, &why)) << why;

    EXPECT_TRUE(m.effects);
    EXPECT_FLOAT_EQ(m.shadowParam, 0.4f);
    EXPECT_FLOAT_EQ(m.shadowSoft, 0.04f);
    // Sizes are checked with ASSERT, here and below, because it leaves the test at once; with
    // EXPECT the test would go on and index an empty vector.
    ASSERT_EQ(m.pictures.size(), 1u);
    EXPECT_EQ(m.pictures[0].group, "ProjectResources");
    EXPECT_EQ(m.pictures[0].archive, "./Module/Pic/");
    EXPECT_EQ(m.pictures[0].type, "FileSystem");
    ASSERT_EQ(m.locations.size(), 1u);   // the pictures' folder is not a location of the house

    ASSERT_EQ(m.entities.size(), 1u);
    ASSERT_EQ(m.entities[0].looks.size(), 1u);
    const zelbench::ManifestLook& look = m.entities[0].looks[0];
    EXPECT_EQ(look.sub, 0u);
    EXPECT_EQ(look.flags, 8193);
    EXPECT_FLOAT_EQ(look.blend, 0.5f);
    EXPECT_EQ(look.material, "Room_floor");
    EXPECT_EQ(look.group, "Room");
    ASSERT_EQ(look.passes.size(), 2u);

    // A pass line holds four colours of four numbers, then the shininess: 17 numbers in the order
    // ambient, diffuse, specular, emissive. Here 0.9 0.8 0.7 1 is the second group and 0.6 0.6 0.6
    // 1 the fourth.
    const zelbench::ManifestPass& ambient = look.passes[0];
    EXPECT_EQ(ambient.diffuse, Ogre::ColourValue(0.9f, 0.8f, 0.7f, 1));
    EXPECT_EQ(ambient.emissive, Ogre::ColourValue(0.6f, 0.6f, 0.6f, 1));
    EXPECT_FLOAT_EQ(ambient.shininess, 10);
    ASSERT_EQ(ambient.units.size(), 1u);
    // The fields after the name are read by position: 0 2 | 2 3 | 0.25 0.5 | 45 | 3 3 2 | 8 are
    // content and type, scales, scrolls, rotation, the three filters and anisotropy. The scales
    // and scrolls differ between u and v, so a swap would show.
    const zelbench::ManifestUnit& picture = ambient.units[0];
    EXPECT_EQ(picture.texture, "Oak.jpg");
    EXPECT_EQ(picture.content, 0);
    EXPECT_EQ(picture.textureType, 2);
    EXPECT_FLOAT_EQ(picture.uScale, 2);
    EXPECT_FLOAT_EQ(picture.vScale, 3);
    EXPECT_FLOAT_EQ(picture.uScroll, 0.25f);
    EXPECT_FLOAT_EQ(picture.vScroll, 0.5f);
    EXPECT_FLOAT_EQ(picture.rotateDegrees, 45);
    EXPECT_EQ(picture.minFilter, 3);
    EXPECT_EQ(picture.magFilter, 3);
    EXPECT_EQ(picture.mipFilter, 2);
    EXPECT_EQ(picture.anisotropy, 8u);
    ASSERT_EQ(ambient.constants.size(), 1u);
    EXPECT_TRUE(ambient.constants[0].fragment);
    EXPECT_EQ(ambient.constants[0].name, "exponent0");

    const zelbench::ManifestPass& light = look.passes[1];
    EXPECT_EQ(light.specular, Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1));
    ASSERT_EQ(light.units.size(), 2u);
    // The line has two tabs in a row, and the empty field between them must count. A reader that
    // merged tabs would take the following 1 as the picture's name and shift the rest.
    EXPECT_EQ(light.units[1].texture, "");   // the shadow unit names no picture
    EXPECT_EQ(light.units[1].content, 1);
    ASSERT_EQ(light.constants.size(), 2u);
    EXPECT_EQ(light.constants[0].name, "lightBri");
    // Vectors compare with exact equality, so the text 0.6 has to become the very float that 0.6f
    // is.
    EXPECT_EQ(light.constants[0].values, std::vector<float>{0.6f});
    EXPECT_FALSE(light.constants[1].fragment);
    // The 3 in front of the values is their count and must not end up among them: "3 1 2 3" gives
    // {1, 2, 3}.
    EXPECT_EQ(light.constants[1].values, (std::vector<float>{1, 2, 3}));

    ASSERT_EQ(m.lights.size(), 2u);
    // The roles are the last two fields of a light line. The first light ends in 1 0 and the
    // second in 0 1, so reading them in the wrong order fails on both.
    EXPECT_TRUE(m.lights[0].shadowLight);
    EXPECT_FALSE(m.lights[0].followsCamera);
    EXPECT_FALSE(m.lights[1].shadowLight);
    EXPECT_TRUE(m.lights[1].followsCamera);
}

// Each text has one fault, and the reader must both fail and report the line it is on together
// with the reason.
TEST_F(HouseManifestTest, RefusesBrokenLookLinesWithTheirNumber)
{
    struct Case {
        const char* what;
        std::string text;
        // Only a part of the message, starting at the colon before the line number, so the test
        // doesn't depend on what precedes it.
        const char* reason;
    };
    const std::string head = "entity\thouse\tRoom.mesh\tRoom\t0\t0\t0\t1\t0\t0\t0\t1\t1\t1\t1\t1\n"
                              "look\t0\t8193\t0\tRoom_floor\tRoom\n"
                              "pass\t1\t1\t1\t1\t1\t1\t1\t1\t0\t0\t0\t1\t0\t0\t0\t1\t10\n";
    const Case cases[] = {
        {"more values than counted", head + "constant\tfragment\tlightBri\t1\t0.6\t0.7\n",
         ":4: the count of values is wrong"},
        {"fewer values than counted", head + "constant\tfragment\tlightBri\t2\t0.6\n",
         ":4: the count of values is wrong"},
        {"a program that is neither", head + "constant\tgeometry\tlightBri\t1\t0.6\n", ":4: not understood"},
        {"a unit without a pass", "entity\thouse\tRoom.mesh\tRoom\t0\t0\t0\t1\t0\t0\t0\t1\t1\t1\t1\t1\n"
                                  "look\t0\t8193\t0\tRoom_floor\tRoom\n"
                                  "unit\tOak.jpg\t0\t2\t1\t1\t0\t0\t0\t2\t2\t1\t1\n",
         ":3: not understood"},
        {"a pass without a look", "entity\thouse\tRoom.mesh\tRoom\t0\t0\t0\t1\t0\t0\t0\t1\t1\t1\t1\t1\n"
                                  "pass\t1\t1\t1\t1\t1\t1\t1\t1\t0\t0\t0\t1\t0\t0\t0\t1\t10\n",
         ":2: not understood"},
        {"a pass short of its shininess", head.substr(0, head.rfind("\t10\n")) + "\n", ":3: a number is missing"},
        {"a light without its roles",
         "light\t0\t0\t0\t0\t0\t0\t-1\t1\t1\t1\t1\t0\t0\t0\t1\t10\t1\t0\t0\t30\t40\t1\t1\t1\n",
         ":1: a number is missing"},
    };
    for (const Case& c : cases) {
        // A fresh manifest and message for each case, so nothing read or reported for an earlier
        // text can make a later one pass.
        zelbench::HouseManifest m;
        std::string why;
        EXPECT_FALSE(zelbench::readManifest(write(c.text), m, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

// Fills a manifest in memory, writes it, reads it into a second one and compares. Most values
// differ from one another, so a field written or read in another's place is noticed.
TEST_F(HouseManifestTest, KeepsEveryPartOfALookThroughAWriteAndARead)
{
    zelbench::HouseManifest out;
    out.effects = true;
    out.shadowParam = 0.3f;
    out.shadowSoft = 0.125f;
    out.pictures.push_back({"Pics", "./Pics/", "FileSystem"});
    zelbench::ManifestEntity e;
    e.name = "chair";
    e.mesh = "chair.mesh";
    e.group = "Chair";
    zelbench::ManifestLook look;
    look.sub = 2;
    // Two separate bits, 0x2100 together, which must come back as one number.
    look.flags = 0x2000 | 0x100;
    look.blend = 0.75f;
    look.material = "Chair/seat";
    look.group = "Chair";
    zelbench::ManifestPass pass;
    pass.ambient = Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0.4f);
    pass.diffuse = Ogre::ColourValue(0.5f, 0.6f, 0.7f, 0.8f);
    pass.specular = Ogre::ColourValue(0.9f, 0.15f, 0.25f, 1);
    pass.emissive = Ogre::ColourValue(0.35f, 0.45f, 0.55f, 1);
    pass.shininess = 17;
    zelbench::ManifestUnit unit;
    unit.texture = "col_144_12_3";
    unit.content = 0;
    unit.textureType = 3;
    unit.uScale = 1.5f;
    unit.vScale = 2.5f;
    unit.uScroll = 0.1f;
    unit.vScroll = 0.2f;
    unit.rotateDegrees = 90;
    unit.minFilter = 1;
    unit.magFilter = 2;
    unit.mipFilter = 0;
    unit.anisotropy = 4;
    // The second unit keeps its defaults, so its empty texture name also has to survive the
    // writer.
    pass.units = {unit, zelbench::ManifestUnit()};
    // One constant for each program, with one and six values, so both the program word and the
    // count have to be written correctly.
    pass.constants = {{true, "shadowSoft", {0.04f}}, {false, "bones", {1, 2, 3, 4, 5, 6}}};
    // The second pass has no units or constants. It shows that those of the first pass stay with
    // the first and aren't repeated or moved.
    look.passes = {pass, zelbench::ManifestPass()};
    e.looks = {look};
    out.entities.push_back(e);
    zelbench::ManifestLight light;
    // Both roles are on at once here, while each hand-written light has just one, so the two flags
    // must be stored independently.
    light.shadowLight = true;
    light.followsCamera = true;
    out.lights.push_back(light);

    // Writing to m_path lets TearDown remove the file. If the write fails, the test ends here and
    // doesn't go on to read a missing file.
    ASSERT_TRUE(zelbench::writeManifest(out, m_path));
    zelbench::HouseManifest in;
    std::string why;
    ASSERT_TRUE(zelbench::readManifest(m_path, in, &why)) << why;

    EXPECT_TRUE(in.effects);
    EXPECT_FLOAT_EQ(in.shadowParam, 0.3f);
    EXPECT_FLOAT_EQ(in.shadowSoft, 0.125f);
    ASSERT_EQ(in.pictures.size(), 1u);
    EXPECT_EQ(in.pictures[0].archive, "./Pics/");
    ASSERT_EQ(in.entities.size(), 1u);
    ASSERT_EQ(in.entities[0].looks.size(), 1u);
    const zelbench::ManifestLook& back = in.entities[0].looks[0];
    EXPECT_EQ(back.sub, 2u);
    EXPECT_EQ(back.flags, 0x2100);
    EXPECT_FLOAT_EQ(back.blend, 0.75f);
    EXPECT_EQ(back.material, "Chair/seat");
    EXPECT_EQ(back.group, "Chair");
    ASSERT_EQ(back.passes.size(), 2u);
    const zelbench::ManifestPass& p = back.passes[0];
    // Colours compare exactly, unlike the EXPECT_FLOAT_EQ checks, which allow a few units in the
    // last place. The writer must therefore print enough digits for values such as 0.15 to return
    // as the same float.
    EXPECT_EQ(p.ambient, pass.ambient);
    EXPECT_EQ(p.diffuse, pass.diffuse);
    EXPECT_EQ(p.specular, pass.specular);
    EXPECT_EQ(p.emissive, pass.emissive);
    EXPECT_FLOAT_EQ(p.shininess, 17);
    ASSERT_EQ(p.units.size(), 2u);
    const zelbench::ManifestUnit& u = p.units[0];
    EXPECT_EQ(u.texture, "col_144_12_3");
    EXPECT_EQ(u.textureType, 3);
    EXPECT_FLOAT_EQ(u.uScale, 1.5f);
    EXPECT_FLOAT_EQ(u.vScale, 2.5f);
    EXPECT_FLOAT_EQ(u.uScroll, 0.1f);
    EXPECT_FLOAT_EQ(u.vScroll, 0.2f);
    EXPECT_FLOAT_EQ(u.rotateDegrees, 90);
    EXPECT_EQ(u.minFilter, 1);
    EXPECT_EQ(u.magFilter, 2);
    EXPECT_EQ(u.mipFilter, 0);
    EXPECT_EQ(u.anisotropy, 4u);
    EXPECT_EQ(p.units[1].texture, "");
    ASSERT_EQ(p.constants.size(), 2u);
    EXPECT_TRUE(p.constants[0].fragment);
    EXPECT_EQ(p.constants[0].values, std::vector<float>{0.04f});
    EXPECT_FALSE(p.constants[1].fragment);
    EXPECT_EQ(p.constants[1].name, "bones");
    EXPECT_EQ(p.constants[1].values, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // Would fail if the reader attached the first pass's units to the pass that follows them.
    EXPECT_TRUE(back.passes[1].units.empty());
    ASSERT_EQ(in.lights.size(), 1u);
    EXPECT_TRUE(in.lights[0].shadowLight);
    EXPECT_TRUE(in.lights[0].followsCamera);
}

} // namespace

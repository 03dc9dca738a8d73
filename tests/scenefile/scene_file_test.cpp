// Reading and writing scene files: the golden round trip, the reading rules
// and defaults, the writer's conditions, text encoding, locales and saving.
#include "SceneTestSupport.h"

#include "CHouseSkin.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ZelCore;
using scenetest::FakeEffects;
using scenetest::FakeScene;
using scenetest::TempDir;
using scenetest::dataPath;
using scenetest::readBytes;
using scenetest::writeBytes;

namespace {

// A scene loader wired as the engine wires it, with stand-ins for the
// effects library and the live scene.
struct Loader {
    // Declared before access, which is built on a reference to it. Members are destroyed in
    // reverse order, so the model also outlives access.
    SceneModel model;
    ZelFileAccess access{model};
    CHouseSkin skins;
    // A plain pointer kept so that tests can read the values and call counts. The constructor
    // hands ownership to access, so it must not be deleted here, and the scene below borrows the
    // same object.
    FakeEffects* effects = new FakeEffects;
    FakeScene scene{effects};

    Loader()
    {
        access.setHouseSkin(&skins);
        access.setSceneEffects(std::unique_ptr<SceneEffects>(effects));
        // Passes on what is already known to be present and adds 10001.zip alone. Tests count on
        // other product packages, such as missing.zip or chair.zip, being reported as absent.
        access.setResourceCheck([](const std::string& name, bool known) {
            return known || name == "10001.zip";
        });
    }

    // The scene that loading the golden scene builds: which objects exist,
    // with how many sub-entities, and the look of the highlighted one.
    void buildGoldenScene()
    {
        scene.entities = {{"10001_2", 2}, {"house_house", 1}, {"pic_1", 1},
                          {"沙发_2", 1},  {"light_1", 1},     {"light_2", 1}};
        // Only sub-entity 0 of 10001_2 gets a look of its own. Sub-entity 1 and the other objects
        // answer with a default look.
        SubEntityLook lit;
        lit.halo = true;
        lit.lighttype = 2;
        lit.anisotropy = 4;
        lit.shininess = 25.0f;
        lit.brightness = 1.5f;
        lit.ssoft = 0.2f;
        lit.slight = 0.6f;
        scene.looks[{"10001_2", 0}] = lit;
        // The lights come from the records just read, so the scene file has to be read before this
        // is called. Otherwise the live scene has no lights.
        scene.takeLightsFrom(access.records());
    }

    bool read(const std::string& path) { return access.readSceneFile(path); }
    bool write(const std::string& path) { return access.writeXmlFile(path.c_str(), scene); }
};

std::string goldenBytes()
{
    return readBytes(dataPath("full_scene_golden.osm"));
}

// Loads `input` as "<dir>/in/demo_house.osm" and saves it as
// "<dir>/out/demo_house.osm"; returns the bytes written.
std::string loadAndSave(const std::string& input, const TempDir& dir)
{
    // Input and output share one file name in two folders. Saving under another name would rename
    // the house package in the records and change the bytes written.
    std::filesystem::create_directories(dir.file("in"));
    std::filesystem::create_directories(dir.file("out"));
    writeBytes(dir.file("in/demo_house.osm"), input);
    // A new loader for each call, so a second pass can only know what the first one wrote to disk.
    Loader loader;
    // EXPECT is used because ASSERT needs a function returning void. After a failed read the run
    // goes on, and the comparison in the caller reports the difference as well.
    EXPECT_TRUE(loader.read(dir.file("in/demo_house.osm"))) << loader.access.lastError();
    loader.buildGoldenScene();
    EXPECT_TRUE(loader.write(dir.file("out/demo_house.osm"))) << loader.access.lastError();
    return readBytes(dir.file("out/demo_house.osm"));
}

// Compares whole files but reports only the surroundings of the first difference, since gtest
// would otherwise print both texts in full.
void expectSameText(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return;
    // When one text is a prefix of the other, this stops at the length of the shorter one, which
    // is then the reported position.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    // Starts 80 bytes before the difference, or at the beginning: a difference at byte 500 shows
    // from 420, one at byte 50 from 0. The start never passes the end of either text, so substr
    // cannot throw.
    const std::size_t from = at > 80 ? at - 80 : 0;
    // The files are in GB2312 and are converted to be readable in the message. A cut through the
    // middle of a character affects the message only, not the comparison.
    ADD_FAILURE() << "files differ at byte " << at << "\nexpected: ..."
                  << ZelPlatform::gbToUtf8(expected.substr(from, 200)) << "\nactual:   ..."
                  << ZelPlatform::gbToUtf8(actual.substr(from, 200));
}

} // namespace

TEST(SceneFileGolden, LoadThenSaveGivesTheGoldenBytes)
{
    TempDir dir;
    expectSameText(goldenBytes(), loadAndSave(readBytes(dataPath("full_scene_in.osm")), dir));
}

TEST(SceneFileGolden, SavingTheGoldenFileAgainChangesNoByte)
{
    TempDir first, second;
    // The first result is compared with the golden file and the second with the first, so both the
    // stored bytes and the settling of repeated saves are checked.
    const std::string once = loadAndSave(goldenBytes(), first);
    const std::string twice = loadAndSave(once, second);
    expectSameText(goldenBytes(), once);
    expectSameText(once, twice);
}

TEST(SceneFileGolden, AHandWrittenSceneIsSavedAsTheFormatPrescribes)
{
    // Both files are written by hand: the input in no particular order and
    // with values left out, the expected output from the file format (write
    // order, "%f" numbers, defaults of what was left out, unused resources
    // and childless skin sets dropped).
    TempDir dir;
    std::filesystem::create_directories(dir.file("in"));
    std::filesystem::create_directories(dir.file("out"));
    writeBytes(dir.file("in/small.osm"), readBytes(dataPath("small_scene_in.osm")));
    SceneModel model;
    ZelFileAccess access(model);
    CHouseSkin skins;
    FakeEffects* effects = new FakeEffects;
    // The live scene stays empty: it answers that no object and no light exists. The expected file
    // therefore holds what the writer makes of the records without any live values.
    FakeScene scene{effects};
    access.setHouseSkin(&skins);
    access.setSceneEffects(std::unique_ptr<SceneEffects>(effects));
    ASSERT_TRUE(access.readSceneFile(dir.file("in/small.osm"))) << access.lastError();
    ASSERT_TRUE(access.writeXmlFile(dir.file("out/small.osm").c_str(), scene)) << access.lastError();
    expectSameText(readBytes(dataPath("small_scene_golden.osm")), readBytes(dir.file("out/small.osm")));
}

// ---- Numbers under a decimal-comma locale ---------------------------------

namespace {

// Switches the whole process to de_DE.UTF-8, compiling the locale into a
// folder of the build when the system does not have it.
class GermanLocale {
public:
    // Tries the installed locale first. Failing that, it compiles one, points LOCPATH at it and
    // tries again; active() tells whether either way worked.
    GermanLocale()
    {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            m_active = true;
            return;
        }
        const std::string dir = std::string(ZEL_TEST_BUILD_DIR) + "/test-locales";
        std::filesystem::create_directories(dir);
        // The LC_NUMERIC file marks a finished locale, so a later run uses the folder without
        // compiling again.
        if (!std::filesystem::exists(dir + "/de_DE.UTF-8/LC_NUMERIC")) {
            // Built aside and moved into place, so that test processes
            // running side by side never see a half-built locale.
            const std::string aside = dir + "/building-" + std::to_string(::getpid());
            // The process id in the folder name keeps parallel processes from compiling into the
            // same place. The exit status is not used, because the setlocale call below shows
            // whether a usable locale came out.
            const std::string cmd = "localedef -i de_DE -f UTF-8 '" + aside + "' >/dev/null 2>&1";
            (void)std::system(cmd.c_str());
            std::error_code ec;
            // If another process moved its locale into place first, this rename fails, which is
            // fine because that one is complete. The next line then clears the leftover folder,
            // and after a successful rename it finds nothing to remove.
            std::filesystem::rename(aside, dir + "/de_DE.UTF-8", ec);
            std::filesystem::remove_all(aside, ec);
        }
        ::setenv("LOCPATH", dir.c_str(), 1);
        m_usedLocPath = true;
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale()
    {
        // The locale belongs to the whole process, so it is put back to "C" for the tests that run
        // afterwards.
        std::setlocale(LC_ALL, "C");
        if (m_usedLocPath)
            ::unsetenv("LOCPATH");
    }
    bool active() const { return m_active; }

private:
    bool m_active = false;
    bool m_usedLocPath = false;
};

} // namespace

TEST(SceneFileLocale, DecimalCommaLocaleGivesTheSameBytes)
{
    GermanLocale german;
    // Without the locale the test would pass without having shown anything, so it is marked as
    // skipped.
    if (!german.active())
        GTEST_SKIP() << "de_DE.UTF-8 is not available and localedef could not build it";
    char probe[32];
    std::snprintf(probe, sizeof(probe), "%f", 1.5);
    // Proves that the C library now prints a decimal comma. Only then does an unchanged output
    // file say something about the writer.
    ASSERT_STREQ("1,500000", probe) << "the locale does not use a decimal comma";

    TempDir first, second;
    const std::string once = loadAndSave(readBytes(dataPath("full_scene_in.osm")), first);
    expectSameText(goldenBytes(), once);
    // The second pass reads numbers written under this locale, so reading and writing are both
    // covered.
    expectSameText(once, loadAndSave(once, second));
}

TEST(SceneFileLocale, NumbersWithACommaAreRefusedUnderEveryLocale)
{
    // There is no skip here: if the locale cannot be had, the test runs under the one in force,
    // where a comma must be refused too.
    GermanLocale german;
    TempDir dir;
    writeBytes(dir.file("s.osm"), "<oe_scene verison=\"1.0\"><cameras><camera name=\"c\" "
                                  "FOV=\"0,5\" /></cameras></oe_scene>");
    Loader loader;
    EXPECT_FALSE(loader.read(dir.file("s.osm")));
    // The error has to name the attribute that could not be read, not just report a failure.
    EXPECT_NE(std::string::npos, loader.access.lastError().find("FOV"));
}

// ---- Text encoding ------------------------------------------------------------

TEST(SceneFileText, ChineseNamesAreUtf8InMemoryAndGb2312OnDisk)
{
    Loader loader;
    ASSERT_TRUE(loader.read(dataPath("full_scene_in.osm"))) << loader.access.lastError();
    ZelSceneInfo& info = loader.access.records();

    ASSERT_NE(nullptr, info.findEntity("沙发_2"));
    EXPECT_STREQ("沙发.mesh", info.findEntity("沙发_2")->entity->meshFile);
    ASSERT_NE(nullptr, info.findResource("沙发.zip"));
    ASSERT_EQ(3u, info.lights.size());
    EXPECT_STREQ("灯光节点", info.lights[1]->nodeName);
    // The skin names appear in file order, and they too arrive as UTF-8.
    EXPECT_EQ((std::vector<std::string>{"客厅方案", "empty"}), loader.skins.getSkinAlias());
    EXPECT_STREQ("墙纸01.jpg", loader.skins.getHouseInfo()[0]->skins[0]->texture);

    loader.buildGoldenScene();
    TempDir dir;
    ASSERT_TRUE(loader.write(dir.file("demo_house.osm")));
    const std::string written = readBytes(dir.file("demo_house.osm"));
    for (const char* name : {"沙发_2", "灯光节点", "客厅方案", "墙纸01.jpg"}) {
        // Each name is looked for in both encodings. Finding the GB2312 bytes alone would not rule
        // out a second place where the name was written unconverted.
        EXPECT_NE(std::string::npos, written.find(ZelPlatform::utf8ToGb(name))) << name;
        EXPECT_EQ(std::string::npos, written.find(name)) << name << " written as UTF-8";
    }
}

TEST(SceneFileText, Utf8DocumentWithByteOrderMarkIsReadAsUtf8)
{
    TempDir dir;
    // There is no XML declaration, so the byte-order mark in front is the only statement about the
    // encoding.
    writeBytes(dir.file("u.osm"), "\xEF\xBB\xBF<oe_scene verison=\"1.0\"><entities>"
                                  "<entity name=\"沙发_9\" filename=\"沙发.mesh\" />"
                                  "</entities></oe_scene>");
    Loader loader;
    ASSERT_TRUE(loader.read(dir.file("u.osm"))) << loader.access.lastError();
    EXPECT_NE(nullptr, loader.access.records().findEntity("沙发_9"));
}

// A file that says it is UTF-8 is read as its bytes are: UTF-8 when they
// are, else as GB2312 (an editor that kept the declaration but saved in the
// old code page). The names never come out as replacement characters.
TEST(SceneFileText, AUtf8DeclarationOverGb2312TextIsReadAsItsBytesAre)
{
    // 沙发 and 客厅 in GB2312, byte by byte.
    const std::string sofaGb = "\xC9\xB3\xB7\xA2";
    const std::string roomGb = "\xBF\xCD\xCC\xFC";
    // The same two words in UTF-8, with three bytes for each character where GB2312 has two. Being
    // spelled as bytes, they do not depend on how this source file is encoded.
    const std::string sofaUtf8 = "\xE6\xB2\x99\xE5\x8F\x91";
    const std::string roomUtf8 = "\xE5\xAE\xA2\xE5\x8E\x85";
    // Puts the words into an object name, a mesh name, a skin name and a texture, so a value taken
    // over without conversion shows up in one of the checks below.
    const auto body = [](const std::string& sofa, const std::string& room) {
        return "<oe_scene verison=\"1.0\"><entities><entity name=\"" + sofa + "_9\" filename=\"" + sofa
             + ".mesh\" /></entities><skins><house name=\"" + room + "\"><entity subidx=\"0\" name=\"" + sofa
             + "_9\" texture=\"" + room + ".jpg\" /></house></skins></oe_scene>";
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The declaration varies in case, quotes and presence, and the bytes vary independently of it.
    // All five must give the same UTF-8 names in memory.
    const Case cases[] = {
        {"GB2312 under a UTF-8 declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + body(sofaGb, roomGb)},
        {"GB2312 under a lower-case utf-8 declaration in single quotes",
         "<?xml version='1.0' encoding='utf-8'?>" + body(sofaGb, roomGb)},
        {"GB2312 after a UTF-8 byte-order mark", "\xEF\xBB\xBF" + body(sofaGb, roomGb)},
        {"UTF-8 under a UTF-8 declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body(sofaUtf8, roomUtf8)},
        {"GB2312 without a declaration", body(sofaGb, roomGb)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeBytes(dir.file("g.osm"), c.bytes);
        Loader loader;
        ASSERT_TRUE(loader.read(dir.file("g.osm"))) << loader.access.lastError();
        const ZelSceneInfo& info = loader.access.records();
        ASSERT_EQ(1u, info.entities.size());
        EXPECT_EQ(sofaUtf8 + "_9", std::string(info.entities[0]->entity->name));
        EXPECT_EQ(sofaUtf8 + ".mesh", std::string(info.entities[0]->entity->meshFile));
        EXPECT_EQ(std::vector<std::string>{roomUtf8}, loader.skins.getSkinAlias());
        ASSERT_FALSE(loader.skins.getHouseInfo().empty());
        // Checked before the indexing in the next line, because a skin read without its record
        // would otherwise make the test crash instead of fail.
        ASSERT_FALSE(loader.skins.getHouseInfo()[0]->skins.empty());
        EXPECT_EQ(roomUtf8 + ".jpg", std::string(loader.skins.getHouseInfo()[0]->skins[0]->texture));

        // Written back in the stored code page, as every scene file is.
        loader.scene.entities = {{sofaUtf8 + "_9", 1}};
        ASSERT_TRUE(loader.write(dir.file("back.osm")));
        const std::string written = readBytes(dir.file("back.osm"));
        EXPECT_NE(std::string::npos, written.find("name=\"" + sofaGb + "_9\"")) << written;
        // A saved scene has no XML declaration, so a question mark in it can only be a character
        // that could not be converted.
        EXPECT_EQ(std::string::npos, written.find('?')) << "a name was written with characters lost";
    }
}

// ---- Reading rules and defaults ----------------------------------------------------

namespace {

// Wraps the body in a root with a version; without one the products would be derived from the
// objects. The returned reference points into the loader and is valid only while that lives. A
// failed read is reported, but the records are still returned.
ZelSceneInfo& readInto(Loader& loader, const TempDir& dir, const std::string& body)
{
    writeBytes(dir.file("t.osm"), "<oe_scene verison=\"1.0\">" + body + "</oe_scene>");
    EXPECT_TRUE(loader.read(dir.file("t.osm"))) << loader.access.lastError();
    return loader.access.records();
}

} // namespace

// For each attribute only one word changes the default: "false" makes the object invisible, "no"
// stops it casting shadows, "yes" makes it receive them. The attribute hidden thus works against
// its name: hidden="true" leaves the object visible.
TEST(SceneFileRead, EntityFlagsFollowTheirWordsWhateverTheCase)
{
    struct Case {
        const char* attributes;
        bool visible, castShadows, receiveShadows;
    };
    const Case cases[] = {
        {"", true, true, false},
        {"hidden=\"false\"", false, true, false},
        {"hidden=\"FALSE\"", false, true, false},
        {"hidden=\"true\"", true, true, false},
        {"hidden=\"no\"", true, true, false},
        {"CastShadows=\"no\"", true, false, false},
        {"CastShadows=\"No\"", true, false, false},
        {"CastShadows=\"false\"", true, true, false},
        {"ReceiveShadows=\"yes\"", true, true, true},
        {"ReceiveShadows=\"YES\"", true, true, true},
        {"ReceiveShadows=\"true\"", true, true, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Loader loader;
        ZelSceneInfo& info = readInto(loader, dir, std::string("<entities><entity name=\"e\" ")
                                                       + c.attributes + " /></entities>");
        ASSERT_EQ(1u, info.entities.size()) << c.attributes;
        const ZelEntityFix* e = info.entities[0]->entity.get();
        EXPECT_EQ(c.visible, e->visible) << c.attributes;
        EXPECT_EQ(c.castShadows, e->castShadows) << c.attributes;
        EXPECT_EQ(c.receiveShadows, e->receiveShadows) << c.attributes;
        EXPECT_EQ(ENTITY_READ, e->flags & ENTITY_READ);
    }
}

// Bit 0x1 marks an object read from a file, a billboard child adds 0x2 and an areades child 0x4.
// Object d has both and gets 0x1 + 0x2 + 0x4 = 0x7. The class created must match the bits, which
// the casts check.
TEST(SceneFileRead, EntityKindComesFromItsMarkerChildren)
{
    TempDir dir;
    Loader loader;
    ZelSceneInfo& info = readInto(loader, dir,
                                  "<entities><entity name=\"a\" />"
                                  "<entity name=\"b\"><billboard /></entity>"
                                  "<entity name=\"c\"><areades /></entity>"
                                  "<entity name=\"d\"><areades /><billboard /></entity></entities>");
    ASSERT_EQ(4u, info.entities.size());
    EXPECT_EQ(0x1u, info.entities[0]->entity->flags);
    EXPECT_EQ(0x3u, info.entities[1]->entity->flags);
    EXPECT_NE(nullptr, dynamic_cast<ZelEntityBillBoard*>(info.entities[1]->entity.get()));
    EXPECT_EQ(0x5u, info.entities[2]->entity->flags);
    EXPECT_NE(nullptr, dynamic_cast<ZelEntityDes*>(info.entities[2]->entity.get()));
    EXPECT_EQ(0x7u, info.entities[3]->entity->flags);
    EXPECT_NE(nullptr, dynamic_cast<ZelEntityDesWithBillBoard*>(info.entities[3]->entity.get()));
}

TEST(SceneFileRead, MissingValuesTakeTheirDefaults)
{
    TempDir dir;
    Loader loader;
    ZelSceneInfo& info = readInto(
        loader, dir,
        "<entities><entity name=\"e\"><position x=\"1\" /><subentities><subentity /></subentities>"
        "</entity></entities>"
        "<lights><light name=\"n\" parent=\"light_1\" type=\"omni\" inner=\"5\" /></lights>"
        "<cameras><camera name=\"c\" /></cameras>");
    const ZelEntityFix* e = info.entities.at(0)->entity.get();
    // Only x was given, and the missing y and z become 0.
    EXPECT_EQ(Ogre::Vector3(1, 0, 0), e->position);
    EXPECT_EQ(Ogre::Quaternion::IDENTITY, e->orientation);
    // A missing scale is read as zero and not as one, while the missing orientation above becomes
    // the identity.
    EXPECT_EQ(Ogre::Vector3::ZERO, e->scale);
    EXPECT_STREQ("", e->parent);

    const ZelEntityEffect* fx = info.effects.at(0);
    EXPECT_EQ("e", fx->name);
    // The subentity has no attributes at all. Its record takes the name of the object around it
    // and index 0.
    EXPECT_EQ(0, fx->index);
    EXPECT_EQ("", fx->material);
    EXPECT_FALSE(fx->clone);
    EXPECT_FALSE(fx->halo);
    EXPECT_EQ(0, fx->type);
    EXPECT_EQ(0, fx->lighttype);
    EXPECT_EQ(0, fx->coltex);
    // Anisotropy, brightness and blend have defaults other than zero. A change to one of them
    // alters how files that leave the value out are read.
    EXPECT_EQ(10, fx->anisotropy);
    EXPECT_FLOAT_EQ(1.0f, fx->brightness);
    EXPECT_FLOAT_EQ(0.1f, fx->blend);
    EXPECT_FLOAT_EQ(0.0f, fx->shininess);
    EXPECT_EQ(Ogre::ColourValue::ZERO, fx->diffuse);

    const ZelLight* l = info.lights.at(0);
    // The light has inner="5" but is of type omni, so the angle stays 0.
    EXPECT_FLOAT_EQ(0.0f, l->innerAngle) << "angles are read for spotlights only";
    EXPECT_FALSE(l->on);
    EXPECT_TRUE(l->castShadows);
    // For a light a missing orientation gives four zeros, unlike the identity an object gets.
    EXPECT_EQ(Ogre::Quaternion(0, 0, 0, 0), l->orientation);

    const ZelCamera* c = info.cameras.at(0);
    EXPECT_FLOAT_EQ(0.05f, c->nearClip);
    EXPECT_FLOAT_EQ(100.0f, c->farClip);
    EXPECT_FLOAT_EQ(0.0f, c->fovY);
    EXPECT_FALSE(c->hasAnimation);
    // A camera without an animations element has no animation object, so the pointer must be
    // tested before use.
    EXPECT_EQ(nullptr, c->animation);
}

// The type word is matched whatever its case: omni is 0, directional 1 and spot 2. Unknown words
// such as "point" and the empty text fall back to 0.
TEST(SceneFileRead, LightTypesAndSwitches)
{
    struct Case {
        const char* type;
        int expected;
    };
    const Case cases[] = {{"omni", 0}, {"Spot", 2}, {"DIRECTIONAL", 1}, {"point", 0}, {"", 0}};
    for (const Case& c : cases) {
        TempDir dir;
        Loader loader;
        ZelSceneInfo& info = readInto(loader, dir,
                                      std::string("<lights><light name=\"n\" type=\"") + c.type
                                          + "\" on=\"TRUE\" CastShadows=\"NO\" inner=\"12\" "
                                            "outer=\"24\"><color r=\"1\" g=\"0.5\" b=\"0.25\" />"
                                            "</light></lights>");
        const ZelLight* l = info.lights.at(0);
        EXPECT_EQ(c.expected, l->type) << c.type;
        EXPECT_TRUE(l->on);
        EXPECT_FALSE(l->castShadows);
        // The angle is given in every case but kept for type 2 only.
        EXPECT_FLOAT_EQ(c.expected == 2 ? 24.0f : 0.0f, l->outerAngle) << c.type;
        // The colour has no a attribute, and the missing alpha becomes 0, not 1.
        EXPECT_EQ(Ogre::ColourValue(1, 0.5f, 0.25f, 0), l->diffuse);
    }
}

// The object brings two records of its own and the effects element three. The result is three and
// not five, because the top-level element replaces what the objects recorded.
TEST(SceneFileRead, TopLevelEffectsReplaceTheObjectsRecords)
{
    TempDir dir;
    Loader loader;
    ZelSceneInfo& info = readInto(
        loader, dir,
        "<entities><entity name=\"a\"><subentities><subentity index=\"0\" material=\"m1\" />"
        "<subentity index=\"1\" material=\"m2\" /></subentities></entity></entities>"
        "<effects><effectsingle name=\"a\" subidx=\"2\" material=\"shared\" />"
        "<effectsingle name=\"b\" index=\"0\" material=\"shared\" />"
        "<x name=\"c\" index=\"0\" material=\"own\" /></effects>");
    ASSERT_EQ(3u, info.effects.size());
    EXPECT_EQ("a", info.effects[0]->name);
    // The record was written with subidx instead of index, and both spellings fill the same field.
    EXPECT_EQ(2, info.effects[0]->index);
    // The third child is called x and is still read as an effect record.
    EXPECT_EQ("c", info.effects[2]->name);
    ASSERT_EQ(1u, loader.access.sharedMaterials().size());
    // Lists the objects by material. "m1" and "m2" went with the replaced records, and "own" is
    // not listed here.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), loader.access.sharedMaterials()["shared"]);
    // Each kind of element read sets a bit, so the value also proves that no lights, cameras or
    // other content was noted.
    EXPECT_EQ(CONTENT_ENTITIES | CONTENT_EFFECTS, loader.access.fileContent());
}

TEST(SceneFileRead, ResourcesKnowWhereTheyLieAndWhetherTheyArePresent)
{
    TempDir dir;
    Loader loader;
    ZelSceneInfo& info = readInto(
        loader, dir,
        "<resourcesgroup><resource path=\"Module/Mesh/\" name=\"10001.zip\">"
        "<entity name=\"10001_2\" mesh=\"10001.mesh\" /><entity name=\"10001_3\" mesh=\"10001.mesh\" />"
        "</resource><resource name=\"h.zip\" /><resource path=\"User/UserZip/\" name=\"u.zip\" />"
        "<resource path=\"Module/Mesh/\" name=\"missing.zip\" /></resourcesgroup>");
    ASSERT_EQ(4u, info.resources.size());
    // 10001.zip is present because the check set up in Loader names it, while missing.zip in the
    // same folder is refused.
    EXPECT_TRUE(info.resources[0]->present);
    EXPECT_EQ((std::vector<std::string>{"10001_2", "10001_3"}), info.resources[0]->entityNames);
    // Mesh names run parallel to the entity names, so the same mesh appears once for each object
    // that uses it.
    EXPECT_EQ((std::vector<std::string>{"10001.mesh", "10001.mesh"}), info.resources[0]->meshNames);
    // The element had no path attribute. noPath records that, and the path itself is an empty
    // string.
    EXPECT_TRUE(info.resources[1]->noPath);
    EXPECT_STREQ("", info.resources[1]->path);
    EXPECT_TRUE(info.resources[2]->present) << "the user's own library counts as present";
    EXPECT_FALSE(info.resources[3]->present);
    EXPECT_FALSE(info.resources[3]->loaded);
}

// A house whose files were renamed together (MyPlace.osm beside
// MyPlace.zip) still records the package it was written with. The package
// its records name is taken when it lies beside the scene file, else the one
// the house's rule names there (the scene file's name with ".zip"); without
// either, the rule's is the one missing. A save records the package taken.
TEST(SceneFileRead, TheHousePackageIsTheOneRecordedWhenThereElseTheOneTheHousesRuleNames)
{
    // The resource with the empty path is the house package, the one under Module/Mesh/ an
    // ordinary product. Only the first may be exchanged for a package named after the scene file.
    const std::string scene = "<oe_scene verison=\"1.0\"><resourcesgroup>"
                              "<resource path=\"\" name=\"DemoHouse.zip\"><entity name=\"house_house\" "
                              "mesh=\"DemoHouse.mesh\" /></resource>"
                              "<resource path=\"Module/Mesh/\" name=\"10001.zip\"><entity name=\"10001_2\" "
                              "mesh=\"10001.mesh\" /></resource></resourcesgroup></oe_scene>";
    const struct {
        const char* what;
        std::vector<std::string> beside;   // the packages beside MyPlace.osm
        const char* taken;
        bool present;
    } cases[] = {
        {"the recorded one there", {"DemoHouse.zip"}, "DemoHouse.zip", true},
        {"both there", {"DemoHouse.zip", "MyPlace.zip"}, "DemoHouse.zip", true},
        {"only the rule's there", {"MyPlace.zip"}, "MyPlace.zip", true},
        {"neither there", {}, "MyPlace.zip", false},
        {"only a package of another name there", {"Other.zip"}, "MyPlace.zip", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeBytes(dir.file("MyPlace.osm"), scene);
        // The content is plain text and not an archive, so the result can only depend on the file
        // being there.
        for (const std::string& package : c.beside)
            writeBytes(dir.file(package), "a package");
        Loader loader;
        ASSERT_TRUE(loader.read(dir.file("MyPlace.osm"))) << loader.access.lastError();
        const ZelSceneInfo& info = loader.access.records();
        ASSERT_EQ(2u, info.resources.size());
        EXPECT_STREQ(c.taken, info.resources[0]->name);
        EXPECT_EQ(c.present, info.resources[0]->present);
        EXPECT_TRUE(info.resources[0]->noPath);
        EXPECT_EQ((std::vector<std::string>{"house_house"}), info.resources[0]->entityNames);
        EXPECT_STREQ("10001.zip", info.resources[1]->name) << "a product keeps its name";

        // Both objects are put into the live scene, so that their packages count as in use and are
        // written.
        loader.scene.entities = {{"house_house", 1}, {"10001_2", 1}};
        // Saved over the file it was read from. The scene name does not change, so the save itself
        // gives no reason to rename the package.
        ASSERT_TRUE(loader.write(dir.file("MyPlace.osm"))) << loader.access.lastError();
        const std::string saved = readBytes(dir.file("MyPlace.osm"));
        EXPECT_NE(std::string::npos, saved.find(std::string("<resource path=\"\" name=\"") + c.taken + "\">"))
            << saved;
        // The file now records the package taken, and reading it again must arrive at the same
        // one.
        ASSERT_TRUE(loader.read(dir.file("MyPlace.osm"))) << loader.access.lastError();
        EXPECT_STREQ(c.taken, loader.access.records().resources[0]->name);
    }

    // A scene file not renamed keeps the package its records name.
    TempDir dir;
    // Here the recorded name and the one derived from the scene file are both DemoHouse.zip. It
    // does not lie beside the file, so it is named but not present.
    writeBytes(dir.file("DemoHouse.osm"), scene);
    Loader loader;
    ASSERT_TRUE(loader.read(dir.file("DemoHouse.osm"))) << loader.access.lastError();
    EXPECT_STREQ("DemoHouse.zip", loader.access.records().resources[0]->name);
    EXPECT_FALSE(loader.access.records().resources[0]->present);
}

// A scene file may have any name the system allows (255 bytes): a house
// whose scene file and package have names of 245 and 255 bytes is read,
// saved under its own name and read again, its package named after it.
TEST(SceneFileRead, ASceneFileWithTheLongestNameIsReadAndSaved)
{
    for (const std::size_t length : {std::size_t(210), std::size_t(245), std::size_t(255)}) {
        SCOPED_TRACE(length);
        TempDir dir;
        // The four characters of the extension are taken off, so the whole file name has exactly
        // the given length: 255 gives 251 letters and ".osm".
        const std::string base = std::string(length - 4, 'L');
        writeBytes(dir.file(base + ".osm"),
                   "<oe_scene verison=\"1.0\"><resourcesgroup><resource path=\"\" name=\"DemoHouse.zip\">"
                   "<entity name=\"house_house\" mesh=\"DemoHouse.mesh\" /></resource></resourcesgroup></oe_scene>");
        // The recorded DemoHouse.zip does not exist, so this package named after the scene file is
        // the one taken.
        writeBytes(dir.file(base + ".zip"), "a package");
        Loader loader;
        ASSERT_TRUE(loader.read(dir.file(base + ".osm"))) << loader.access.lastError();
        EXPECT_EQ(base, loader.access.records().sceneName);
        ASSERT_EQ(1u, loader.access.records().resources.size());
        EXPECT_EQ(base + ".zip", std::string(loader.access.records().resources[0]->name));
        EXPECT_TRUE(loader.access.records().resources[0]->present);

        loader.scene.entities = {{"house_house", 1}};
        // At 255 bytes the name has no room for a suffix, so a temporary file beside the target
        // cannot be named by appending to it.
        ASSERT_TRUE(loader.write(dir.file(base + ".osm"))) << loader.access.lastError();
        EXPECT_NE(std::string::npos, readBytes(dir.file(base + ".osm")).find("name=\"" + base + ".zip\""));
        // Counts what the save left in the folder. A temporary file not cleaned up would make it
        // three.
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(2u, files) << "only the scene file and its package are in the folder";

        Loader again;
        ASSERT_TRUE(again.read(dir.file(base + ".osm"))) << again.access.lastError();
        EXPECT_EQ(base + ".zip", std::string(again.access.records().resources[0]->name));
    }
}

// The root has no version attribute, so the reader makes the product list itself. Meshes found in
// the scene's own group go to the house package old.zip; any other mesh gives a package of its own
// name, here chair.zip.
TEST(SceneFileRead, VersionlessFileDerivesItsProductsFromTheObjects)
{
    TempDir dir;
    writeBytes(dir.file("old.osm"), "<oe_scene><entities>"
                                    "<entity name=\"h\" filename=\"house.mesh\" />"
                                    "<entity name=\"a\" filename=\"chair.mesh\" />"
                                    "<entity name=\"b\" filename=\"chair.mesh\" />"
                                    "<entity name=\"w\" filename=\"wall.mesh\" />"
                                    "</entities></oe_scene>");
    Loader loader;
    loader.access.setGroupFileCheck([](const std::string& group, const std::string& file) {
        // The group is the scene file's name without its extension. Answering true for house.mesh
        // and wall.mesh makes h and w parts of the house, though they are not neighbours in the
        // file.
        return group == "old" && (file == "house.mesh" || file == "wall.mesh");
    });
    ASSERT_TRUE(loader.read(dir.file("old.osm"))) << loader.access.lastError();
    const ZelSceneInfo& info = loader.access.records();
    ASSERT_EQ(2u, info.resources.size());
    EXPECT_STREQ("old.zip", info.resources[0]->name);
    EXPECT_TRUE(info.resources[0]->present);
    EXPECT_EQ((std::vector<std::string>{"h", "w"}), info.resources[0]->entityNames);
    EXPECT_STREQ("chair.zip", info.resources[1]->name);
    EXPECT_STREQ("Module/Mesh/", info.resources[1]->path);
    // Both objects use chair.mesh and share one resource record instead of getting one each.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), info.resources[1]->entityNames);
    // chair.zip is not present because the check in Loader accepts only 10001.zip by name.
    EXPECT_FALSE(info.resources[1]->present);
}

// The values of the later animation win while its key frames are added to the earlier ones. That
// gives the name "second", no loop, and the keys at times 1 and 2.
TEST(SceneFileRead, SeveralAnimationsOfOneCameraFillOneAnimation)
{
    TempDir dir;
    Loader loader;
    ZelSceneInfo& info = readInto(
        loader, dir,
        "<cameras><camera name=\"CameraTrack\"><animations>"
        "<animation name=\"first\" loop=\"true\" length=\"3\"><keyframe time=\"1\" /></animation>"
        "<animation name=\"second\" loop=\"false\"><keyframe time=\"2\"><position x=\"4\" />"
        "</keyframe></animation></animations></camera></cameras>");
    const ZelNodeAnimation* a = info.cameras.at(0)->animation.get();
    ASSERT_NE(nullptr, a);
    EXPECT_STREQ("second", a->name);
    EXPECT_FALSE(a->loop);
    // The second animation has no length, and the missing value resets the 3 of the first to 0.
    EXPECT_FLOAT_EQ(0.0f, a->length);
    ASSERT_EQ(2u, a->keys.size());
    EXPECT_FLOAT_EQ(2.0f, a->keys[1].time);
    EXPECT_EQ(Ogre::Vector3(4, 0, 0), a->keys[1].translate);
    // A key frame without a rotation gets four zeros, not the identity.
    EXPECT_EQ(Ogre::Quaternion(0, 0, 0, 0), a->keys[0].rotation);
}

TEST(SceneFileRead, ShadowValuesReachTheEffectsLibraryOnlyWhenPresent)
{
    TempDir dir;
    Loader loader;
    readInto(loader, dir, "<Shadow soft=\"0.25\" />");
    // The element has only soft. Calling the other setter with a default would overwrite the value
    // the effects library already has, so its counter must stay 0.
    EXPECT_EQ(0, loader.effects->setParamCalls);
    EXPECT_EQ(1, loader.effects->setSoftCalls);
    EXPECT_FLOAT_EQ(0.25f, loader.effects->shadowSoft);
}

TEST(SceneFileRead, LineEndsOfEveryKindReachTheParserAsLineFeeds)
{
    struct Case {
        const char* text;
        const char* comment;
    };
    // A CR LF pair becomes one line feed, and a CR without a following LF becomes one as well. In
    // the mixed case CR, CR LF gives two, and LF, CR gives two more. The last case also ends the
    // document with a lone CR.
    const Case cases[] = {
        {"<a><!--x\ny\nz--></a>", "x\ny\nz"},
        {"<a><!--x\r\ny\r\nz--></a>", "x\ny\nz"},
        {"<a><!--x\ry\rz--></a>", "x\ny\nz"},
        {"<a><!--x\r\r\ny\n\rz--></a>", "x\n\ny\n\nz"},
        {"<a><!--\r--></a>\r", "\n"},
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        ASSERT_TRUE(parseSceneDocument(c.text, doc, nullptr)) << c.text;
        // The comment is the only child of the root, and its text shows the line ends exactly as
        // the parser received them.
        const TiXmlNode* comment = doc.RootElement()->FirstChild();
        ASSERT_NE(comment, nullptr);
        ASSERT_NE(comment->ToComment(), nullptr);
        EXPECT_STREQ(c.comment, comment->Value());
    }
}

// The first object lands on the given point and the others keep their distance to it. Moving (10,
// 0, 5) to (1, 2, 3) is a shift of (-9, 2, -2), which takes (12, 1, 5) to (3, 3, 3).
TEST(SceneFileRead, ParsePiecesOffsetAGroupOntoAPoint)
{
    TiXmlDocument doc;
    ASSERT_TRUE(parseSceneDocument("<entities><entity name=\"a\"><position x=\"10\" y=\"0\" z=\"5\" />"
                                   "</entity><entity name=\"b\"><position x=\"12\" y=\"1\" z=\"5\" />"
                                   "</entity></entities>",
                                   doc, nullptr));
    SceneModel model;
    ZelFileAccess access(model);
    OwnedList<ZelEntityNode> nodes;
    OwnedList<ZelEntityEffect> effects;
    // No scene file is read in this test, so the version is set by hand.
    access.records().version = "1.0";
    ASSERT_TRUE(access.parseEntity(doc.RootElement(), nodes, effects, Ogre::Vector3(1, 2, 3)));
    ASSERT_EQ(2u, nodes.size());
    EXPECT_EQ(Ogre::Vector3(1, 2, 3), nodes[0]->entity->position);
    EXPECT_EQ(Ogre::Vector3(3, 3, 3), nodes[1]->entity->position);
}

// ---- Writing ------------------------------------------------------------------------

TEST(SceneFileWrite, SceneMadeFromNothingHasNoColoursOrShadow)
{
    Loader loader;
    TempDir dir;
    ASSERT_TRUE(loader.write(dir.file("new.osm")));
    EXPECT_EQ("<oe_scene verison=\"1.0\">\n"
              "    <sceneManager type=\"1\" />\n"
              "    <resourcesgroup />\n"
              "    <entities />\n"
              "    <lights />\n"
              "    <skins />\n"
              "    <cameras />\n"
              "</oe_scene>\n",
              readBytes(dir.file("new.osm")));
}

TEST(SceneFileWrite, LightsAreRebuiltFromTheSceneAtEverySave)
{
    TempDir dir;
    Loader loader;
    ASSERT_TRUE(loader.read(dataPath("full_scene_in.osm")));
    loader.buildGoldenScene();
    // The model's own light records, which the writer leaves as they are.
    auto recordsOf = [&] {
        // Copies the values instead of keeping pointers, so a change to a record by the writer
        // shows in the later comparison.
        std::vector<std::tuple<std::string, std::string, int>> out;
        for (const ZelLight* l : loader.access.records().lights)
            out.emplace_back(l->name, l->nodeName, l->type);
        return out;
    };
    const auto before = recordsOf();
    ASSERT_EQ(3u, before.size());
    ASSERT_TRUE(loader.write(dir.file("a.osm")));
    EXPECT_EQ(before, recordsOf()) << "writing leaves the model's light records alone";
    ASSERT_TRUE(loader.write(dir.file("b.osm")));
    EXPECT_EQ(before, recordsOf());
    const std::string a = readBytes(dir.file("a.osm"));
    // The second save equals the first, so lights are not added again with each save.
    EXPECT_EQ(a, readBytes(dir.file("b.osm")));
    EXPECT_NE(std::string::npos, a.find("parent=\"light_2\""));
    EXPECT_EQ(std::string::npos, a.find("light_9")) << "a light without marker object is dropped";

    // The model still holds its three light records. The empty element written now shows that the
    // live scene decides which lights are saved.
    loader.scene.lights.clear();
    ASSERT_TRUE(loader.write(dir.file("c.osm")));
    EXPECT_NE(std::string::npos, readBytes(dir.file("c.osm")).find("    <lights />\n"));
}

TEST(SceneFileWrite, SavingUnderAnotherNameRenamesTheHousePackageOnce)
{
    TempDir dir;
    writeBytes(dir.file("A.osm"), "<oe_scene verison=\"1.0\"><resourcesgroup>"
                                  "<resource path=\"\" name=\"A.zip\"><entity name=\"house_house\" "
                                  "mesh=\"A.mesh\" /></resource></resourcesgroup></oe_scene>");
    Loader loader;
    ASSERT_TRUE(loader.read(dir.file("A.osm")));
    loader.scene.entities["house_house"] = 1;
    // A save under another name renames the package in the model too, from A.zip to B.zip, but
    // leaves the scene name at A.
    ASSERT_TRUE(loader.write(dir.file("B.osm")));
    EXPECT_STREQ("B.zip", loader.access.records().resources[0]->name);
    EXPECT_NE(std::string::npos, readBytes(dir.file("B.osm")).find("name=\"B.zip\""));
    EXPECT_EQ("A", loader.access.records().sceneName);

    // The rename looks for the package of the scene name, A.zip, which has become B.zip. This save
    // therefore changes nothing, and C.osm still refers to B.zip.
    ASSERT_TRUE(loader.write(dir.file("C.osm")));
    EXPECT_STREQ("B.zip", loader.access.records().resources[0]->name)
        << "the scene is still named A: no resource named A.zip is left to rename";
}

// An object the scene does not show (its package did not come) keeps the
// look its record holds: nothing it was read with is dropped or replaced by
// a default.
TEST(SceneFileWrite, EffectRecordsOfObjectsTheSceneDoesNotShowAreWrittenAsRecorded)
{
    Loader loader;
    // The numbers after the material are index, type, light type, blend, shininess, brightness,
    // anisotropy and coltex, as the expected text shows. The second of the four colours is the
    // diffuse one.
    loader.access.records().addEffect("gone", "m", 0, 5, 2, 0.5f, 3.0f, 2.0f, 8, 1,
                                      Ogre::ColourValue::ZERO, Ogre::ColourValue(1, 0, 0, 1),
                                      Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO);
    // Index -1 asks for the records of all sub-entities of the object.
    for (ZelEntityEffect* fx : loader.access.records().findEffects("gone", -1)) {
        fx->halo = true;
        fx->ssoft = 0.25f;
        fx->slight = 0.75f;
    }
    TiXmlDocument doc;
    TiXmlElement parent("subentities");
    loader.access.writeEffects(&parent, loader.access.records().findEffects("gone", -1), "effectsingle");
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the expected text is one unbroken
    // string.
    printer.SetStreamPrinting();
    parent.Accept(&printer);
    // Of the four colours only diffuse appears, because the ones equal to zero are left out.
    EXPECT_EQ("<subentities><effectsingle name=\"gone\" index=\"0\" material=\"m\" clone=\"no\" type=\"5\" "
              "halo=\"yes\" lighttype=\"2\" coltex=\"1\" blend=\"0.500000\" anisotropy=\"8\" shininess=\"3.000000\" "
              "brightness=\"2.000000\" ssoft=\"0.250000\" slight=\"0.750000\">"
              "<diffuse r=\"1.000000\" g=\"0.000000\" b=\"0.000000\" a=\"1.000000\" />"
              "</effectsingle></subentities>",
              std::string(printer.CStr()));
}

// The saved bytes are compared with what TinyXML itself prints for the document. The writer has to
// match its escaping, quoting and number text exactly, whatever way it produces them.
TEST(SceneFileWrite, SavedTextIsWhatTinyXmlPrintsOfTheSameDocument)
{
    // Names with every character the printer escapes, Chinese text and an
    // empty parent, beside the golden scene's own records.
    TempDir dir;
    Loader loader;
    ASSERT_TRUE(loader.read(dataPath("full_scene_in.osm"))) << loader.access.lastError();
    loader.buildGoldenScene();
    // Covers the markup characters, both kinds of quotes, text that looks like a character
    // reference, and Chinese text spelled as bytes.
    const char* const names[] = {"a&b<c>", "say \"hi\"", "it's", "&#x41;x", "\xE6\xB2\x99\xE5\x8F\x91 2"};
    for (const char* name : names) {
        auto* node = new ZelEntityNode;
        node->entity = std::make_unique<ZelEntityFix>();
        ASSERT_TRUE(setName(node->entity->name, name));
        ASSERT_TRUE(setName(node->entity->meshFile, std::string(name) + ".mesh"));
        // Three values that test the "%f" text: negative zero keeps its sign, 1e-7 rounds to
        // 0.000000, and 123456.789 is stored as the nearest float, which prints as 123456.789062.
        node->entity->position = Ogre::Vector3(-0.0f, 1e-7f, 123456.789f);
        // The list takes over the node created above, so it is not deleted here.
        loader.access.records().entities.adopt(node);
        loader.access.records().addEffect(name, std::string("mat ") + name, 1, 2, 0, 0.5f, 3.0f, 2.0f, 8,
                                          1, Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0.4f),
                                          Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO,
                                          Ogre::ColourValue::ZERO);
    }
    ASSERT_TRUE(loader.write(dir.file("demo_house.osm"))) << loader.access.lastError();
    const std::string saved = readBytes(dir.file("demo_house.osm"));

    TiXmlDocument doc;
    loader.access.buildSceneDocument(doc, loader.scene);
    char* buffer = nullptr;
    std::size_t length = 0;
    FILE* fp = ::open_memstream(&buffer, &length);
    ASSERT_NE(nullptr, fp);
    doc.SaveFile(fp);
    // The buffer and its length are only final once the stream is flushed or closed, so they are
    // used after this call. The buffer then belongs to the caller and is freed below.
    std::fclose(fp);
    const std::string printed(buffer, length);
    std::free(buffer);

    expectSameText(printed, saved);
    // A value with double quotes in it is put in single quotes, and its double quotes are escaped
    // as well.
    EXPECT_NE(std::string::npos, saved.find("name='say &quot;hi&quot;'"));
    EXPECT_NE(std::string::npos, saved.find("<position x=\"-0.000000\" y=\"0.000000\" z=\"123456.789062\" />"));
}

// Writing reads the model and never changes it: the document shows the live
// glow while the model's record keeps its own, the selection and the record
// lists stay. A save then brings the model's glow in line with the scene.
TEST(SceneFileWriter, BuildingTheDocumentLeavesTheModelAloneAndASaveTakesTheLiveGlow)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("in"));
    writeBytes(dir.file("in/demo_house.osm"), readBytes(dataPath("full_scene_in.osm")));
    Loader loader;
    ASSERT_TRUE(loader.read(dir.file("in/demo_house.osm"))) << loader.access.lastError();
    loader.buildGoldenScene();
    ZelSceneInfo& info = loader.access.records();
    // Sub-entity 0 is the one buildGoldenScene gives a look with a glow, so clearing the record's
    // own flag makes record and live scene disagree.
    const std::vector<ZelEntityEffect*> chair = info.findEffects("10001_2", 0);
    ASSERT_FALSE(chair.empty());
    chair.front()->halo = false; // the live scene has a glow on it
    loader.access.setSelectedNames({"10001_2", "pic_1"});
    // The sizes are noted before the document is built, so records added or dropped on the way are
    // noticed.
    const std::size_t lights = info.lights.size();
    const std::size_t entities = info.entities.size();
    const std::size_t effects = info.effects.size();

    TiXmlDocument doc;
    // Builds the document in memory without saving. The model is brought in line only by the write
    // further down.
    loader.access.buildSceneDocument(doc, loader.scene);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    const std::string printed = printer.CStr();
    EXPECT_NE(std::string::npos, printed.find("material=\"10001_mat0\" clone=\"yes\" type=\"3\" halo=\"yes\""))
        << "the document shows the live glow";
    EXPECT_FALSE(chair.front()->halo) << "building the document changed the model";
    EXPECT_EQ(loader.access.selectedNames(), (std::vector<std::string>{"10001_2", "pic_1"}));
    EXPECT_EQ(info.lights.size(), lights);
    EXPECT_EQ(info.entities.size(), entities);
    EXPECT_EQ(info.effects.size(), effects);

    std::filesystem::create_directories(dir.file("out"));
    ASSERT_TRUE(loader.write(dir.file("out/demo_house.osm"))) << loader.access.lastError();
    EXPECT_TRUE(chair.front()->halo) << "a save takes the glow the scene shows";
    EXPECT_EQ(loader.access.selectedNames(), (std::vector<std::string>{"10001_2", "pic_1"}));
    EXPECT_EQ(info.lights.size(), lights);
}

// ---- Saving safely --------------------------------------------------------------------

TEST(SceneFileSave, FailedSavesReportFailureAndLeaveTheTargetAlone)
{
    TempDir dir;
    writeBytes(dir.file("keep.osm"), "old content");
    // A folder with the name of the target, which a save must refuse instead of replacing.
    std::filesystem::create_directories(dir.file("a_folder.osm"));
    Loader loader;

    // The parent folders do not exist, and a save reports failure instead of creating them.
    EXPECT_FALSE(loader.write(dir.file("no/such/folder/x.osm")));
    EXPECT_FALSE(loader.write(dir.file("a_folder.osm")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a_folder.osm")));
    EXPECT_FALSE(loader.access.writeXmlFile(nullptr, loader.scene));
    EXPECT_FALSE(loader.write(dir.file("General.osm"))) << "a scene named like a resource group";
    EXPECT_FALSE(std::filesystem::exists(dir.file("General.osm")));
    EXPECT_EQ("old content", readBytes(dir.file("keep.osm")));
    // The two entries are keep.osm and a_folder.osm. A temporary file left by one of the refused
    // saves would raise the count.
    EXPECT_EQ(2u, std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()))
        << "no temporary file is left behind";
}

TEST(SceneFileSave, WriteThatRunsOutOfSpaceKeepsTheOldFile)
{
    TempDir dir;
    const std::string old(100, 'x');
    writeBytes(dir.file("scene.osm"), old);
    Loader loader;
    // The full scene is used because its output has to be larger than the limit set below. An
    // empty scene would fit into 1 KiB and the save would succeed.
    ASSERT_TRUE(loader.read(dataPath("full_scene_in.osm")));
    loader.buildGoldenScene();

    // Files may not grow beyond 1 KiB while the save runs.
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write call fails instead, and the save can report it.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    // The result is kept and checked after the limit is lifted, since the limit holds for the
    // whole process and would also hit a test report written to a file.
    const bool saved = loader.write(dir.file("scene.osm"));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(loader.access.lastError().empty());
    EXPECT_EQ(old, readBytes(dir.file("scene.osm")));
    // Only the old scene file is left, so the partly written one was removed.
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()));
}

// The file gets new content but keeps mode 0640, both when it is rewritten in place and when a new
// file takes its place.
TEST(SceneFileSave, ReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    writeBytes(dir.file("s.osm"), "old");
    ::chmod(dir.file("s.osm").c_str(), 0640);
    Loader loader;
    ASSERT_TRUE(loader.write(dir.file("s.osm")));
    struct stat st {};
    ASSERT_EQ(0, ::stat(dir.file("s.osm").c_str(), &st));
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(0640u, st.st_mode & 0777u);
    EXPECT_NE("old", readBytes(dir.file("s.osm")));
}

// Two objects of one name, or two without a name, would both take the looks
// recorded for that name and write them again on every save. Reading keeps
// the first object of a name and skips a nameless one; the file settles.
TEST(SceneFileRead, ASecondObjectOfANameAndANamelessObjectAreSkippedSoSavesSettle)
{
    const std::string sub = "<subentities><subentity index=\"0\" materialName=\"m\" /></subentities>";
    struct Case {
        const char* what;
        std::string body;            // the entities element, or empty for a file of its own
        const char* file;            // a fixture file instead of the body
        // Left empty for the fixture files, for which only the general rules are checked: no empty
        // name, no name twice, and saves that settle.
        std::vector<std::string> kept;
        float firstX;                // x of the first object kept
    };
    // The x values differ between the objects, so the first one kept can be recognised. In the
    // first case x is 1 if the first "a" stayed and 2 if the second replaced it.
    const Case cases[] = {
        {"two objects of one name",
         "<entities><entity name=\"a\"><position x=\"1\" />" + sub + "</entity>"
         "<entity name=\"a\"><position x=\"2\" />" + sub + sub + "</entity></entities>",
         nullptr, {"a"}, 1.0f},
        {"an object without a name between two named",
         "<entities><entity name=\"a\"><position x=\"3\" /></entity><entity>" + sub + "</entity>"
         "<entity name=\"b\" /></entities>",
         nullptr, {"a", "b"}, 3.0f},
        {"two objects without a name",
         "<entities><entity><position x=\"4\" />" + sub + "</entity><entity name=\"\">" + sub
         + "</entity><entity name=\"c\"><position x=\"5\" /></entity></entities>",
         nullptr, {"c"}, 5.0f},
        {"fuzzed file: two objects of one name", "", "scene-two-entities-one-name.osm", {}, 0.0f},
        {"fuzzed file: two objects without a name", "", "scene-two-nameless-entities.osm", {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Each save gets a folder of its own, so the file name s.osm, and with it the scene name,
        // is the same from the first save on.
        for (const char* sub : {"a", "b", "c"})
            std::filesystem::create_directories(dir.file(sub));
        if (c.file)
            writeBytes(dir.file("in.osm"), readBytes(dataPath(c.file)));
        else
            writeBytes(dir.file("in.osm"), "<oe_scene verison=\"1.0\">" + c.body + "</oe_scene>");

        Loader first;
        ASSERT_TRUE(first.read(dir.file("in.osm"))) << first.access.lastError();
        std::set<std::string> names;
        for (const ZelEntityNode* node : first.access.records().entities) {
            EXPECT_STRNE("", node->entity->name);
            // The insertion fails for a name already in the set, which is how a second object of
            // the same name is noticed.
            EXPECT_TRUE(names.insert(node->entity->name).second) << node->entity->name;
        }
        if (!c.kept.empty()) {
            ASSERT_EQ(c.kept.size(), first.access.records().entities.size());
            for (std::size_t i = 0; i < c.kept.size(); ++i)
                EXPECT_EQ(c.kept[i], first.access.records().entities[i]->entity->name);
            EXPECT_FLOAT_EQ(c.firstX, first.access.records().entities[0]->entity->position.x);
            // Only the looks of the objects kept are read.
            for (const ZelEntityEffect* fx : first.access.records().effects)
                EXPECT_TRUE(names.count(fx->name)) << fx->name;
        }
        ASSERT_TRUE(first.write(dir.file("a/s.osm"))) << first.access.lastError();

        // New loaders for the second and third pass, so each one starts from the file alone and
        // not from records kept in memory.
        Loader second;
        ASSERT_TRUE(second.read(dir.file("a/s.osm"))) << second.access.lastError();
        ASSERT_TRUE(second.write(dir.file("b/s.osm"))) << second.access.lastError();
        Loader third;
        ASSERT_TRUE(third.read(dir.file("b/s.osm"))) << third.access.lastError();
        ASSERT_TRUE(third.write(dir.file("c/s.osm"))) << third.access.lastError();
        // The bodies written here must settle with the first save. The fixture files get one save
        // more, so for them only the second and third results have to agree.
        if (!c.file)
            expectSameText(readBytes(dir.file("a/s.osm")), readBytes(dir.file("b/s.osm")));
        expectSameText(readBytes(dir.file("b/s.osm")), readBytes(dir.file("c/s.osm")));
    }
}

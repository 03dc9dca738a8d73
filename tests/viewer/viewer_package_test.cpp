// What the viewer reads from its own program file: the index lines, where
// each package and picture goes, and the unpacking of a program file made
// here with the resource writer, including names that try to leave the
// viewer's folder.
#include "ViewerPackage.h"

#include "ZelExeResources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Velmoor;
namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// "中文" in GB2312 and in UTF-8.
const std::string kChineseGb = "\xd6\xd0\xce\xc4";
const std::string kChineseUtf8 = "\xe4\xb8\xad\xe6\x96\x87";

} // namespace

TEST(ViewerIndex, ReadsNumberedNamesInEitherLineEnding)
{
    std::vector<IndexEntry> entries;
    std::string error;
    ASSERT_TRUE(parseIndex("50000-DemoHouse.zip\r\n50001-" + kChineseGb + ".jpg\n60001-last.zip", true, true, entries,
                           &error))
        << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, 50000);
    EXPECT_EQ(entries[0].name, "DemoHouse.zip");
    EXPECT_EQ(entries[1].name, kChineseUtf8 + ".jpg");
    EXPECT_EQ(entries[2].id, 60001);
    EXPECT_EQ(entries[2].name, "last.zip");
    ASSERT_TRUE(parseIndex("", true, true, entries, &error));
    EXPECT_TRUE(entries.empty());
    ASSERT_TRUE(parseIndex("2-Media/materials/a.material\r\n3-libZelEffect.so\r\n", false, false, entries, &error));
    EXPECT_EQ(entries[0].name, "Media/materials/a.material");
}

TEST(ViewerIndex, RefusesLinesThatAreNoEntryOrLeaveTheFolder)
{
    struct Case { const char* what; std::string text; bool bare; };
    const Case cases[] = {
        {"no dash", "50000 house.zip\r\n", true},
        {"no number", "-house.zip\r\n", true},
        {"letters in the number", "5x000-house.zip\r\n", true},
        {"number too big", "65536-house.zip\r\n", true},
        {"empty name", "50000-\r\n", true},
        {"a folder in a bare name", "50000-../house.zip\r\n", true},
        {"a path in a bare name", "50000-Module/Mesh/a.zip\r\n", true},
        {"up the tree", "2-Media/../../etc/passwd\r\n", false},
        {"absolute", "2-/etc/passwd\r\n", false},
        {"backslash", "2-Media\\a.png\r\n", false},
        {"empty step", "2-Media//a.png\r\n", false},
        {"a drive", "2-C:a.png\r\n", false},
        {"a current-folder step", "2-./Media/a.png\r\n", false},
        {"a control character", "2-Media/a\x01.png\r\n", false},
        {"a good line, then a blank one", "50000-a.zip\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        std::vector<IndexEntry> entries;
        std::string error;
        EXPECT_FALSE(parseIndex(c.text, true, c.bare, entries, &error)) << c.what;
        EXPECT_NE(error.find("index line"), std::string::npos) << c.what;
    }
}

TEST(ViewerPlaces, EachFileGoesWhereTheEditorLoadsItFrom)
{
    const std::vector<SceneResource> scene = {
        {"House.zip", "", true},
        {"20001.zip", "Module/Mesh/", false},
        {"Oak.jpg", "Module/Pic/", false},
        {"mine.zip", "User/UserZip/", false},
        {"mine.jpg", "User/UserPic/", false},
        {"same.jpg", "User/UserPic/", false},
        {"same.jpg", "Module/Pic/", false},
    };
    const std::vector<IndexEntry> index = {
        {50000, "House.zip"}, {50001, "20001.zip"}, {50002, "Oak.jpg"},  {50003, "same.jpg"},
        {50004, "mine.zip"},  {50005, "mine.jpg"},  {50006, "same.jpg"}, {50007, "unlisted.zip"},
        {50008, "unlisted.jpg"},
    };
    const std::vector<std::string> expected = {
        "Module/House/Flat/House.zip", "Module/Mesh/20001.zip", "Module/Pic/Oak.jpg",
        "Module/Pic/same.jpg",         "User/UserZip/mine.zip", "User/UserPic/mine.jpg",
        "User/UserPic/same.jpg",       "Module/Mesh/unlisted.zip", "Module/Pic/unlisted.jpg",
    };
    EXPECT_EQ(placeResources(index, scene, "Module/House/Flat"), expected);
}

class ViewerUnpack : public ::testing::Test {
public:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("zel_viewer_unpack_" + std::to_string(::getpid()));
        fs::remove_all(root);
        program = root / "House.exe";
        out = root / "out";
        fs::create_directories(out);
        writeBytes(program, "VIEWER");
        const std::string runList = "2-libZelEffect.so\r\n3-Media/materials/zel.material\r\n";
        put("RUN", 1, runList);
        put("RUN", 2, "effects library");
        put("RUN", 3, "material zel {}");
    }
    void TearDown() override { fs::remove_all(root); }

    void put(const char* type, std::uint16_t id, const std::string& bytes)
    {
        std::string error;
        ASSERT_TRUE(ZelPlatform::updateExeResource(program.string(), type, id, 0, bytes, &error)) << error;
    }
    void putDesign(const std::string& index)
    {
        put("OSM", 30003, scene);
        put("ZIP", 50000, "house package");
        put("ZIP", 50001, "product package");
        put("JPG", 50002, "picture");
        put("DAT", 60000, index);
    }

    fs::path root, program, out;
    const std::string scene =
        "<oe_scene verison=\"1.0\">\n<resourcesgroup>\n"
        "<resource path=\"\" name=\"House.zip\" />\n"
        "<resource path=\"Module/Mesh/\" name=\"20001.zip\" />\n"
        "<resource path=\"User/UserPic/\" name=\"" + kChineseGb + ".jpg\" />\n"
        "</resourcesgroup>\n</oe_scene>\n";
};

TEST_F(ViewerUnpack, EveryFileLandsByteForByteWhereItBelongs)
{
    putDesign("50000-House.zip\r\n50001-20001.zip\r\n50002-" + kChineseGb + ".jpg\r\n");
    Unpacked unpacked;
    std::string error;
    ASSERT_TRUE(unpackProgram(program.string(), out.string(), unpacked, &error)) << error;
    const std::string sceneFile = std::string("Module/House/") + kSceneName + "/" + kSceneName + ".osm";
    EXPECT_EQ(unpacked.sceneFile, sceneFile);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"libZelEffect.so", "effects library"},
        {"Media/materials/zel.material", "material zel {}"},
        {sceneFile, scene},
        {std::string("Module/House/") + kSceneName + "/House.zip", "house package"},
        {"Module/Mesh/20001.zip", "product package"},
        {"User/UserPic/" + kChineseUtf8 + ".jpg", "picture"},
    };
    ASSERT_EQ(unpacked.files.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(unpacked.files[i], expected[i].first) << i;
        EXPECT_EQ(bytesOf(out / expected[i].first), expected[i].second) << expected[i].first;
    }
}

TEST_F(ViewerUnpack, AProgramWithoutADesignUnpacksItsOwnFilesOnly)
{
    Unpacked unpacked;
    std::string error;
    ASSERT_TRUE(unpackProgram(program.string(), out.string(), unpacked, &error)) << error;
    EXPECT_TRUE(unpacked.sceneFile.empty());
    EXPECT_EQ(unpacked.files, (std::vector<std::string>{"libZelEffect.so", "Media/materials/zel.material"}));
}

TEST_F(ViewerUnpack, BrokenOrHostileContentsAreRefusedAndWriteNothingOutside)
{
    struct Case { const char* what; std::function<void(ViewerUnpack&)> arrange; };
    const Case cases[] = {
        {"a name leaving the folder", [](ViewerUnpack& t) { t.putDesign("50000-../../escaped.zip\r\n"); }},
        {"an index entry without its resource", [](ViewerUnpack& t) { t.putDesign("50009-House.zip\r\n"); }},
        {"no index", [](ViewerUnpack& t) { t.put("OSM", 30003, t.scene); }},
        {"a scene that is no scene", [](ViewerUnpack& t) {
             t.putDesign("50000-House.zip\r\n");
             t.put("OSM", 30003, "<oe_scene><unclosed></oe_scene>");
         }},
        {"a run-time file leaving the folder", [](ViewerUnpack& t) { t.put("RUN", 1, "2-../escaped.so\r\n"); }},
        {"no run-time list", [](ViewerUnpack& t) {
             ZelPlatform::ExeResourceUpdate update;
             ASSERT_TRUE(update.begin(t.program.string(), false));
             ASSERT_TRUE(update.remove("RUN", 1, 0));
             ASSERT_TRUE(update.end(false));
         }},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.arrange(*this);
        Unpacked unpacked;
        std::string error;
        EXPECT_FALSE(unpackProgram(program.string(), out.string(), unpacked, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(fs::exists(root / "escaped.zip")) << c.what;
        EXPECT_FALSE(fs::exists(root / "escaped.so")) << c.what;
        EXPECT_FALSE(fs::exists(root.parent_path() / "escaped.zip")) << c.what;
    }
    // A damaged program file is refused before anything is written.
    TearDown();
    SetUp();
    putDesign("50000-House.zip\r\n");
    std::string bytes = bytesOf(program);
    bytes[8] ^= 0x55;   // inside the first resource's data
    writeBytes(program, bytes);
    Unpacked unpacked;
    std::string error;
    EXPECT_FALSE(unpackProgram(program.string(), out.string(), unpacked, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

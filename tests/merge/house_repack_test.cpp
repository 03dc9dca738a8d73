// The files of a house repack: which files the new package holds and under
// which names, the textures the old package hands over (and never outside
// the merge folder), the backups after one and after two repacks, and a
// house package that stays as it was whenever a step fails.
#include "HouseRepack.h"
#include "MergeNames.h"
#include "MergeTestFiles.h"

#include "ZelZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Zel;
using namespace mergetest;

namespace {

void writePackage(const std::string& zip, const std::vector<std::pair<std::string, std::string>>& content)
{
    fs::create_directories(fs::path(zip).parent_path());
    ZelCore::ZelZipArchive writer;
    bool append = false;
    for (const auto& [name, bytes] : content) {
        ASSERT_TRUE(writer.addBufferToZip(name, zip, bytes, append)) << writer.lastError();
        append = true;
    }
}

class HouseRepack : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zel_repack_XXXXXX";
        root = ::mkdtemp(pattern);
        program = root / "program";
        merge = root / "revised";
        fs::create_directories(program / "Module/House/Folder");
        fs::create_directories(merge);
        paths = repackPaths((merge / "Revised.scene").string(), (program / "Module/House/Folder/House.osm").string(),
                            program.string(), "Folder");
    }
    void TearDown() override { fs::remove_all(root); }

    // The whole repack as the merge runs it.
    bool repack(std::vector<std::string>* packed = nullptr, std::string* why = nullptr)
    {
        std::string error;
        std::vector<std::string> written, names;
        TextureSpellings spellings;
        if (!extractTextures(paths.housePackage, paths.mergeFolder, &spellings, &written, &error)
            || !packFolder(paths.tempPackage, paths.mergeFolder, spellings, &names, &error)
            || !replaceHousePackage(paths, &error)) {
            if (why)
                *why = error;
            return false;
        }
        backUpSceneFiles(paths);
        if (packed)
            *packed = names;
        return true;
    }

    fs::path root, program, merge;
    RepackPaths paths;
};

} // namespace

TEST_F(HouseRepack, PackageHoldsTheFolderAndTheOldTexturesItLacked)
{
    writePackage(paths.housePackage, {{"House.mesh", "old mesh"},
                                      {"House.material", "old script"},
                                      {"Wall.JPG", "old wall"},
                                      {"floor.dds", "old floor"},
                                      {"kept.jpg", "old kept"},
                                      {"notes.txt", "old notes"}});
    writeFile(merge / "Revised.scene", "<scene/>");
    writeFile(merge / "House.osm", "<oe_scene/>");
    writeFile(merge / "House.mesh", "new mesh");
    writeFile(merge / "Annex.mesh", "new annex");
    writeFile(merge / "House.material", "new script");
    writeFile(merge / "kept.jpg", "new kept");
    writeFile(merge / "cosmos.jpg", "a picture whose name holds osm");
    writeFile(merge / "seascene.png", "a picture whose name holds scene");

    std::vector<std::string> packed;
    std::string why;
    ASSERT_TRUE(repack(&packed, &why)) << why;

    // Written by hand from the rules: every file of the folder in name
    // order (letter case ignored) but those whose names hold "osm" or
    // "scene", with the textures of the old package the folder lacked; in
    // the package a texture keeps the spelling its materials know.
    const std::map<std::string, std::string> expected = {
        {"Annex.mesh", "new annex"}, {"floor.dds", "old floor"},           {"House.material", "new script"},
        {"House.mesh", "new mesh"},  {"kept.jpg", "new kept"},             {"Wall.JPG", "old wall"}};
    EXPECT_EQ(expected, packageContent(paths.housePackage));
    EXPECT_EQ((std::vector<std::string>{"Annex.mesh", "floor.dds", "House.material", "House.mesh", "kept.jpg",
                                        "Wall.JPG"}),
              packed);
    EXPECT_EQ("old wall", readFile(merge / "wall.jpg")) << "Wall.JPG lands in the folder as wall.jpg";
    EXPECT_FALSE(fs::exists(merge / "Wall.JPG"));
    EXPECT_EQ("new kept", readFile(merge / "kept.jpg")) << "a texture the folder has is not touched";
    EXPECT_FALSE(fs::exists(merge / "notes.txt")) << "only textures are handed over";
    EXPECT_FALSE(fs::exists(paths.tempPackage)) << "no temporary package stays";
    EXPECT_EQ("old wall", packageContent(paths.backupPackage).at("Wall.JPG")) << "the old package is the backup";
}

TEST_F(HouseRepack, TexturesKeepTheirSpellingInThePackage)
{
    writePackage(paths.housePackage, {{"Wall.JPG", "old wall"}, {"Floor.jpg", "old floor"}});
    writeFile(merge / "House.mesh", "mesh");
    ASSERT_TRUE(repack());
    EXPECT_EQ((std::map<std::string, std::string>{{"Floor.jpg", "old floor"}, {"House.mesh", "mesh"}, {"Wall.JPG", "old wall"}}),
              packageContent(paths.housePackage));

    // Again from the same folder, which now holds the lower-cased copies.
    ASSERT_TRUE(repack());
    EXPECT_EQ((std::map<std::string, std::string>{{"Floor.jpg", "old floor"}, {"House.mesh", "mesh"}, {"Wall.JPG", "old wall"}}),
              packageContent(paths.housePackage));

    // A folder with a file of either spelling packs both as they are.
    writeFile(merge / "Wall.JPG", "the designer's wall");
    ASSERT_TRUE(repack());
    EXPECT_EQ((std::map<std::string, std::string>{{"Floor.jpg", "old floor"},
                                                  {"House.mesh", "mesh"},
                                                  {"Wall.JPG", "the designer's wall"},
                                                  {"wall.jpg", "old wall"}}),
              packageContent(paths.housePackage));
}

// A merge folder from the program's Windows days keeps GB2312 names on disk
// ("椅子" as D2CE D7D3); one written here has UTF-8 names ("木地板"); the old
// package names a texture in GB2312 ("地面" as B5D8 C3E6). Every file goes
// into the new package, each member under its GB2312 name.
TEST_F(HouseRepack, FilesNamedInGb2312OnDiskGoIntoThePackageUnderTheirGb2312Names)
{
    writePackage(paths.housePackage, {{"\xb5\xd8\xc3\xe6.JPG", "old ground"}});
    writeFile(merge / "\xd2\xce\xd7\xd3.mesh", "chair mesh");
    writeFile(merge / u8"木地板.jpg", "oak boards");
    writeFile(merge / "House.mesh", "mesh");

    std::vector<std::string> packed;
    std::string why;
    ASSERT_TRUE(repack(&packed, &why)) << why;
    EXPECT_EQ((std::map<std::string, std::string>{{"House.mesh", "mesh"},
                                                  {"\xb5\xd8\xc3\xe6.JPG", "old ground"},
                                                  {"\xc4\xbe\xb5\xd8\xb0\xe5.jpg", "oak boards"},
                                                  {"\xd2\xce\xd7\xd3.mesh", "chair mesh"}}),
              packageContent(paths.housePackage));
    // The names as the program reads them, in name order (地 U+5730, 木
    // U+6728, 椅 U+6905).
    EXPECT_EQ((std::vector<std::string>{"House.mesh", u8"地面.JPG", u8"木地板.jpg", u8"椅子.mesh"}), packed);
    EXPECT_EQ("old ground", readFile(merge / u8"地面.jpg")) << "the texture handed over, named as the program reads it";
}

TEST_F(HouseRepack, BackupsAfterOneAndAfterTwoRepacks)
{
    writePackage(paths.housePackage, {{"House.mesh", "package 1"}});
    writeFile(paths.sceneOsm, "scene 1");
    writeFile(merge / "House.mesh", "package 2");
    ASSERT_TRUE(repack());
    EXPECT_EQ("package 1", packageContent(paths.backupPackage).at("House.mesh"));
    EXPECT_EQ("package 2", packageContent(paths.housePackage).at("House.mesh"));
    EXPECT_EQ("scene 1", readFile(paths.backupOsm));
    EXPECT_FALSE(fs::exists(paths.backupScene)) << "no .scene file, no backup of it";

    writeFile(paths.sceneOsm, "scene 2");
    writeFile(merge / "House.mesh", "package 3");
    ASSERT_TRUE(repack());
    EXPECT_EQ("package 2", packageContent(paths.backupPackage).at("House.mesh")) << "the package as it was before";
    EXPECT_EQ("package 3", packageContent(paths.housePackage).at("House.mesh"));
    EXPECT_EQ("scene 2", readFile(paths.backupOsm));
}

TEST_F(HouseRepack, EachSceneFileReplacesItsOwnBackup)
{
    struct Case {
        const char* what;
        bool osm;
        bool scene;
        const char* backupOsm;
        const char* backupScene;
    };
    const Case cases[] = {
        {"both scene files", true, true, "osm now", "scene now"},
        {"only the .osm file", true, false, "osm now", "old scene backup"},
        {"only the .scene file", false, true, "old osm backup", "scene now"},
        {"no scene file", false, false, "old osm backup", "old scene backup"},
    };
    for (const Case& c : cases) {
        fs::remove(paths.sceneOsm);
        fs::remove(paths.sceneScene);
        writeFile(paths.backupOsm, "old osm backup");
        writeFile(paths.backupScene, "old scene backup");
        if (c.osm)
            writeFile(paths.sceneOsm, "osm now");
        if (c.scene)
            writeFile(paths.sceneScene, "scene now");
        writeFile(merge / "House.mesh", "mesh");
        ASSERT_TRUE(repack()) << c.what;
        EXPECT_EQ(c.backupOsm, readFile(paths.backupOsm)) << c.what;
        EXPECT_EQ(c.backupScene, readFile(paths.backupScene)) << c.what;
    }
}

TEST_F(HouseRepack, MissingHousePackage)
{
    writeFile(merge / "House.mesh", "new mesh");
    ASSERT_TRUE(repack());
    EXPECT_EQ((std::map<std::string, std::string>{{"House.mesh", "new mesh"}}), packageContent(paths.housePackage));
    EXPECT_FALSE(fs::exists(paths.backupPackage));
}

TEST_F(HouseRepack, MembersNeverLeaveTheFolder)
{
    struct Case {
        const char* member;
        bool safe;
    };
    const Case names[] = {
        {"wall.jpg", true},        {"tex/a.jpg", true},         {"a..b.jpg", true},        {"../up.jpg", false},
        {"/abs.jpg", false},       {"\\abs.jpg", false},        {"C:\\abs.jpg", false},    {"c:up.jpg", false},
        {"a/../../up.jpg", false}, {"a\\..\\..\\up.jpg", false}, {"..", false},            {"", false},
    };
    for (const Case& c : names)
        EXPECT_EQ(c.safe, isSafeMemberName(c.member)) << c.member;

    // A package with one such member hands over nothing at all.
    writePackage(paths.housePackage, {{"good.jpg", "good"}, {"../../escaped.jpg", "bad"}});
    const auto before = tree(root);
    std::vector<std::string> written;
    std::string why;
    EXPECT_FALSE(extractTextures(paths.housePackage, paths.mergeFolder, nullptr, &written, &why));
    EXPECT_NE(std::string::npos, why.find("../../escaped.jpg")) << why;
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(before, tree(root));
}

TEST_F(HouseRepack, TexturesAreNeverWrittenThroughLinks)
{
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    fs::create_symlink(outside / "stolen.jpg", merge / "wall.jpg");   // dangling link
    fs::create_symlink(outside, merge / "tex");                        // a folder link
    fs::create_directories(merge / "sub");
    writePackage(paths.housePackage, {{"WALL.jpg", "w"}, {"tex/a.jpg", "a"}, {"sub/b.jpg", "b"}, {"none/c.jpg", "c"}});
    std::vector<std::string> written;
    std::string why;
    ASSERT_TRUE(extractTextures(paths.housePackage, paths.mergeFolder, nullptr, &written, &why)) << why;
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ("b", readFile(merge / "sub/b.jpg")) << "a real sub-folder takes its texture";
    EXPECT_FALSE(fs::exists(merge / "none")) << "no folder is made";
    ASSERT_EQ(1u, written.size());
}

TEST_F(HouseRepack, FailuresLeaveTheHousePackageAsItWas)
{
    writePackage(paths.housePackage, {{"House.mesh", "old"}, {"House.jpg", "old picture"}});
    writeFile(paths.sceneOsm, "scene");
    writeFile(merge / "House.mesh", "new");
    const fs::path house = program / "Module/House/Folder";

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"a sub-folder in the merge folder", [&] { fs::create_directories(merge / "textures"); },
         [&] { fs::remove_all(merge / "textures"); }},
        {"a link to a folder", [&] { fs::create_symlink(root, merge / "linked"); },
         [&] { fs::remove(merge / "linked"); }},
        {"a house package that is no zip",
         [&] {
             fs::rename(paths.housePackage, root / "kept.zip");
             writeFile(paths.housePackage, "not a zip");
         },
         [&] {
             fs::remove(paths.housePackage);
             fs::rename(root / "kept.zip", paths.housePackage);
         }},
    };
    for (const Case& c : cases) {
        c.arrange();
        const auto before = tree(house);
        writeFile(paths.tempPackage, "an older temporary package");
        std::string why;
        EXPECT_FALSE(repack(nullptr, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(before, tree(house)) << c.what;
        EXPECT_EQ("an older temporary package", readFile(paths.tempPackage)) << c.what << ": only a complete package replaces it";
        c.undo();
    }

    // A temporary package that is gone when it is to be put in place.
    fs::remove(paths.tempPackage);
    const auto before = tree(house);
    std::string why;
    EXPECT_FALSE(replaceHousePackage(paths, &why));
    EXPECT_EQ(before, tree(house));
}

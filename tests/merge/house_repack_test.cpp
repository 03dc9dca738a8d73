// The files of a house repack: which files the new package holds and under
// which names, the textures the old package hands over (and never outside
// the merge folder), a house folder the repack never writes into, and no
// package made whenever a step fails.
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
        house = program / "Module/House/Folder";
        fs::create_directories(house);
        fs::create_directories(merge);
        paths = repackPaths((merge / "Revised.scene").string(), (program / "Module/House/Folder/House.osm").string());
    }
    void TearDown() override { fs::remove_all(root); }

    // The repack as the merge runs it (repackHouse, from the merge's
    // prepareRepack): the textures of the house package handed over into
    // the merge folder, and the folder packed into the temporary package
    // beside the merge file. It ends there: the merge stages that package
    // with the scene document and the save puts it into the house folder,
    // neither of them here.
    bool repack(std::vector<std::string>* packed = nullptr, std::string* why = nullptr,
                RepackFailure* failed = nullptr)
    {
        std::string error;
        std::vector<std::string> names;
        const RepackFailure failure = repackHouse(paths, &names, &extracted, &error);
        if (failed)
            *failed = failure;
        if (why)
            *why = error;
        if (packed)
            *packed = names;
        return failure == RepackFailure::None;
    }

    // What the merge does with the package next: it stages it with the
    // scene document (a copy of the document's own) and removes it from the
    // merge folder; a later merge before the save reads the staged package.
    void stage()
    {
        const fs::path staged = root / "staged" / "House.zip";
        fs::create_directories(staged.parent_path());
        fs::rename(paths.tempPackage, staged);
        paths.housePackage = staged.string();
    }

    fs::path root, program, merge;
    fs::path house;   // the house folder
    RepackPaths paths;
    std::vector<std::string> extracted;   // the textures the last repack handed over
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
    writeFile(house / "House.osm", "<oe_scene/>");
    const auto houseBefore = tree(house);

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
    EXPECT_EQ(expected, packageContent(paths.tempPackage));
    EXPECT_EQ((std::vector<std::string>{"Annex.mesh", "floor.dds", "House.material", "House.mesh", "kept.jpg",
                                        "Wall.JPG"}),
              packed);
    std::vector<std::string> handedOver = extracted;
    std::sort(handedOver.begin(), handedOver.end());
    EXPECT_EQ((std::vector<std::string>{(merge / "floor.dds").string(), (merge / "wall.jpg").string()}), handedOver)
        << "the merge takes these back when it is refused later";
    EXPECT_EQ("old wall", readFile(merge / "wall.jpg")) << "Wall.JPG lands in the folder as wall.jpg";
    EXPECT_FALSE(fs::exists(merge / "Wall.JPG"));
    EXPECT_EQ("new kept", readFile(merge / "kept.jpg")) << "a texture the folder has is not touched";
    EXPECT_FALSE(fs::exists(merge / "notes.txt")) << "only textures are handed over";
    EXPECT_EQ(houseBefore, tree(house)) << "the house folder is the save's to change";
}

TEST_F(HouseRepack, TexturesKeepTheirSpellingInThePackage)
{
    writePackage(paths.housePackage, {{"Wall.JPG", "old wall"}, {"Floor.jpg", "old floor"}});
    writeFile(merge / "House.mesh", "mesh");
    ASSERT_TRUE(repack());
    EXPECT_EQ((std::map<std::string, std::string>{{"Floor.jpg", "old floor"}, {"House.mesh", "mesh"}, {"Wall.JPG", "old wall"}}),
              packageContent(paths.tempPackage));

    // Again from the same folder, which now holds the lower-cased copies,
    // with the package of the first repack staged.
    stage();
    ASSERT_TRUE(repack());
    EXPECT_EQ((std::map<std::string, std::string>{{"Floor.jpg", "old floor"}, {"House.mesh", "mesh"}, {"Wall.JPG", "old wall"}}),
              packageContent(paths.tempPackage));

    // A folder with a file of either spelling packs both as they are.
    writeFile(merge / "Wall.JPG", "the designer's wall");
    stage();
    ASSERT_TRUE(repack());
    EXPECT_EQ((std::map<std::string, std::string>{{"Floor.jpg", "old floor"},
                                                  {"House.mesh", "mesh"},
                                                  {"Wall.JPG", "the designer's wall"},
                                                  {"wall.jpg", "old wall"}}),
              packageContent(paths.tempPackage));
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
              packageContent(paths.tempPackage));
    // The names as the program reads them, in name order (地 U+5730, 木
    // U+6728, 椅 U+6905).
    EXPECT_EQ((std::vector<std::string>{"House.mesh", u8"地面.JPG", u8"木地板.jpg", u8"椅子.mesh"}), packed);
    EXPECT_EQ("old ground", readFile(merge / u8"地面.jpg")) << "the texture handed over, named as the program reads it";
}

TEST_F(HouseRepack, MissingHousePackage)
{
    writeFile(merge / "House.mesh", "new mesh");
    ASSERT_TRUE(repack());
    EXPECT_EQ((std::map<std::string, std::string>{{"House.mesh", "new mesh"}}), packageContent(paths.tempPackage));
    EXPECT_TRUE(fs::is_empty(house)) << "no house package is made in the house folder";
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
        // A folder entry of the package; a Windows separator.
        {"tex/", true},            {"tex\\a.jpg", true},
        // A second spelling of a name inside, or a name no folder can hold.
        {"tex//a.jpg", false},     {"./a.jpg", false},          {"a\x01.jpg", false},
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
    writeFile(house / "House.osm", "scene");
    writeFile(merge / "House.mesh", "new");

    // Each row: what is wrong, the step that fails on it, how it is made and
    // taken away again.
    struct Case {
        const char* what;
        RepackFailure step;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    const Case cases[] = {
        // The package's House.jpg is handed over before the packing fails.
        {"a sub-folder in the merge folder", RepackFailure::Package,
         [&] { fs::create_directories(merge / "textures"); }, [&] { fs::remove_all(merge / "textures"); }},
        {"a link to a folder", RepackFailure::Package, [&] { fs::create_symlink(root, merge / "linked"); },
         [&] { fs::remove(merge / "linked"); }},
        {"a house package that is no zip", RepackFailure::Textures,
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
        const auto mergeBefore = tree(merge);
        std::string why;
        RepackFailure failed = RepackFailure::None;
        EXPECT_FALSE(repack(nullptr, &why, &failed)) << c.what;
        EXPECT_EQ(c.step, failed) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(before, tree(house)) << c.what;
        EXPECT_EQ(mergeBefore, tree(merge)) << c.what << ": the textures handed over are taken back";
        EXPECT_TRUE(extracted.empty()) << c.what;
        EXPECT_EQ("an older temporary package", readFile(paths.tempPackage)) << c.what << ": only a complete package replaces it";
        c.undo();
    }
}

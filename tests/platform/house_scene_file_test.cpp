// Which file of a house is its scene file: by its extension, never by a
// piece of its name, and among several the one named after the house.
#include "HouseSceneFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using ZelPlatform::chooseHouseSceneFile;
using ZelPlatform::houseSceneFileIn;
using ZelPlatform::isHouseSceneFileName;
using ZelPlatform::sceneFileExtension;

namespace {

namespace fs = std::filesystem;

// Lists the names for failure messages, with no separator before the first.
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// A folder of its own below the system's temporary folder, removed at the end.
class ScratchFolder {
public:
    // mkdtemp replaces the six X in place and creates the folder under that unique name, which is
    // why it gets the string's own buffer. On failure the path stays empty, which the tests check
    // before they rely on the folder.
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "house-scene-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        // The overload with an error code does not throw, which matters in a destructor. An empty
        // path means that no folder was made, so there is nothing to remove.
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    // The contents are no scene at all: the choice must rest on the name and the kind of file, not
    // on what is inside.
    void file(const std::string& name) const { std::ofstream(m_path / name) << "bytes"; }

private:
    fs::path m_path;
};

} // namespace

TEST(HouseSceneFile, TheExtensionAloneMakesASceneFileName)
{
    // The two functions answer different questions. The extension comes back in lower case and
    // says nothing about the rest of the name, so "a_bak.osm" and ".a.osm" still give ".osm". To
    // be a scene file, a name must also be no backup, not hidden and free of separators.
    // "a.osm.bak" fails earlier, because its last extension is ".bak".
    const struct {
        const char* name;
        const char* extension; // what sceneFileExtension gives
        bool scene;            // what isHouseSceneFileName says
        const char* why;
    } cases[] = {
        {"a.osm", ".osm", true, "the program's own scene file"},
        {"A.OSM", ".osm", true, "letter case is ignored"},
        {"b.scene", ".scene", true, "a dotScene file"},
        {"b.Scene", ".scene", true, "letter case is ignored"},
        {"a.v2.osm", ".osm", true, "only the last extension counts"},
        {"客厅.osm", ".osm", true, "a UTF-8 name"},
        {"Blossom.jpg", "", false, "a house picture"},
        {"Blossom_演示皮肤.jpg", "", false, "a scheme picture of that house"},
        {"Blossom.zip", "", false, "that house's package"},
        {"Cosmos.jpg", "", false, "\"osm\" inside the name"},
        {"Cosmos_演示皮肤.jpg", "", false, "\"osm\" inside a scheme picture's name"},
        {"Cosmos.zip", "", false, "\"osm\" inside a package's name"},
        {"MyScene.zip", "", false, "\"scene\" inside the name"},
        {"osmfix.txt", "", false, "\"osm\" at the start of the name"},
        {"Scene.png", "", false, "\"Scene\" as the name"},
        {"a.osm.bak", "", false, "a scene file's copy under another extension"},
        {"a.osm_tmp", "", false, "a download under way"},
        {"house.osmx", "", false, "a longer extension"},
        {"noextension", "", false, "no extension"},
        {"scene", "", false, "the word alone"},
        {"a_bak.osm", ".osm", false, "the backup a save keeps"},
        {"A_BAK.OSM", ".osm", false, "a backup in any letter case"},
        {"a_bak.scene", ".scene", false, "a dotScene backup"},
        {".a.osm", ".osm", false, "hidden: a save's temporary file or a system's note"},
        {".osm", ".osm", false, "hidden, and nothing before the extension"},
        {"Sub/a.osm", ".osm", false, "a file of another folder"},
        {"Sub\\a.osm", ".osm", false, "a backslash is no separator and no name character"},
        {"", "", false, "no name"},
    };
    // EXPECT lets the loop go on, so one run reports every row that fails, each with its reason.
    for (const auto& c : cases) {
        EXPECT_EQ(sceneFileExtension(c.name), c.extension) << c.name << ": " << c.why;
        EXPECT_EQ(isHouseSceneFileName(c.name), c.scene) << c.name << ": " << c.why;
    }
}

TEST(HouseSceneFile, TheSceneFileNamedAfterTheHouseIsChosenElseTheFirstOsmElseTheFirstScene)
{
    // Names that are no scene files drop out first. Among the rest, the house's name with .osm
    // wins, then the house's name with .scene, then the first .osm, then the first .scene. So
    // "c.osm" beats "a.scene" for a house called "other", although it sorts later.
    const struct {
        // Given in mixed orders on purpose: the result must not depend on where a name stands in
        // the list.
        std::vector<std::string> names;
        // Compared with the whole name before the extension. With an empty house name the rows
        // fall through to byte order, where "B.osm" (0x42) comes before "a.osm" (0x61).
        const char* house;
        // Empty when no name qualifies.
        const char* chosen;
        const char* why;
    } cases[] = {
        {{"Blossom.jpg", "Blossom_演示皮肤.jpg", "Blossom.zip", "Blossom.osm"}, "Blossom", "Blossom.osm",
         "pictures and the package named like the house are no scene files"},
        {{"Blossom.osm", "Blossom.jpg", "Blossom_演示皮肤.jpg", "Blossom.zip"}, "Blossom", "Blossom.osm",
         "wherever the scene file stands in the list"},
        {{"Cosmos.osm", "Cosmos_白色.jpg", "Cosmos.jpg", "Cosmos.zip"}, "Cosmos", "Cosmos.osm", "\"osm\" inside the name"},
        {{"MyScene.zip", "MyScene.scene", "MyScene.jpg", "MyScene_s.jpg"}, "MyScene", "MyScene.scene",
         "\"scene\" inside the name"},
        {{"x.osm", "DemoHouse.osm"}, "DemoHouse", "DemoHouse.osm", "the one named after the house"},
        {{"DemoHouse.scene", "DemoHouse.osm"}, "DemoHouse", "DemoHouse.osm", "named after the house: .osm first"},
        {{"a.osm", "A.OSM"}, "A", "A.OSM", "named after the house, letter case as it stands"},
        {{"A.OSM"}, "house", "A.OSM", "the only one, in capitals"},
        {{"c.osm", "b.scene", "a.scene"}, "other", "c.osm", "none named after the house: .osm before .scene"},
        {{"b.scene", "a.scene"}, "other", "a.scene", "then the first in byte order"},
        {{"b.osm", "B.osm", "a.osm"}, "", "B.osm", "byte order: capitals first"},
        {{"Blossom_bak.osm", "Blossom.jpg", "Blossom.zip"}, "Blossom", "", "a backup is never the scene file"},
        {{"Blossom_bak.osm", "Blossom_old.osm"}, "Blossom_bak", "Blossom_old.osm",
         "a backup is never chosen, not even for a house of its name"},
        {{".Blossom.osm", "Blossom.jpg"}, "Blossom", "", "a hidden file is never the scene file"},
        {{"Sub/Blossom.osm", "Blossom.zip"}, "Blossom", "", "a scene file in a sub-folder is another folder's"},
        {{"Blossom.jpg", "Blossom.zip", "Blossom_s.jpg"}, "Blossom", "", "no scene file"},
        {{}, "Blossom", "", "nothing at all"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseHouseSceneFile(c.names, c.house), c.chosen)
            << "house \"" << c.house << "\" among " << joined(c.names) << ": " << c.why;
}

// A folder's plain files by their names on disk; its sub-folders, hidden
// files and links to folders are never the scene file.
TEST(HouseSceneFile, AFoldersSceneFileIsChosenAmongItsOwnFiles)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The hidden file and the backup are there to be passed over. ".DemoHouse.osm" would come
    // first in byte order if hidden files counted.
    for (const char* name : {"x.osm", "DemoHouse.osm", "DemoHouse.jpg", "DemoHouse.zip", "DemoHouse_bak.osm", ".DemoHouse.osm"})
        folder.file(name);
    EXPECT_EQ(houseSceneFileIn(folder.path(), "DemoHouse"), "DemoHouse.osm");
    EXPECT_EQ(houseSceneFileIn(folder.path(), "x"), "x.osm");
    // No file is named after this house, so byte order decides: "D" (0x44) comes before "x"
    // (0x78). The order in which the system lists a folder is not fixed and must not show through.
    EXPECT_EQ(houseSceneFileIn(folder.path(), "elsewhere"), "DemoHouse.osm");

    ScratchFolder pictures;
    pictures.file("Blossom.jpg");
    pictures.file("Blossom_bak.osm");
    // A folder that bears the very name looked for. With the scene file one level down and the
    // link to a folder below, three entries could mislead a search that looks at names alone; the
    // backup beside them does not count either.
    fs::create_directories(pictures.path() / "Blossom.osm");
    fs::create_directories(pictures.path() / "Sub");
    std::ofstream(pictures.path() / "Sub" / "Blossom.osm") << "<scene/>";
    fs::create_directory_symlink(pictures.path() / "Sub", pictures.path() / "Linked.osm");
    EXPECT_EQ(houseSceneFileIn(pictures.path(), "Blossom"), "");

    // A link to a scene file is a file of the folder.
    fs::create_symlink(pictures.path() / "Sub" / "Blossom.osm", pictures.path() / "Blossom.scene");
    // The link leads to a plain file, so it counts, under its own name and extension and not those
    // of its target.
    EXPECT_EQ(houseSceneFileIn(pictures.path(), "Blossom"), "Blossom.scene");

    // A folder that does not exist gives an empty name and no exception, which would fail the test
    // here.
    EXPECT_EQ(houseSceneFileIn(folder.path() / "missing", "DemoHouse"), "");
}

// A name that is no UTF-8 on disk (a file of the program's Windows days)
// cannot be opened by the name the program reads: it is passed over.
TEST(HouseSceneFile, AFileWhoseNameIsNoUtf8OnDiskIsPassedOver)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // 0xbf cannot start a character in UTF-8, so the name is malformed from its first byte.
    folder.file("\xbf\xcd\xcc\xfc.osm"); // 客厅 in GB2312
    // The file is alone here, so this check is the one that proves it is passed over. In the next
    // one "b.osm" would win by byte order anyway.
    EXPECT_EQ(houseSceneFileIn(folder.path(), "x"), "");
    folder.file("b.osm");
    // The malformed name must not end the search either: a good file beside it is still found.
    EXPECT_EQ(houseSceneFileIn(folder.path(), "x"), "b.osm");
}

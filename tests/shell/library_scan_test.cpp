// The start-up scan of the local library: files named in GB2312 (as the
// program's Windows days left them) are filed under the names scenes give
// them, beside UTF-8 names, in folders below the library folders too. What
// saves as that were cut short left in the house library goes first.
#include "ShellWindowFixture.h"

#include "ChildProcesses.h"
#include "OgreEditorSystem.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder of the test's own inside the program folder's library, gone
// when the test ends however it ends.
struct LibraryFolder {
    fs::path path;
    explicit LibraryFolder(const fs::path& p) : path(p)
    {
        fs::remove_all(path);
        fs::create_directories(path / "sub");
    }
    ~LibraryFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void touch(const std::string& relativeBytes) const { std::ofstream(path / fs::path(relativeBytes)) << "x"; }
};

TEST(LocalLibraryScan, FilesNamedInGb2312AreFiledUnderTheirUtf8Names)
{
    const fs::path bin = ZEL_TEST_BIN_DIR;
    // Made before the window starts, so the window's own start-up scan
    // meets them.
    LibraryFolder folder(bin / ("Module/Mesh/zel_scan_" + std::to_string(::getpid())));
    folder.touch("\xD6\xD0.zip");               // 中.zip in GB2312
    folder.touch("sub/\xC4\xBE.zip");           // 木.zip in GB2312, one folder down
    folder.touch("\xE6\xA1\x8C.osm");           // 桌.osm in UTF-8
    folder.touch("sub/PlainScan.zip");
    ASSERT_TRUE(fs::exists(folder.path / "sub" / "\xC4\xBE.zip"));

    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    ZelCore::OgreEditorSystem* engine = w->engine();
    ASSERT_NE(engine, nullptr);

    struct Case {
        const char* name;
        bool filed;
    };
    const Case cases[] = {
        {"中.zip", true},
        {"木.zip", true},
        {"桌.osm", true},
        {"PlainScan.zip", true},
        {"DemoHouse.zip", true},   // the library's own files as before
        {"plainscan.ZIP", true},   // letter case ignored, as everywhere in the map
        {"\xD6\xD0.zip", false},   // the bytes on disk are no name a scene gives
        {"Ä¾.zip", false},         // nor is a misreading of them
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filed, engine->isDownloaded(c.name)) << c.name;
    EXPECT_EQ("中.zip", engine->localResourceName("中.zip"));
}

// The hidden folders saves as were putting new houses together in when
// their program ended go when the program starts, those whose writer is
// gone (ended, or its id now another program's); one another run of the
// program may still be writing stays, and so does any other hidden folder.
TEST(LocalLibraryScan, FoldersOfSavesAsCutShortGoAtStartUnlessTheirWriterMayStillRun)
{
    zeltest::ChildProcess sibling = zeltest::ChildProcess::ofThisProgram();
    zeltest::ChildProcess other = zeltest::ChildProcess::ofAnotherProgram();
    ASSERT_GT(sibling.pid(), 0);
    ASSERT_GT(other.pid(), 0) << "sleep did not start";
    const fs::path library = fs::path(ZEL_TEST_BIN_DIR) / "Module/House";
    const auto name = [](const std::string& house, long pid) { return "." + house + ".tmp" + std::to_string(pid) + ".0"; };
    const struct {
        std::string folder;
        bool goes;
    } left[] = {
        {name("demo_1217093000", zeltest::ChildProcess::endedId()), true},
        {name("demo_1217093001", other.pid()), true},
        {name("demo_1217093002", sibling.pid()), false},
        {".demo_1217093003-install-a1B2c3", false},
    };
    std::vector<std::unique_ptr<LibraryFolder>> folders;
    for (const auto& l : left) {
        folders.push_back(std::make_unique<LibraryFolder>(library / l.folder));
        folders.back()->touch("DemoHouse.zip");
    }

    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    for (const auto& l : left)
        EXPECT_EQ(fs::exists(library / l.folder), !l.goes) << l.folder;
    EXPECT_TRUE(fs::exists(library / "DemoHouse" / "DemoHouse.osm")) << "the library's own house went";
}

// What a fetch of a house cut short left beside the house folders (its
// unpack folder, whose process has ended) is swept as the window starts,
// before the scan: nothing of it is left or filed.
TEST(LocalLibraryScan, WhatAFetchCutShortLeftIsSweptAtStart)
{
    const fs::path bin = ZEL_TEST_BIN_DIR;
    const std::string mark = "zel_sweep_" + std::to_string(::getpid());
    const fs::path left = bin / ("Module/House/.unpack-" + std::to_string(zeltest::ChildProcess::endedId()) + "-Sw33pA");
    LibraryFolder leftover(left);
    leftover.touch(mark + ".osm");
    leftover.touch("sub/" + mark + ".zip");
    ASSERT_TRUE(fs::exists(left / "sub" / (mark + ".zip")));

    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(w->engine()->isDownloaded(mark + ".zip"));
    EXPECT_FALSE(w->engine()->isDownloaded(mark + ".osm"));
}

} // namespace

/*
 * Exercises the ZelPlatform helpers against the real system: loading shared libraries, reading
 * ini-style profiles, converting and cutting GB2312 and UTF-8 text, finding files on disk, and
 * judging whether a process may still be writing a file. Tests that need files build them under
 * the temporary folder, with the process id in the name so that test processes running at the same
 * time do not collide, and remove them at the end. The library and program folder tests also need
 * ZelTestPlugin to be loadable by name and the executable to be called platform_tests.
 */
#include "ZelPlatform.h"
#include "WriterProcess.h"

#include "ChildProcesses.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace ZelPlatform;
namespace fs = std::filesystem;

// A .dll ending is dropped in either case before "lib" and ".so" are put around the name; a name
// that already has that form is expected back unchanged, not as "liblibfoo.so.so".
TEST(Library, FileNameFromBareName)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"ZelEffect", "libZelEffect.so"},
        {"ZelEffect.dll", "libZelEffect.so"},
        {"ZelDataInterface.DLL", "libZelDataInterface.so"},
        {"libfoo.so", "libfoo.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sharedLibraryFileName(c.in), c.out) << c.in;
}

TEST(Library, LoadsByNameFromProgramFolderAndResolves)
{
    std::string error;
    void* lib = loadLibrary("ZelTestPlugin", &error);
    ASSERT_NE(lib, nullptr) << error;
    // The cast has to match the plugin's real signature, int with no parameters, because neither
    // the compiler nor the loader can check it.
    auto fn = reinterpret_cast<int (*)()>(resolveSymbol(lib, "ZelTestPluginAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(resolveSymbol(lib, "NoSuchExport", &error), nullptr);
    EXPECT_NE(error.find("NoSuchExport"), std::string::npos);
    // Unloading comes last: fn points into the library's code and must not be called afterwards.
    freeLibrary(lib);
}

TEST(Library, MissingOrPathLikeNamesFail)
{
    // The last two names contain a path, and the loader is expected to refuse them although it can
    // find ZelTestPlugin by its bare name.
    for (const char* name : {"NoSuchLibrary", "", "../ZelTestPlugin", "/usr/lib/libc"}) {
        // A new string for each name, so that a message left by an earlier failure cannot satisfy
        // the check below.
        std::string error;
        EXPECT_EQ(loadLibrary(name, &error), nullptr) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

// The folder ends in a slash, so callers can append a file name directly. Renaming the test
// executable breaks this test.
TEST(ProgramFolder, IsFolderOfThisExecutable)
{
    std::string folder = programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::exists(folder + "platform_tests"));
    EXPECT_EQ(programPath(), folder + "platform_tests");
}

// Gives each test a profile path of its own process. The file exists only once a test calls
// write(); TearDown also works without it, since fs::remove does not treat a missing file as an
// error.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = (fs::temp_directory_path() / ("zel_profile_" + std::to_string(::getpid()) + ".ini")).string();
    }
    void TearDown() override { fs::remove(path); }
    void write(const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the test reads it back.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string path;
};

TEST_F(ProfileTest, ReadsLikeWindowsProfileFunctions)
{
    // The text packs the awkward cases together: a byte order mark, a comment before the first
    // section, CRLF line ends, and spaces around section, key and value. [Other] comes first with
    // the same key, so a lookup that ignored sections would return "wrong".
    write("\xEF\xBB\xBF; comment\r\n[Other]\r\nserver=wrong\r\n[ ServerIP ]\r\n  SERVER =  http://127.0.0.1:8080/  \r\n"
          "quoted=\"a b\"\r\nnum= 12 \r\nbad=x1\r\n");
    struct Case { const char* section; const char* key; const char* expect; };
    const Case cases[] = {
        {"ServerIP", "server", "http://127.0.0.1:8080/"},
        {"serverip", "Server", "http://127.0.0.1:8080/"},
        {"Other", "server", "wrong"},
        {"ServerIP", "quoted", "a b"},
        {"ServerIP", "missing", "dflt"},
        {"Nope", "server", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getProfileString(c.section, c.key, "dflt", path), c.expect) << c.section << "/" << c.key;
    // " 12 " is read as 12, while "x1" does not start with a digit and yields the default. The
    // missing key uses 7 instead of 5, to show that the caller's own default comes back.
    EXPECT_EQ(getProfileInt("ServerIP", "num", 5, path), 12);
    EXPECT_EQ(getProfileInt("ServerIP", "bad", 5, path), 5);
    EXPECT_EQ(getProfileInt("ServerIP", "missing", 7, path), 7);
}

TEST_F(ProfileTest, MissingFileGivesDefault)
{
    EXPECT_EQ(getProfileString("ServerIP", "server", "http://default/", path + ".none"), "http://default/");
}

TEST(Text, Gb2312RoundTrip)
{
    // "在售" in GB2312 is D4 DA CA DB.
    const std::string gb = "\xD4\xDA\xCA\xDB";
    // Assigning a u8 literal to std::string compiles up to C++17; from C++20 such literals are
    // made of char8_t and do not convert.
    const std::string utf8 = u8"在售";
    EXPECT_EQ(gbToUtf8(gb), utf8);
    EXPECT_EQ(utf8ToGb(utf8), gb);
    for (const char* s : {u8"模型", u8"本地资源库 chair_01.zip", "plain ascii", ""})
        EXPECT_EQ(gbToUtf8(utf8ToGb(s)), s) << s;
}

TEST(Text, InvalidBytesAreReplacedNotLost)
{
    // A lone lead byte at the end and an invalid UTF-8 byte.
    EXPECT_EQ(gbToUtf8("ab\xD4"), "ab\xEF\xBF\xBD");
    // Towards UTF-8 a bad byte becomes U+FFFD (EF BF BD), towards GB it becomes "?". The "z"
    // behind the bad byte must survive.
    EXPECT_EQ(utf8ToGb("a\xFFz"), "a?z");
}

TEST(Text, TruncationKeepsWholeCharacters)
{
    // The characters end at bytes 1, 2, 5 and 8. A limit of 7 or 6 falls inside the last one and
    // cuts back to 5 bytes; a limit of 4 falls inside 模 and cuts back to 2.
    const std::string utf8 = u8"ab模型";  // 2 + 3 + 3 bytes
    EXPECT_EQ(truncateUtf8(utf8, 8), utf8);
    EXPECT_EQ(truncateUtf8(utf8, 7), u8"ab模");
    EXPECT_EQ(truncateUtf8(utf8, 4), "ab");
    EXPECT_TRUE(isValidUtf8(truncateUtf8(utf8, 6)));
    // In GB the characters end at bytes 1, 2, 4 and 6, so 5 gives 4 bytes and 3 gives 2. A GB
    // trail byte can look like a lead byte, so a cut cannot be judged from the bytes next to it
    // alone.
    const std::string gb = utf8ToGb(utf8);  // 2 + 2 + 2 bytes
    EXPECT_EQ(gb.size(), 6u);
    EXPECT_EQ(truncateGb(gb, 5), gb.substr(0, 4));
    EXPECT_EQ(truncateGb(gb, 3), "ab");
    EXPECT_EQ(truncateGb(gb, 0), "");
}

TEST(Text, Utf8Validation)
{
    EXPECT_TRUE(isValidUtf8(u8"模型"));
    // D4 announces a two-byte sequence, but DA is no continuation byte. Next, E6 needs two
    // continuation bytes and gets one, and C0 80 is an overlong form of NUL.
    EXPECT_FALSE(isValidUtf8("\xD4\xDA"));
    EXPECT_FALSE(isValidUtf8("\xE6\xA8"));
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));
}

TEST(Files, ANameIsFoundOnDiskIgnoringTheCaseOfItsLastPart)
{
    const fs::path folder = fs::temp_directory_path() / ("zel_case_" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left behind, which could
    // otherwise change the results.
    fs::remove_all(folder);
    fs::create_directories(folder / "house");
    std::ofstream(folder / "house" / "demohouse.zip") << "zip";
    std::ofstream(folder / "house" / "Exact.JPG") << "jpg";
    const std::string base = folder.string() + "/house/";
    // Each pair is the path asked for and the path expected back. The rows differ by case, so the
    // temporary folder must be on a case-sensitive file system.
    const std::pair<std::string, std::string> cases[] = {
        {base + "DemoHouse.zip", base + "demohouse.zip"}, // written in lower case, named otherwise
        {base + "DEMOHOUSE.ZIP", base + "demohouse.zip"},
        {base + "Exact.JPG", base + "Exact.JPG"},         // exists as named
        {base + "exact.jpg", base + "Exact.JPG"},
        {base + "missing.zip", base + "missing.zip"},     // nothing to find: unchanged
        {base + "demohouse.zi", base + "demohouse.zi"},   // no prefix match
        {folder.string() + "/HOUSE/demohouse.zip", folder.string() + "/HOUSE/demohouse.zip"}, // only the last part
        {folder.string() + "/nowhere/x.zip", folder.string() + "/nowhere/x.zip"},
    };
    for (const auto& [asked, found] : cases)
        EXPECT_EQ(ZelPlatform::existingPathIgnoringCase(asked), found) << asked;
    fs::remove_all(folder);
}

TEST(Files, ANameHeldInUtf8IsFoundByItsGb2312SpellingOnDisk)
{
    const fs::path folder = fs::temp_directory_path() / ("zel_stored_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "UserZip");
    const std::string base = folder.string() + "/UserZip/";
    // Linux file names are plain bytes, so this spelling and the UTF-8 one name two different
    // files, and both can exist side by side.
    const std::string chairGb = "\xd2\xce\xd7\xd3.zip";    // 椅子.zip in GB2312
    const std::string sofaUtf8 = u8"沙发.zip";
    std::ofstream(base + chairGb) << "gb";
    std::ofstream(base + sofaUtf8) << "utf8";
    std::ofstream(base + "plain.zip") << "ascii";
    // Both spellings of one name: the one the program holds is taken.
    std::ofstream(base + u8"桌子.osm") << "utf8";
    std::ofstream(base + "\xd7\xc0\xd7\xd3.osm") << "gb";
    // Each pair is the path asked for and the path expected back. The GB2312 spelling is expected
    // only where the name as given is not on disk; with neither there, the path comes back as it
    // was.
    const std::pair<std::string, std::string> cases[] = {
        {base + u8"椅子.zip", base + chairGb},          // stored in GB2312
        {base + sofaUtf8, base + sofaUtf8},              // stored as named
        {base + u8"桌子.osm", base + u8"桌子.osm"},
        {base + "plain.zip", base + "plain.zip"},
        {base + "Plain.zip", base + "Plain.zip"},        // case is not this function's business
        {base + u8"椅子.jpg", base + u8"椅子.jpg"},      // neither spelling there: unchanged
        {base + chairGb, base + chairGb},                // already the disk's bytes
        {folder.string() + u8"/用户/椅子.zip", folder.string() + u8"/用户/椅子.zip"}, // only the last part
        {std::string(), std::string()},
    };
    for (const auto& [asked, found] : cases)
        EXPECT_EQ(ZelPlatform::existingStoredPath(asked), found) << asked;
    fs::remove_all(folder);
}

TEST(Files, FilesBelowAFolderAreListedByTheirBytesWithoutFollowingFolderLinks)
{
    const fs::path folder = fs::temp_directory_path() / ("zel_below_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Mesh" / "deeper");
    fs::create_directories(folder / "elsewhere");
    std::ofstream(folder / "Mesh" / "\xd6\xd0.zip") << "gb";              // 中.zip in GB2312
    std::ofstream(folder / "Mesh" / "deeper" / u8"桌.osm") << "utf8";
    std::ofstream(folder / "Mesh" / "deeper" / "Plain.jpg") << "ascii";
    std::ofstream(folder / "Mesh" / ".hidden.zip") << "hidden";
    std::ofstream(folder / "elsewhere" / "linked.zip") << "linked";
    // linked.zip must not appear through this folder link. The link to a file is expected in the
    // list under its own name, while the dangling link and the hidden file are not.
    fs::create_directory_symlink(folder / "elsewhere", folder / "Mesh" / "folderlink");
    fs::create_symlink(folder / "elsewhere" / "linked.zip", folder / "Mesh" / "filelink.zip");
    fs::create_symlink(folder / "nowhere.zip", folder / "Mesh" / "dangling.zip");

    std::error_code error;
    // name is expected in UTF-8 whatever the disk holds, and diskName keeps the raw bytes, which
    // are the ones that open the file.
    std::vector<std::string> names, diskNames;
    for (const ZelPlatform::FolderEntry& entry : ZelPlatform::filesBelow(folder / "Mesh", error)) {
        names.push_back(entry.name);
        diskNames.push_back(entry.diskName);
    }
    EXPECT_FALSE(error);
    // A folder's own files first, in name order, then those of its folders.
    EXPECT_EQ((std::vector<std::string>{"filelink.zip", u8"中.zip", "Plain.jpg", u8"桌.osm"}), names);
    EXPECT_EQ("\xd6\xd0.zip", diskNames[1]);

    ZelPlatform::filesBelow(folder / "missing", error);
    EXPECT_TRUE(error) << "a folder that cannot be listed says so";
    fs::remove_all(folder);
}

// A file's writer, named by the process id in the file's name, may still be
// writing it only while a process of this program with that id runs and
// started before the file was last changed; an id that is free again, or
// given to another program or to a later process, is no writer. What
// cannot be told is taken as a writer.
TEST(WriterProcess, OnlyALiveProcessOfThisProgramThatStartedBeforeTheFileMayWrite)
{
    // Taken before the children start, so the rows that need a file changed after a child's start
    // use now + 1.
    const std::time_t now = std::time(nullptr);
    zeltest::ChildProcess sibling = zeltest::ChildProcess::ofThisProgram();
    zeltest::ChildProcess other = zeltest::ChildProcess::ofAnotherProgram();
    // A failed start has to stop the test here, because an id of 0 or below would repeat the rows
    // for invalid ids.
    ASSERT_GT(sibling.pid(), 0);
    ASSERT_GT(other.pid(), 0) << "sleep did not start";
    const pid_t ended = zeltest::ChildProcess::endedId();
    // This process counts as a possible writer even for a day-old file, whereas a sibling is ruled
    // out when the file is older than its start.
    const struct {
        const char* what;
        long pid;
        std::time_t changed;
        bool mayWrite;
    } cases[] = {
        {"this process", static_cast<long>(::getpid()), now, true},
        {"this process, an old file", static_cast<long>(::getpid()), now - 86400, true},
        {"a process of this program", sibling.pid(), now + 1, true},
        {"a process of this program that started after the file", sibling.pid(), now - 3600, false},
        {"a process that has ended", ended, now, false},
        {"another program", other.pid(), now + 1, false},
        {"no process id", 0, now, false},
        {"a negative id", -1, now, false},
    };
    // The check after the table asks about the same process and time as the "another program" row
    // but expects the opposite answer, since there the process cannot be looked at. It needs root,
    // which can give up its rights; the lambda turns "may write" into exit value 0.
    for (const auto& c : cases)
        EXPECT_EQ(ZelPlatform::mayStillWrite(c.pid, c.changed), c.mayWrite) << c.what;

    // A user who may not look at another user's process cannot tell what it
    // is: it may be a writer.
    if (::geteuid() == 0)
        EXPECT_EQ(0, zeltest::runWithoutPrivileges(
                         [&] { return ZelPlatform::mayStillWrite(other.pid(), now + 1) ? 0 : 1; }))
            << "another user's process was taken for no writer";
}

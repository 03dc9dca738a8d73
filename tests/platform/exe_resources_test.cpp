// The resource table appended to program files: its byte layout against a
// file written by hand, updates one resource at a time as the export does
// them, replacement, damaged tables refused, and a program that still runs
// with resources behind it.
#include "ZelExeResources.h"
#include "Unprivileged.h"
#include "ZelPlatform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace ZelPlatform;
namespace fs = std::filesystem;

namespace {

// Reads raw bytes, white space and NULs included. A file that cannot be opened gives an empty
// string, which the comparisons with known contents then report.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole contents, so a test can write one variant after another to the same path.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Turns pairs of hex digits into bytes; spaces between pairs only group the fields. "3375" gives
// the bytes 0x33 0x75, which is 30003 (0x7533) with the low byte first.
std::string hex(const char* text)
{
    std::string out;
    for (const char* p = text; p[0] && p[1]; p += 2) {
        while (*p == ' ')
            ++p;
        out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    }
    return out;
}

// Each test works on a file named "viewer" in a folder of its own, which need not be a real
// program: most tests put a few plain bytes there.
class ExeResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart; the removal clears
        // what an earlier run with the same id left behind.
        folder = fs::temp_directory_path() / ("zel_exe_resources_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        program = (folder / "viewer").string();
    }
    void TearDown() override
    {
        // Removing the contents needs write and search permission on the folder, so the owner gets
        // them back whatever a test has set.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    // Opens the file afresh, so it sees what is on disk and not what an update still holds. It
    // uses EXPECT because ASSERT cannot be used in a function that returns a value. "<missing>"
    // keeps an absent resource apart from one that is there with no bytes.
    std::string readResource(const std::string& path, const std::string& type, std::uint16_t id)
    {
        ExeResourceFile file;
        std::string error;
        EXPECT_TRUE(file.open(path, &error)) << error;
        const ExeResource* r = file.find(type, id);
        if (!r)
            return "<missing>";
        std::string bytes;
        EXPECT_TRUE(file.read(*r, bytes, &error)) << error;
        return bytes;
    }

    fs::path folder;
    std::string program;
};

} // namespace

// The third argument carries the checksum of the bytes before, so a long resource can be summed in
// blocks. Leaving it out starts a new sum.
TEST(Crc32, StandardCheckValues)
{
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32("", 0), 0u);
    // Fed in pieces it gives the same as in one go.
    EXPECT_EQ(crc32("6789", 4, crc32("12345", 5)), 0xCBF43926u);
}

TEST_F(ExeResourcesTest, OneResourceOnAProgramGivesTheLayoutWrittenByHand)
{
    writeBytes(program, "PROG");
    std::string error;
    ASSERT_TRUE(updateExeResource(program, "OSM", 30003, 0, "123456789", &error)) << error;

    // Numbers are stored low byte first. The data follows the 4 program bytes directly, so it
    // starts at 4 and the table at 4 + 9 = 13. The entry takes 1 + 3 + 2 + 2 + 8 + 8 + 4 = 28
    // bytes, which puts the trailer at 41, and its 32 bytes end the file at 73.
    const std::string expected = std::string("PROG") + "123456789"
        // table: type length, "OSM", id 30003, language 0, offset 4, size 9, CRC
        + hex("03 4f534d 3375 0000 0400000000000000 0900000000000000 2639f4cb")
        // trailer: program size 4, table offset 13, one entry, table CRC, magic
        + hex("0400000000000000 0d00000000000000 01000000 b7788520") + "ZELRSRC1";
    EXPECT_EQ(bytesOf(program), expected);

    ExeResourceFile file;
    ASSERT_TRUE(file.open(program, &error)) << error;
    ASSERT_EQ(file.resources().size(), 1u);
    EXPECT_EQ(file.programSize(), 4u);
    EXPECT_EQ(file.resources()[0].type, "OSM");
    EXPECT_EQ(file.resources()[0].id, 30003);
    EXPECT_EQ(readResource(program, "OSM", 30003), "123456789");
}

TEST_F(ExeResourcesTest, UpdatesOneAtATimeKeepTheProgramEveryResourceAndTheMode)
{
    const std::string programBytes(4096, '\x7f');
    writeBytes(program, programBytes);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                 | fs::perms::others_read | fs::perms::others_exec);
    struct Item { const char* type; std::uint16_t id; std::string data; };
    // The rows cover large data, data with NUL bytes and no data at all. The JPG row gives its
    // length, 11, because a string made from the bare literal would end at the first NUL.
    const Item items[] = {
        {"OSM", 30003, "<oe_scene/>"},
        {"ZIP", 50000, std::string(100000, 'z')},
        {"JPG", 50001, std::string("\xff\xd8\0\0picture", 11)},
        {"ZIP", 50002, std::string()},
        {"DAT", 60000, "50000-a.zip\r\n50001-b.jpg\r\n50002-c.zip\r\n"},
    };
    // Each call rewrites the file with one more resource, so the first ones have to survive all
    // the later updates, in the order they were added.
    for (const Item& item : items) {
        std::string error;
        ASSERT_TRUE(updateExeResource(program, item.type, item.id, 0, item.data, &error)) << error;
    }
    ExeResourceFile file;
    ASSERT_TRUE(file.open(program));
    ASSERT_EQ(file.resources().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(file.resources()[i].type, items[i].type);
        EXPECT_EQ(file.resources()[i].id, items[i].id);
        EXPECT_EQ(readResource(program, items[i].type, items[i].id), items[i].data) << items[i].type << items[i].id;
    }
    EXPECT_EQ(bytesOf(program).substr(0, programBytes.size()), programBytes);
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                  | fs::perms::others_exec);
    // Type and number must match together: 50000 exists, but as a ZIP and not as a JPG.
    EXPECT_EQ(file.find("ZIP", 50003), nullptr);
    EXPECT_EQ(file.find("JPG", 50000), nullptr);
}

TEST_F(ExeResourcesTest, SameTypeAndNumberReplacesDeleteExistingDropsAll)
{
    writeBytes(program, "ELF-BYTES");
    // An unusual mode, 0741, which a newly created file would hardly get by chance.
    const fs::perms mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec;
    fs::permissions(program, mode);
    ASSERT_TRUE(updateExeResource(program, "OSM", 30003, 0, "first scene"));
    ASSERT_TRUE(updateExeResource(program, "ZIP", 50000, 0, "package"));
    ASSERT_TRUE(updateExeResource(program, "OSM", 30003, 0, "second"));
    ExeResourceFile file;
    ASSERT_TRUE(file.open(program));
    ASSERT_EQ(file.resources().size(), 2u);
    EXPECT_EQ(readResource(program, "OSM", 30003), "second");
    EXPECT_EQ(readResource(program, "ZIP", 50000), "package");
    // No dead bytes stay behind after a replacement, and the file keeps its mode.
    EXPECT_EQ(fs::file_size(program), 9 + 6 + 7 + 2 * 28 + kExeResourceTrailerSize);
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, mode);
    EXPECT_TRUE(fs::is_empty(folder) || std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1)
        << "a temporary file stayed beside the program";

    // A language of its own is a resource of its own.
    ASSERT_TRUE(updateExeResource(program, "OSM", 30003, 2052, "chinese"));
    ASSERT_TRUE(file.open(program));
    EXPECT_EQ(file.resources().size(), 3u);

    // With true, begin starts from an empty table, so the three resources before it are dropped
    // and "DAT" alone remains. The argument of end says whether to discard: false writes the
    // changes.
    ExeResourceUpdate update;
    ASSERT_TRUE(update.begin(program, true));
    ASSERT_TRUE(update.update("DAT", 60000, 0, "index"));
    ASSERT_TRUE(update.end(false));
    ASSERT_TRUE(file.open(program));
    ASSERT_EQ(file.resources().size(), 1u);
    EXPECT_EQ(readResource(program, "DAT", 60000), "index");
    EXPECT_EQ(bytesOf(program).substr(0, 9), "ELF-BYTES");

    // With false, begin keeps what is there, so the removal has something to act on. Taking out
    // the last resource leaves a table with no entries, which is not the same as a file without a
    // table.
    ASSERT_TRUE(update.begin(program, false));
    ASSERT_TRUE(update.remove("DAT", 60000, 0));
    ASSERT_TRUE(update.end(false));
    ASSERT_TRUE(file.open(program));
    EXPECT_TRUE(file.resources().empty());
    EXPECT_TRUE(file.hasTable());
}

TEST_F(ExeResourcesTest, DiscardedUpdateAndInvalidTypesChangeNothing)
{
    writeBytes(program, "PROG");
    ASSERT_TRUE(updateExeResource(program, "OSM", 30003, 0, "scene"));
    const std::string before = bytesOf(program);

    // Even with the old resources dropped and a new one added, the file must stay byte for byte
    // the same once end is told to discard.
    ExeResourceUpdate update;
    ASSERT_TRUE(update.begin(program, true));
    ASSERT_TRUE(update.update("ZIP", 50000, 0, "zip"));
    ASSERT_TRUE(update.end(true));
    EXPECT_EQ(bytesOf(program), before);

    // Refused are an empty type, one with a space, one of 65 characters and one with bytes above
    // ASCII. 64 characters, checked after the loop, is the longest accepted.
    for (const std::string type : {std::string(), std::string("Z P"), std::string(65, 'A'), std::string("\xe5\x9b\xbe")}) {
        std::string error;
        EXPECT_FALSE(updateExeResource(program, type, 1, 0, "x", &error)) << type;
        EXPECT_NE(error.find("type"), std::string::npos) << error;
        EXPECT_EQ(bytesOf(program), before) << type;
    }
    EXPECT_TRUE(isValidResourceType(std::string(64, 'A')));
}

TEST_F(ExeResourcesTest, MissingOrReadOnlyTargetsFailAndStayAsTheyWere)
{
    std::string error;
    // An update needs an existing program file and must not create one.
    EXPECT_FALSE(updateExeResource((folder / "absent").string(), "OSM", 30003, 0, "x", &error));
    EXPECT_FALSE(fs::exists(folder / "absent"));

    writeBytes(program, "PROG");
    // The file is readable but writable by nobody, while the folder stays open to others, so that
    // a process of another user can still reach the file.
    fs::permissions(program, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                | fs::perms::others_read | fs::perms::others_exec);
    // Root ignores permission bits, so the attempt has to run without its rights. The callback
    // gives 0 only when the update fails and also says why.
    const int refused = zeltest::runWithoutPrivileges([this] {
        std::string why;
        return !updateExeResource(program, "OSM", 30003, 0, "x", &why) && !why.empty() ? 0 : 1;
    });
    EXPECT_EQ(refused, 0) << "a read-only program file was updated";
    EXPECT_EQ(bytesOf(program), "PROG");
}

TEST_F(ExeResourcesTest, FilesWithoutTheMagicHaveNoResources)
{
    // One file is empty, one is shorter than a trailer, and one is long enough to hold a trailer
    // but has other bytes in it. None is an error: the whole file counts as program.
    for (const std::string bytes : {std::string(), std::string("short"), std::string(200, 'x')}) {
        writeBytes(program, bytes);
        ExeResourceFile file;
        std::string error;
        ASSERT_TRUE(file.open(program, &error)) << error;
        EXPECT_FALSE(file.hasTable());
        EXPECT_TRUE(file.resources().empty());
        EXPECT_EQ(file.programSize(), bytes.size());
    }
}

TEST_F(ExeResourcesTest, DamagedTablesAreRefusedAndNeverUpdated)
{
    writeBytes(program, "PROG");
    ASSERT_TRUE(updateExeResource(program, "OSM", 30003, 0, "123456789"));
    const std::string good = bytesOf(program);   // 73 bytes, table at 13, trailer at 41
    struct Case { const char* what; std::size_t at; char value; };
    // Positions count from the layout in the hand-written test: 14 is the "O" of "OSM", and the
    // trailer at 41 holds program size, table offset (+8), entry count (+16) and table CRC (+20).
    // The values break one rule each: 0x20 is 32, past the table at 13; 0x60 is 96, past the
    // trailer; and 28 bytes of table cannot hold two entries.
    const Case cases[] = {
        {"table byte changed", 14, 'X'},
        {"table CRC changed", 41 + 20, '\x00'},
        {"program size past the table", 41 + 0, '\x20'},
        {"table offset past the trailer", 41 + 8, '\x60'},
        {"entry count too high", 41 + 16, '\x02'},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        bad[c.at] = c.value;
        writeBytes(program, bad);
        ExeResourceFile file;
        std::string error;
        EXPECT_FALSE(file.open(program, &error)) << c.what;
        EXPECT_NE(error.find("damaged"), std::string::npos) << c.what << ": " << error;
        ExeResourceUpdate update;
        // An update must refuse such a file too and leave it as it is, since rewriting it would
        // build on offsets that cannot be relied on.
        EXPECT_FALSE(update.begin(program, false)) << c.what;
        EXPECT_EQ(bytesOf(program), bad) << c.what;
    }

    // Damaged data is found when it is read.
    std::string bad = good;
    // Byte 6 is the "3" of the data, which starts at 4. The table is intact, so open succeeds, and
    // the mismatch shows when read compares the data's own CRC.
    bad[6] = '#';
    writeBytes(program, bad);
    ExeResourceFile file;
    ASSERT_TRUE(file.open(program));
    std::string bytes, error;
    EXPECT_FALSE(file.read(file.resources().at(0), bytes, &error));
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;

    // A file cut short loses its trailer: no resources, nothing misread.
    writeBytes(program, good.substr(0, 60));
    ASSERT_TRUE(file.open(program));
    EXPECT_FALSE(file.hasTable());
}

TEST_F(ExeResourcesTest, AProgramWithResourcesBehindItStillRuns)
{
    // A real executable is needed here: the system loads it by the headers at its front, and the
    // bytes behind it must not disturb that.
    const char* system = "/bin/true";
    ASSERT_TRUE(fs::exists(system));
    fs::copy_file(system, program);
    ASSERT_TRUE(updateExeResource(program, "OSM", 30003, 0, std::string(300000, 's')));
    ASSERT_TRUE(updateExeResource(program, "DAT", 60000, 0, "index"));
    // The quotes keep the path one word for the shell, whatever spaces the temporary folder's name
    // has.
    EXPECT_EQ(std::system(("'" + program + "'").c_str()), 0);
    EXPECT_EQ(readResource(program, "DAT", 60000), "index");
}

// The folder is a setting of the whole process, so it has to be put back for the tests that
// follow. The checks in between are EXPECTs, which let the test run on to the reset even when one
// fails.
TEST(ProgramFolder, CanBeSetAndReset)
{
    const std::string own = programFolder();
    setProgramFolder("/tmp/zel-unpacked");
    // The closing slash is added when the folder is set without one. loadLibrary puts "lib" before
    // the name and ".so" behind it, and its error names the full path it tried.
    EXPECT_EQ(programFolder(), "/tmp/zel-unpacked/");
    std::string error;
    EXPECT_EQ(loadLibrary("ZelTestPlugin", &error), nullptr);
    EXPECT_NE(error.find("/tmp/zel-unpacked/libZelTestPlugin.so"), std::string::npos) << error;
    setProgramFolder(std::string());
    EXPECT_EQ(programFolder(), own);
}

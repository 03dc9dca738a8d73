// Replacing a file whole on a disk that is full or read-only: every way the
// program writes a file keeps the old one, leaves no temporary file and
// says why with the system's error number, in the user's words too. The
// disk is a small memory file system the test mounts (the tests run as the
// superuser).
#include "SmallDisk.h"
#include "WriteFailure.h"
#include "ZelAtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a lost target shows up as a failed
// comparison with the expected text.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bare names in a set: the order in which the folder is walked does not matter, and two snapshots
// compare with ==.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A fresh folder for one test, removed with all it holds when the object goes out of scope, also
// when an ASSERT leaves the test early.
class Folder {
public:
    Folder()
    {
        // mkdtemp writes the chosen name over the six X's and returns a pointer to that same
        // buffer, so the pattern has to be a writable string of our own.
        std::string pattern = (fs::temp_directory_path() / "zelwrite-XXXXXX").string();
        m_path = ::mkdtemp(&pattern[0]);
    }
    ~Folder() { fs::remove_all(m_path); }
    // Only joins the path and creates nothing; file("") is the folder itself with a slash at its
    // end.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace

TEST(AtomicWrite, AFullOrReadOnlyDiskKeepsTheOldFileAndSaysWhy)
{
    Folder outside;
    const std::string big(100 * 1024, 'n');
    {
        // The unnamed stream is closed at the end of the statement, so the copy below finds the
        // whole source on disk.
        std::ofstream(outside.file("source"), std::ios::binary) << big;
    }
    using Write = std::function<bool(const std::string& path, std::string* error, int* number)>;
    // Each way of writing is brought to one signature, so the loops can run all three on both
    // disks. The lambdas hold references to big and outside, which therefore stay declared before
    // them.
    const struct {
        const char* how;
        Write write;
    } ways[] = {
        {"bytes", [&](const std::string& path, std::string* error, int* number) {
             return ZelCore::writeFileAtomically(path, big.data(), big.size(), error, number);
         }},
        {"copy", [&](const std::string& path, std::string* error, int* number) {
             return ZelCore::copyFileAtomically(outside.file("source"), path, error, number);
         }},
        {"stdio", [&](const std::string& path, std::string* error, int* number) {
             // The callback reports a short fwrite by returning false. Bytes still in the stream's
             // buffer can fail later, at the flush, when the callback has already returned true.
             return ZelCore::saveFileAtomically(
                 path, [&](std::FILE* fp) { return std::fwrite(big.data(), 1, big.size(), fp) == big.size(); },
                 error, number);
         }},
    };
    const struct {
        const char* disk;
        bool full;
        int number;
        const char* words;
    } disks[] = {
        {"full", true, ENOSPC, "磁盘已满"},
        {"read-only", false, EROFS, "文件夹无法写入"},
    };
    for (const auto& disk : disks) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(disk.disk) + " disk, " + way.how);
            // A new disk for each pass, so that a full or read-only state never reaches the next
            // one. It is destroyed before outside, whose folder holds its path.
            zeltest::SmallDisk small(outside.file("disk"), 64);
            ASSERT_TRUE(small.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
            const std::string target = small.folder() + "/remembered.db";
            {
                // The old content has to go in before the next step, while the disk still takes
                // writes.
                std::ofstream(target, std::ios::binary) << "23 bytes of old content";
            }
            ASSERT_TRUE(disk.full ? small.fill() : small.makeReadOnly());
            // Taken after the disk is filled or made read-only, so whatever that step puts into
            // the folder counts as being there before the write.
            const std::set<std::string> before = namesIn(small.folder());

            std::string error;
            int number = 0;
            // number starts at 0, so a way that fails without reporting the system's error is
            // caught by the next check.
            EXPECT_FALSE(way.write(target, &error, &number));
            EXPECT_EQ(number, disk.number) << error;
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(readBytes(target), "23 bytes of old content");
            EXPECT_EQ(namesIn(small.folder()), before) << "a temporary file stayed";
            EXPECT_EQ(ZelCore::writeFailureWords(number), disk.words);
            EXPECT_EQ(ZelCore::writeFailureNote(number), std::string("（") + disk.words + "）");
        }
    }
}

TEST(AtomicWrite, WrittenWholeWithTheModeAskedFor)
{
    Folder dir;
    const std::string target = dir.file("logins.db");
    {
        std::ofstream(target, std::ios::binary) << "old";
    }
    // The old file starts as 0644, so the 0600 found afterwards can only come from the mode passed
    // to the write.
    fs::permissions(target, fs::perms(0644));
    std::string error;
    ASSERT_TRUE(ZelCore::writeFileAtomically(target, "new bytes", 9, &error, nullptr, 0600)) << error;
    EXPECT_EQ(readBytes(target), "new bytes");
    // The mask keeps the nine read, write and execute bits and leaves out set-id and sticky bits.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
    ASSERT_TRUE(ZelCore::copyFileAtomically(target, dir.file("copy"), &error)) << error;
    EXPECT_EQ(readBytes(dir.file("copy")), "new bytes");
    // Exactly these two names: neither the write nor the copy left a temporary file behind.
    EXPECT_EQ(namesIn(dir.file("")), (std::set<std::string>{"logins.db", "copy"}));
    // Nothing to copy: the place stays empty.
    int number = 0;
    EXPECT_FALSE(ZelCore::copyFileAtomically(dir.file("missing"), dir.file("copy2"), &error, &number));
    EXPECT_EQ(number, ENOENT);
    // A missing source is not a matter of the disk, and its number gets an empty note, without
    // even the brackets.
    EXPECT_EQ(ZelCore::writeFailureNote(number), "");
    EXPECT_FALSE(fs::exists(dir.file("copy2")));
}

// A folder put together before it takes its name is named as a temporary
// file of its target would be, and the name of any such leftover gives the
// name it stood for and its writer.
TEST(AtomicWrite, ATemporaryFolderIsNamedAsATemporaryFileOfItsTarget)
{
    Folder dir;
    std::string error;
    const std::string made = ZelCore::createTemporaryFolder(dir.file("demo_1217093000"), &error);
    ASSERT_FALSE(made.empty()) << error;
    EXPECT_TRUE(fs::is_directory(made));
    // The check takes a bare file name, so the folder part of the returned path is cut off first.
    const std::string name = fs::path(made).filename().string();
    long pid = 0;
    EXPECT_TRUE(ZelCore::atomicFileLeftoverOf("demo_1217093000", name, &pid)) << name;
    EXPECT_EQ(pid, static_cast<long>(::getpid()));

    // The last ".tmp" mark counts: ".a.tmp5.osm.tmp77.3" stands for "a.tmp5.osm", written by
    // process 77. The refused names lack, in turn, a target, the leading dot and the number after
    // the process id; then come an id with a leading zero, text after the number, and a name
    // without the mark.
    const struct {
        const char* name;
        bool leftover;
        const char* target;
        long pid;
    } names[] = {
        {".demo_1217093000.tmp4242.0", true, "demo_1217093000", 4242},
        {".a.tmp5.osm.tmp77.3", true, "a.tmp5.osm", 77},
        {".DemoHouse_演示皮肤.jpg.tmp9.12", true, "DemoHouse_演示皮肤.jpg", 9},
        {".tmp77.3", false, "", 0},
        {"demo.tmp77.3", false, "", 0},
        {".demo.tmp77", false, "", 0},
        {".demo.tmp077.1", false, "", 0},
        {".demo.tmp77.1.part", false, "", 0},
        {".demo-install-a1B2c3", false, "", 0},
    };
    for (const auto& n : names) {
        std::string target;
        long writer = 0;
        EXPECT_EQ(ZelCore::atomicLeftoverName(n.name, &target, &writer), n.leftover) << n.name;
        // For a refused name only the answer is checked, not what the two outputs hold.
        if (n.leftover) {
            EXPECT_EQ(target, n.target) << n.name;
            EXPECT_EQ(writer, n.pid) << n.name;
        }
    }
}

// Reading a file whole, and replacing one whole or not at all.
#include "ZelAtomicFile.h"
#include "ZelFileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zeltext-XXXXXX").string();
        m_path = ::mkdtemp(&pattern[0]);
    }
    ~Folder() { std::filesystem::remove_all(m_path); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_path),
                                                      std::filesystem::directory_iterator()));
    }

private:
    std::string m_path;
};

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(FileBytes, ReadsTheWholeFileFollowedByAZeroByte)
{
    Folder dir;
    const std::string contents[] = {std::string(), std::string("a"), std::string("x\0y\r\n", 5),
                                    std::string(70000, '\xB7')};
    for (const std::string& content : contents) {
        writeBytes(dir.file("f"), content);
        ZelText::FileBytes bytes;
        std::string error;
        ASSERT_TRUE(bytes.read(dir.file("f"), 1 << 20, &error)) << error;
        ASSERT_EQ(content.size(), bytes.size());
        EXPECT_EQ(content, std::string(bytes.data(), bytes.size()));
        EXPECT_EQ('\0', bytes.data()[bytes.size()]);
    }
}

TEST(FileBytes, RefusesWhatIsNotAReadableRegularFileOfBoundedSize)
{
    Folder dir;
    writeBytes(dir.file("big"), std::string(101, 'x'));
    std::filesystem::create_directories(dir.file("folder"));
    ASSERT_EQ(0, ::mkfifo(dir.file("pipe").c_str(), 0600));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {dir.file("missing"), "cannot read"},
        {dir.file("folder"), "is not a regular file"},
        {dir.file("pipe"), "is not a regular file"},
        {dir.file("big"), "is larger than 100 bytes"},
    };
    for (const Case& c : cases) {
        ZelText::FileBytes bytes;
        std::string error;
        EXPECT_FALSE(bytes.read(c.path, 100, &error)) << c.path;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        EXPECT_NE(std::string::npos, error.find(c.path)) << error;
        EXPECT_EQ(0u, bytes.size());
    }
}

TEST(SaveFileAtomically, ReplacesTheFileOnlyWhenTheWriterSucceeds)
{
    Folder dir;
    const std::string target = dir.file("t.txt");
    writeBytes(target, "old");
    std::string error;

    EXPECT_FALSE(ZelCore::saveFileAtomically(
        target, [](std::FILE* fp) { return std::fputs("half", fp) >= 0 && false; }, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ("old", readBytes(target));
    EXPECT_EQ(1u, dir.entries()) << "the temporary file is gone";

    error.clear();
    EXPECT_TRUE(ZelCore::saveFileAtomically(
        target, [](std::FILE* fp) { return std::fputs("new content", fp) >= 0; }, &error))
        << error;
    EXPECT_EQ("new content", readBytes(target));
    EXPECT_EQ(1u, dir.entries());

    EXPECT_FALSE(ZelCore::saveFileAtomically(
        dir.file("no/folder/x"), [](std::FILE*) { return true; }, &error));
    EXPECT_FALSE(error.empty());
}

// The temporary file a write leaves when the program ends in the middle of
// it is told apart by its exact form: the target's name after a dot, ".tmp",
// the writer's process id, a dot and a number. Every other name is not one.
TEST(AtomicFileLeftover, OnlyATemporaryFileOfThatTargetInItsExactFormIsOne)
{
    const struct {
        const char* name;
        bool leftover;
        long pid;
    } cases[] = {
        {".BigHouse.osm.tmp17318.0", true, 17318},
        {".BigHouse.osm.tmp4194304.123456", true, 4194304},
        {".BigHouse.osm.tmp17318", false, 0},
        {".BigHouse.osm.tmp17318.", false, 0},
        {".BigHouse.osm.tmp.0", false, 0},
        {".BigHouse.osm.tmpx17318.0", false, 0},
        {".BigHouse.osm.tmp17318.0.bak", false, 0},
        {".BigHouse.osm.tmp-5.0", false, 0},
        {".BigHouse.osm.tmp0.0", false, 0},
        {".BigHouse.osm.tmp01.0", false, 0},
        {".BigHouse.osm.tmp12345678901.0", false, 0},
        {"BigHouse.osm.tmp17318.0", false, 0},
        {".BigHouse.osm", false, 0},
        {".BigHouse2.osm.tmp17318.0", false, 0},
        {".Big.osm.tmp17318.0", false, 0},
        {".BigHouse.zip.tmp17318.0", false, 0},
    };
    for (const auto& c : cases) {
        long pid = 0;
        EXPECT_EQ(ZelCore::atomicFileLeftoverOf("BigHouse.osm", c.name, &pid), c.leftover) << c.name;
        EXPECT_EQ(pid, c.pid) << c.name;
    }
    EXPECT_FALSE(ZelCore::atomicFileLeftoverOf("", ".tmp17318.0", nullptr));

    // What the writer really names its temporary file is one.
    Folder dir;
    ZelCore::AtomicFile file(dir.file("BigHouse.osm"));
    ASSERT_GE(file.create(), 0) << file.error();
    const std::string name = std::filesystem::path(file.tempPath()).filename().string();
    long pid = 0;
    EXPECT_TRUE(ZelCore::atomicFileLeftoverOf("BigHouse.osm", name, &pid)) << name;
    EXPECT_EQ(pid, static_cast<long>(::getpid())) << name;
}

// A target whose name is as long as a folder allows (255 bytes) is written
// through a temporary file whose name fits beside it: its beginning, cut
// before a character that does not fit whole. The temporary file goes, the
// target is written, and a leftover of such a write is told apart.
TEST(SaveFileAtomically, ATargetWithTheLongestNameIsWrittenThroughATemporaryFileThatFits)
{
    // "房" is three bytes in UTF-8: in the second name the cut falls inside
    // the first of them.
    std::string rooms;
    for (int i = 0; i < 7; ++i)
        rooms += "\xE6\x88\xBF";
    const std::string names[] = {std::string(251, 'L') + ".osm", std::string(228, 'L') + rooms + ".osm"};
    for (const std::string& name : names) {
        ASSERT_LE(name.size(), 255u);
        SCOPED_TRACE(name.size());
        Folder dir;
        ZelCore::AtomicFile file(dir.file(name));
        ASSERT_GE(file.create(), 0) << file.error();
        const std::string temporary = std::filesystem::path(file.tempPath()).filename().string();
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_EQ(temporary.compare(0, 10, "." + name.substr(0, 9)), 0) << temporary;
        // The cut leaves whole UTF-8 characters.
        const std::size_t mark = temporary.rfind(".tmp");
        ASSERT_NE(mark, std::string::npos);
        const std::string kept = temporary.substr(1, mark - 1);
        EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
        EXPECT_TRUE(kept.size() == name.size() || (static_cast<unsigned char>(name[kept.size()]) & 0xC0) != 0x80)
            << "the cut falls inside a character";
        long pid = 0;
        EXPECT_TRUE(ZelCore::atomicFileLeftoverOf(name, temporary, &pid)) << temporary;
        EXPECT_EQ(pid, static_cast<long>(::getpid()));
        EXPECT_FALSE(ZelCore::atomicFileLeftoverOf(name.substr(0, 200) + ".osm", temporary, nullptr));

        std::string error;
        ASSERT_TRUE(ZelCore::saveFileAtomically(
            dir.file(name), [](std::FILE* fp) { return std::fputs("a scene", fp) >= 0; }, &error))
            << error;
        EXPECT_EQ("a scene", readBytes(dir.file(name)));
    }
}

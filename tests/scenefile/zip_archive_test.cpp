// Zip packages as written on disk, and scrambled pictures.
#include "SceneTestSupport.h"

#include "ZelZipArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <sys/resource.h>
#include <csignal>

using namespace ZelCore;
using scenetest::TempDir;
using scenetest::readBytes;
using scenetest::writeBytes;

namespace {

// Low byte first, as the zip format stores its numbers: bytes 0x14 0x00 give 20. Without the casts
// to unsigned char, a byte of 0x80 or more would sign-extend and overwrite the other half. The
// caller keeps at + 1 inside the string, since the index is not checked.
std::uint16_t u16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at])
                                      | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The upper half is widened to 32 bits before the shift, because a 16-bit value promotes to int
// and could overflow when shifted by 16.
std::uint32_t u32(const std::string& b, std::size_t at)
{
    return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

// One member as its local and central headers record it.
struct Member {
    std::string name;
    // The extra and comment fields hold lengths in bytes, not contents. The two extra lengths are
    // kept apart because the local and the central header each have their own.
    std::uint16_t flags, method, time, date, localExtra, centralExtra, comment;
    std::string data;   // stored (compressed) bytes
};

// Reads the central directory of a package byte by byte.
std::vector<Member> membersOf(const std::string& zip, std::uint16_t* archiveComment = nullptr)
{
    std::vector<Member> out;
    // Searched from the back, because the end record closes the archive and the same four bytes
    // might also occur inside a member's data.
    const std::size_t eocd = zip.rfind(std::string("PK\x05\x06", 4));
    // Without an end record the list is empty and archiveComment keeps the value the caller gave
    // it.
    if (eocd == std::string::npos)
        return out;
    if (archiveComment)
        *archiveComment = u16(zip, eocd + 20);
    const std::uint16_t count = u16(zip, eocd + 10);
    // The directory's offset counts from the start of the archive and is used directly as an
    // index, so the string must begin where the archive begins.
    std::size_t at = u32(zip, eocd + 16);
    for (int i = 0; i < count; ++i) {
        Member m;
        m.flags = u16(zip, at + 8);
        m.method = u16(zip, at + 10);
        m.time = u16(zip, at + 12);
        m.date = u16(zip, at + 14);
        // This is the compressed size, the number of bytes that really lie in the archive; the
        // uncompressed size follows it at offset 24.
        const std::uint32_t size = u32(zip, at + 20);
        const std::uint16_t nameLen = u16(zip, at + 28);
        m.centralExtra = u16(zip, at + 30);
        m.comment = u16(zip, at + 32);
        const std::uint32_t local = u32(zip, at + 42);
        m.name = zip.substr(at + 46, nameLen);
        m.localExtra = u16(zip, local + 28);
        // The data follows the local header's 30 fixed bytes, its name and its extra field. Both
        // lengths come from the local header, as its extra field may differ from the central one.
        // For "chair.effect" with no extra field the data starts 30 + 12 = 42 bytes in.
        m.data = zip.substr(local + 30 + u16(zip, local + 26) + m.localExtra, size);
        out.push_back(m);
        // A central entry is 46 fixed bytes plus three variable parts; leaving one out would make
        // the next entry be read from the wrong place. "chair.effect" without extra or comment
        // takes 58 bytes.
        at += 46 + nameLen + m.centralExtra + m.comment;
    }
    return out;
}

// Gives the bytes a member should hold, for an exact comparison. That only works while level,
// window, memory level and strategy equal those used for the package.
std::string rawDeflate(const std::string& in)
{
    z_stream z {};
    // Negative window bits ask zlib for a bare deflate stream without its own header and checksum,
    // which is the form a zip member holds.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, so it comes after deflateInit2. With room for the
    // worst case, a single deflate call with Z_FINISH completes the stream.
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts off the unused part of the worst-case buffer.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Keeps the order in which listMembers gives the names, so comparing the result checks order as
// well as presence.
std::vector<std::string> names(const std::string& zip)
{
    std::vector<std::string> out;
    ZelZipArchive::listMembers(zip, out);
    return out;
}

// Uses EXPECT because the ASSERT macros need a function returning void; a failed read is recorded
// with the member's name and the test goes on.
std::string member(const std::string& zip, const std::string& name)
{
    std::string content;
    EXPECT_TRUE(ZelZipArchive::readMember(zip, name, content)) << name;
    return content;
}

} // namespace

TEST(ZipPackages, MembersAreDeflatedAtTheDefaultLevelWithoutDatesExtrasOrComments)
{
    TempDir dir;
    const std::string zip = dir.file("p.zip");
    const std::string text = "<effects>" + std::string(3000, 'x') + "</effects>";
    // Byte i is i * 31 modulo 251: 0, 31, 62 and so on. As 251 is prime, a zero comes back every
    // 251 bytes, so content handled as a C string would be cut off at once.
    std::string binary(5000, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 31) % 251);
    ZelZipArchive archive;
    // The last argument chooses between starting the package afresh (false) and appending to it
    // (true).
    ASSERT_TRUE(archive.addBufferToZip("chair.effect", zip, text, false));
    ASSERT_TRUE(archive.addBufferToZip("dir/data.bin", zip, binary, true));

    // Starts at a value other than 0, so that the check below passes only if the end record was
    // found and read.
    std::uint16_t archiveComment = 99;
    const std::vector<Member> members = membersOf(readBytes(zip), &archiveComment);
    ASSERT_EQ(2u, members.size());
    EXPECT_EQ(0, archiveComment);
    // In the order of the additions above, since the loop pairs contents[i] with the i-th
    // directory entry.
    const std::string contents[] = {text, binary};
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        SCOPED_TRACE(m.name);
        EXPECT_EQ(8, m.method) << "deflate";
        // Bit 0 would mark encryption, bits 1 and 2 a level other than the default, and bit 3 a
        // data descriptor after the data.
        EXPECT_EQ(0, m.flags) << "default level, no data descriptor, no encryption";
        EXPECT_EQ(0, m.localExtra);
        EXPECT_EQ(0, m.centralExtra);
        EXPECT_EQ(0, m.comment);
        // An all-zero date record, as minizip encodes it: 00:00:00, day 0 of
        // month 1 of 1980.
        EXPECT_EQ(0, m.time);
        // The month sits from bit 5 up, between the day and the years since 1980, so month 1 alone
        // gives 1 << 5 = 0x0020.
        EXPECT_EQ(0x0020, m.date);
        EXPECT_EQ(rawDeflate(contents[i]), m.data) << "deflate output at the default level";
    }
    EXPECT_EQ(binary, member(zip, "dir/data.bin")) << "zero bytes are part of the content";
}

TEST(ZipPackages, AddFileAppendsOrReplaces)
{
    TempDir dir;
    const std::string zip = dir.file("house.zip");
    writeBytes(dir.file("a.mesh"), "mesh bytes");
    writeBytes(dir.file("b.material"), "material bytes");
    ZelZipArchive archive;

    ASSERT_TRUE(archive.addFileToZip(dir.file("a.mesh"), zip, false));
    ASSERT_TRUE(archive.addFileToZip(dir.file("b.material"), zip, true));
    EXPECT_EQ((std::vector<std::string>{dir.file("a.mesh"), dir.file("b.material")}), names(zip))
        << "members are named by the file path as given";
    EXPECT_EQ("material bytes", member(zip, dir.file("b.material")));

    // Not appending drops both earlier members, although one of them has the same name as the file
    // added.
    ASSERT_TRUE(archive.addFileToZip(dir.file("b.material"), zip, false));
    EXPECT_EQ((std::vector<std::string>{dir.file("b.material")}), names(zip));
}

TEST(ZipPackages, FailedAdditionsLeaveThePackageAsItWas)
{
    TempDir dir;
    const std::string zip = dir.file("p.zip");
    ZelZipArchive archive;
    ASSERT_TRUE(archive.addBufferToZip("one", zip, "1", false));
    // Compared at the end of the test, after every failed addition.
    const std::string before = readBytes(zip);

    EXPECT_FALSE(archive.addFileToZip(dir.file("missing.mesh"), zip, true));
    EXPECT_NE(std::string::npos, archive.lastError().find("ERR_FILE_NOT_FOUND"));
    EXPECT_FALSE(archive.addBufferToZip("x", dir.file("absent.zip"), "x", true))
        << "appending needs a package to append to";
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent.zip")));

    writeBytes(dir.file("notzip.zip"), "not a zip");
    EXPECT_FALSE(archive.addBufferToZip("x", dir.file("notzip.zip"), "x", true));
    EXPECT_EQ("not a zip", readBytes(dir.file("notzip.zip")));

    // The disk fills up while the new package is written.
    struct rlimit limits {};
    ::getrlimit(RLIMIT_FSIZE, &limits);
    // A write beyond the file size limit raises SIGXFSZ, which by default ends the process. With
    // the signal ignored the write fails with an error instead, much as on a full disk.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limits;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    std::string noise(20000, '\0');
    // A fixed seed gives the same noise in each run. Noise hardly compresses, so the 20000 bytes
    // still exceed the 4096 allowed, whereas a run of one letter would shrink to fit.
    std::uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    // The result is checked only after the limit and the signal handler are restored, so that
    // neither affects the test's own reporting.
    const bool added = archive.addBufferToZip("big", zip, noise, false);
    ::setrlimit(RLIMIT_FSIZE, &limits);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(added);

    // The last addition was asked to replace the package, so writing straight into it would have
    // lost the member "one".
    EXPECT_EQ(before, readBytes(zip));
    // The two files are p.zip and notzip.zip.
    EXPECT_EQ(2u, std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()))
        << "no temporary file is left behind";
}

TEST(ZipPackages, CopyReplacingPutsTheNewMemberFirstAndOnce)
{
    TempDir dir;
    const std::string source = dir.file("chair.zip");
    ZelZipArchive archive;
    ASSERT_TRUE(archive.addBufferToZip("chair.mesh", source, "mesh", false));
    ASSERT_TRUE(archive.addBufferToZip("chair.effect", source, "old effect", true));
    // The length is given because the literal would otherwise end at its zero byte.
    ASSERT_TRUE(archive.addBufferToZip("tex/wood.jpg", source, std::string("jp\0g", 4), true));

    const std::string copy = dir.file("copy.zip");
    ASSERT_TRUE(archive.copyZipReplacing(copy, source, "chair.effect", "new effect"));
    // The replaced member was second in the source and now leads; the other two keep their order.
    EXPECT_EQ((std::vector<std::string>{"chair.effect", "chair.mesh", "tex/wood.jpg"}), names(copy));
    EXPECT_EQ("new effect", member(copy, "chair.effect"));
    EXPECT_EQ(std::string("jp\0g", 4), member(copy, "tex/wood.jpg"));
    for (const Member& m : membersOf(readBytes(copy))) {
        EXPECT_EQ(0, m.localExtra);
        EXPECT_EQ(0x0020, m.date);
    }

    // Replacing inside the package itself.
    ASSERT_TRUE(archive.copyZipReplacing(source, source, "chair.effect", "newest"));
    EXPECT_EQ("newest", member(source, "chair.effect"));
    // Still three names: the old effect was replaced, not kept beside the new one.
    EXPECT_EQ(3u, names(source).size());

    writeBytes(dir.file("bad.zip"), "garbage");
    writeBytes(dir.file("target.zip"), "keep");
    // The source cannot be read as a package, so the existing target must keep its bytes.
    EXPECT_FALSE(archive.copyZipReplacing(dir.file("target.zip"), dir.file("bad.zip"), "a", "b"));
    EXPECT_EQ("keep", readBytes(dir.file("target.zip")));
}

TEST(ZipPackages, EffectScriptOfAPlacedProduct)
{
    TempDir dir;
    const std::string zip = dir.file("chair.zip");
    ZelZipArchive archive;
    ASSERT_TRUE(archive.addBufferToZip("chair.effect", zip, "<effects />", false));
    ASSERT_TRUE(archive.addBufferToZip("chair.mesh", zip, "mesh", true));

    // Both hooks write to one list, so the order of calls between them is checked too. They hold
    // it by reference, so it must be alive whenever the scripts are loaded.
    std::vector<std::string> calls;
    archive.setEffectScriptHooks(
        {[&](const std::string& entity, bool plain) {
             calls.push_back("materials " + entity + (plain ? " plain" : " effect"));
         },
         [&](const std::string& text, const std::string& entity) {
             calls.push_back("parse " + entity + " " + text);
             return true;
         }});
    // The mesh name leads to "chair.effect" in the package: the materials hook runs first with
    // plain false, then the text is parsed.
    EXPECT_TRUE(archive.loadEffectScripts(zip, "chair.mesh", "chair_2"));
    // The package has no "table.effect", so the materials hook is told plain and nothing is
    // parsed. A missing package, as in the next call, ends the same way.
    EXPECT_FALSE(archive.loadEffectScripts(zip, "table.mesh", "table_2"));
    EXPECT_FALSE(archive.loadEffectScripts(dir.file("none.zip"), "chair.1.mesh", "x"));
    EXPECT_EQ((std::vector<std::string>{"materials chair_2 effect", "parse chair_2 <effects />",
                                        "materials table_2 plain", "materials x plain"}),
              calls);
}

// ---- Scrambled pictures --------------------------------------------------------------

namespace {

// A 2 by 2 pixel 24-bit BMP picture made here.
std::vector<char> smallBmp()
{
    // Numbers are low byte first. The pixels start at 14 + 40 = 54; a row of 2 * 3 = 6 bytes is
    // padded to 8, so two rows take 16 and the whole file 70.
    const unsigned char header[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,            // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,          // info header
        0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    };
    // Each pixel is stored blue, green, red, which makes 0, 0, 255 red. With a positive height the
    // bottom row comes first.
    const unsigned char pixels[] = {
        0, 0, 255, 0, 255, 0, 0, 0,   // red, green, row padding
        255, 0, 0, 255, 255, 255, 0, 0,   // blue, white, row padding
    };
    std::vector<char> out(sizeof(header) + sizeof(pixels));
    std::memcpy(out.data(), header, sizeof(header));
    std::memcpy(out.data() + sizeof(header), pixels, sizeof(pixels));
    return out;
}

std::vector<char> bytesOf(const std::string& s)
{
    return std::vector<char>(s.begin(), s.end());
}

} // namespace

TEST(ScrambledPictures, DefaultSettingsHaveTheirFixedSizes)
{
    const ScramblerSettings s = defaultScramblerSettings();
    EXPECT_TRUE(s.valid());
    EXPECT_EQ(26u, s.marker.size());
    EXPECT_EQ(21u, s.key.size());
}

TEST(ScrambledPictures, ScrambledPictureReadsBackByteForByte)
{
    TempDir dir;
    ZelZipArchive archive;
    const std::vector<char> picture = smallBmp();
    const std::vector<char> stored = scramble(picture, archive.scramblerSettings());
    // The marker's 26 bytes go in front and the body keeps its length.
    ASSERT_EQ(picture.size() + 26, stored.size());
    EXPECT_NE(picture, std::vector<char>(stored.begin() + 26, stored.end()));
    writeBytes(dir.file("p.bmp"), std::string(stored.begin(), stored.end()));

    char* data = nullptr;
    int length = -1;
    // On success the caller owns the buffer and frees it with delete[].
    ASSERT_TRUE(archive.readScrambledFile(dir.file("p.bmp").c_str(), data, length));
    ASSERT_EQ(static_cast<int>(picture.size()), length);
    EXPECT_EQ(0, std::memcmp(picture.data(), data, picture.size()));
    delete[] data;
}

TEST(ScrambledPictures, EdgeCasesOfTheMarker)
{
    const ScramblerSettings s = defaultScramblerSettings();
    std::string lowerMarker = s.marker;
    for (char& c : lowerMarker)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // Scrambling adds a key byte to each body byte, so the last case stores 0x05 + key[0] and 0x10
    // + key[1], and unscrambling subtracts them again. The casts to char let a sum wrap at 256.
    const std::string body = "\x05\x10";
    struct Case {
        const char* what;
        std::string file;
        std::string expected;
    };
    // Only a complete marker counts: 25 of its 26 bytes are ordinary content and come back
    // unchanged.
    const Case cases[] = {
        {"plain picture", "plain picture bytes", "plain picture bytes"},
        {"empty file", "", ""},
        {"marker alone", s.marker, ""},
        {"shorter than the marker", s.marker.substr(0, 25), s.marker.substr(0, 25)},
        {"marker in other case",
         lowerMarker + std::string(1, static_cast<char>(0x05 + s.key[0])) + std::string(1, static_cast<char>(0x10 + s.key[1])),
         body},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = bytesOf(c.file);
        unscramble(bytes, s);
        EXPECT_EQ(c.expected, std::string(bytes.begin(), bytes.end())) << c.what;
    }

    // The key repeats: body byte 21 is shifted by key byte 0 again.
    std::vector<char> zeros(43, '\0');
    // Zero plus a key byte is that key byte, so the stored body spells out the key. Its 43 bytes
    // reach index 42 = 2 * 21, where the key starts for the third time.
    const std::vector<char> stored = scramble(zeros, s);
    EXPECT_EQ(s.key[0], stored[26 + 21]);
    EXPECT_EQ(s.key[20], stored[26 + 20]);
    EXPECT_EQ(s.key[0], stored[26 + 42]);
}

TEST(ScrambledPictures, SettingsComeFromOnePlaceAndCanBeChanged)
{
    TempDir dir;
    ZelZipArchive archive;
    // Settings with the expected lengths, 26 for the marker and 21 for the key, so they are
    // accepted.
    ScramblerSettings other{std::string(26, 'M'), std::string(21, 'k')};
    archive.setScramblerSettings(other);
    EXPECT_EQ(other.marker, archive.scramblerSettings().marker);
    archive.setScramblerSettings({"short", "key"});
    EXPECT_EQ(other.marker, archive.scramblerSettings().marker) << "unusable settings are refused";

    // The key has its 21 characters but the marker only 9, so each value is judged on its own: the
    // key is taken and the marker falls back to the default.
    writeBytes(dir.file("s.ini"), "[Scrambler]\nkey=" + std::string(21, 'z') + "\nmarker=too short\n");
    const ScramblerSettings fromFile = scramblerSettingsFromProfile(dir.file("s.ini"));
    EXPECT_EQ(std::string(21, 'z'), fromFile.key);
    EXPECT_EQ(defaultScramblerSettings().marker, fromFile.marker);
    EXPECT_EQ(defaultScramblerSettings().key, scramblerSettingsFromProfile(dir.file("none.ini")).key);
}

TEST(ScrambledPictures, UnreadableFilesAreReportedAsSuch)
{
    ZelZipArchive archive;
    char* data = nullptr;
    int length = 0;
    EXPECT_FALSE(archive.readScrambledFile(static_cast<const char*>(nullptr), data, length));
    EXPECT_FALSE(archive.readScrambledFile("/nonexistent/picture.jpg", data, length));
    EXPECT_EQ(nullptr, data);
}

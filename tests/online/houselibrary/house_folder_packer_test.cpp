// Packing a house folder: every file in (sub-folders under their relative
// path), deflated with a zeroed file-information record, backups left out
// and left on disk, the package complete or not there at all.
#include "HouseFolderPacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>

#include <unzip.h>

#include <fstream>
#include <map>

namespace {

// Creates the folders on the way to the file, so callers can name files in sub-folders directly.
// Empty content succeeds too: write returns 0, which equals the size.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both give empty bytes, so a comparison is only telling against
// content that is not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The starting values differ from what the tests expect (method 8, sizes and attributes 0), so a
// field that readPackage did not fill in would fail the comparison rather than pass by accident.
struct Member {
    QByteArray bytes;
    int method = -1;
    unsigned long dosDate = 1;
    unsigned long externalAttributes = 1;
    unsigned long extraSize = 1;
    unsigned long commentSize = 1;
};

// The package read back with minizip's reader, member by member. Member
// names are GB2312 and read so; `stored` gets them as the package has them.
std::map<QString, Member> readPackage(const QString& path, QStringList* order = nullptr,
                                      std::vector<QByteArray>* stored = nullptr)
{
    std::map<QString, Member> out;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    // The function returns a value, so gtest's ASSERT macros cannot be used here; the check
    // records the failure and the return below keeps a null handle from minizip.
    EXPECT_NE(zip, nullptr) << path.toStdString();
    if (!zip)
        return out;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[1024];
        EXPECT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        Member m;
        m.method = static_cast<int>(info.compression_method);
        m.dosDate = info.dosDate;
        m.externalAttributes = info.external_fa;
        m.extraSize = info.size_file_extra;
        m.commentSize = info.size_file_comment;
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        char buffer[65536];
        int got;
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            m.bytes.append(buffer, got);
        // The loop ends on 0 at the end of the member and on a negative number for an error; only
        // the first is a whole member.
        EXPECT_EQ(got, 0);
        // minizip compares the CRC when a fully read member is closed, so this call is also the
        // check of the contents.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << "CRC of " << name;
        // GB18030 contains GB2312, so this codec reads the GB2312 names, and plain ASCII names
        // come through unchanged.
        const QString key = QTextCodec::codecForName("GB18030")->toUnicode(name);
        // The bytes are copied because the name buffer lasts for one turn of the loop only.
        if (stored)
            stored->push_back(QByteArray(name));
        if (order)
            order->append(key);
        // Two members of the same name would fall together here, while the order and stored lists
        // would show both.
        out[key] = m;
    }
    unzClose(zip);
    return out;
}

// Repeatable content that deflates, though not to almost nothing: every seventh byte comes from
// the generator, the others from the letters a to e. For i from 0 to 7 that is a generated byte,
// b, c, d, e, a, b, and a generated byte again. The unsigned arithmetic wraps, so equal size and
// seed give equal bytes.
QByteArray pattern(int size, int seed)
{
    QByteArray out(size, '\0');
    unsigned v = static_cast<unsigned>(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        v = v * 1103515245u + 12345u;
        out[i] = static_cast<char>((i % 7 == 0) ? (v >> 16) : 'a' + i % 5);
    }
    return out;
}

// Each test gets its own temporary folder with a fresh house in it, removed again with the
// fixture. The files map is both what SetUp writes and what the package is compared with, so a
// file added there is checked without further changes, except where a test spells out the member
// order.
class HouseFolderPackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        house = tmp.path() + "/Module/House/demo_0101";
        // The 300000 bytes of Wall.mesh take at least five reads of readPackage's 65536-byte
        // buffer; 空.txt covers an empty file and a name outside ASCII.
        files = {
            {"demo_0101.osm", "<scene name=\"demo_0101\"/>\n"},
            {"Wall.mesh", pattern(300000, 1)},
            {"floor.JPG", pattern(5000, 2)},
            {"textures/oak.jpg", pattern(7000, 3)},
            {"textures/deep/a.material", "material a {}\n"},
            {"空.txt", QByteArray()},
        };
        for (const auto& [name, bytes] : files)
            ASSERT_TRUE(writeFile(house + "/" + name, bytes));
        // One backup at the top and one in a sub-folder, with different extensions. They are kept
        // out of the files map, so a packed backup would make the member count wrong.
        backups = QStringList{house + "/demo_0101_bak.osm", house + "/textures/old_bak.jpg"};
        for (const QString& backup : backups)
            ASSERT_TRUE(writeFile(backup, "old"));
    }

    QTemporaryDir tmp;
    QString house;
    std::map<QString, QByteArray> files;
    QStringList backups;
};

TEST_F(HouseFolderPackerTest, EveryFileGoesInByteForByteAndBackupsStayOutAndOnDisk)
{
    const QString zip = tmp.path() + "/Module/House/demo_0101.zip";
    const Zel::PackedHouse packed = Zel::packHouseFolder(house, zip);
    ASSERT_TRUE(packed.ok) << packed.error.toStdString();
    QStringList order;
    const auto members = readPackage(zip, &order);
    // Equal counts, together with finding each expected name below, leave no room for an extra
    // member.
    ASSERT_EQ(members.size(), files.size());
    for (const auto& [name, bytes] : files) {
        const auto it = members.find(name);
        ASSERT_NE(it, members.end()) << name.toStdString();
        EXPECT_EQ(it->second.bytes, bytes) << name.toStdString();
        // Deflated, with a zeroed file-information record (its all-zero
        // time stored as the DOS date of day 0, month 1: 32 << 16), no
        // extra field and no comment.
        EXPECT_EQ(it->second.method, 8) << name.toStdString();
        // In a DOS date the month starts at bit 5, so month 1 gives 1 << 5 = 32, and the date word
        // fills the upper half of the number: 32 << 16 = 2097152.
        EXPECT_EQ(it->second.dosDate, 32ul << 16) << name.toStdString();
        EXPECT_EQ(it->second.externalAttributes, 0u);
        EXPECT_EQ(it->second.extraSize, 0u);
        EXPECT_EQ(it->second.commentSize, 0u);
    }
    // In the folder's name order, ignoring case.
    EXPECT_EQ(order, (QStringList{"demo_0101.osm", "floor.JPG", "textures/deep/a.material", "textures/oak.jpg",
                                  "Wall.mesh", "空.txt"}));
    EXPECT_EQ(packed.members, order);
    for (const QString& backup : backups)
        EXPECT_TRUE(QFileInfo::exists(backup)) << backup.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Zel::packingTemporaryPath(zip)));
}

TEST_F(HouseFolderPackerTest, AFileThatCannotBeReadLeavesNoPackageAndTheOldOneAsItWas)
{
    const QString zip = tmp.path() + "/out/demo_0101.zip";
    // This also creates the out folder, so that the unreadable file is the only reason for packing
    // to fail.
    ASSERT_TRUE(writeFile(zip, "the package of yesterday"));
    // A file whose reading fails (chmod does not stop a root user).
    ASSERT_TRUE(QFile::link("/proc/self/mem", house + "/broken.jpg"));
    const Zel::PackedHouse packed = Zel::packHouseFolder(house, zip);
    EXPECT_FALSE(packed.ok);
    // The file is reported by its path in the house, not by the target of the link.
    EXPECT_EQ(packed.unreadableFile, house + "/broken.jpg");
    EXPECT_FALSE(packed.error.isEmpty());
    EXPECT_EQ(readFile(zip), QByteArray("the package of yesterday"));
    EXPECT_FALSE(QFileInfo::exists(Zel::packingTemporaryPath(zip)));
    // Listing the folder also catches a leftover under some name other than the temporary path
    // checked above.
    EXPECT_EQ(QDir(tmp.path() + "/out").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"demo_0101.zip"});
}

TEST_F(HouseFolderPackerTest, APackageWrittenIntoTheFolderDoesNotPackItself)
{
    // The target lies inside the folder being packed, so the packer has to tell its own output
    // from the house's files.
    const QString zip = house + "/demo_0101.zip";
    ASSERT_TRUE(Zel::packHouseFolder(house, zip).ok);
    const auto members = readPackage(zip);
    EXPECT_EQ(members.size(), files.size());
    EXPECT_EQ(members.count("demo_0101.zip"), 0u);
}

TEST_F(HouseFolderPackerTest, AMissingFolderOrAnUnwritableTargetFailsWithoutAFile)
{
    const Zel::PackedHouse missing = Zel::packHouseFolder(tmp.path() + "/Module/House/none", tmp.path() + "/none.zip");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/none.zip"));
    // The target's folder does not exist, and the packer is expected to fail rather than create
    // it.
    const Zel::PackedHouse unwritable = Zel::packHouseFolder(house, tmp.path() + "/no/such/folder/a.zip");
    EXPECT_FALSE(unwritable.ok);
    EXPECT_FALSE(unwritable.error.isEmpty());
}

// A file of the program's Windows days keeps a GB2312 name on disk ("椅子"
// as the bytes D2CE D7D3); one written here has a UTF-8 name. Both go into
// the package under their GB2312 names, and none is left out.
TEST_F(HouseFolderPackerTest, FilesNamedInGb2312OnDiskGoInUnderTheirGb2312Names)
{
    // The name is put together as raw bytes and written through a standard stream, because a
    // QString would be encoded again on its way to the disk. The dot after \xd3 ends the hex
    // escape.
    const QByteArray chairOnDisk = QFile::encodeName(house) + "/\xd2\xce\xd7\xd3.mesh";
    {
        // The inner block closes the stream, so the content is on disk before the folder is
        // packed.
        std::ofstream out(chairOnDisk.toStdString(), std::ios::binary);
        out << "the chair's mesh";
    }
    ASSERT_TRUE(writeFile(house + "/textures/" + QString::fromUtf8(u8"木地板.jpg"), "oak boards"));
    const QString zip = tmp.path() + "/Module/House/demo_0101.zip";
    const Zel::PackedHouse packed = Zel::packHouseFolder(house, zip);
    ASSERT_TRUE(packed.ok) << packed.error.toStdString();

    std::vector<QByteArray> stored;
    QStringList order;
    const auto members = readPackage(zip, &order, &stored);
    // Six files from SetUp and the two written here make eight; a name skipped or clashing with
    // another would give fewer.
    ASSERT_EQ(members.size(), files.size() + 2) << "every file went in";
    const QString chair = QString::fromUtf8(u8"椅子.mesh");
    ASSERT_EQ(members.count(chair), 1u);
    EXPECT_EQ(members.at(chair).bytes, QByteArray("the chair's mesh"));
    const QString floor = QString::fromUtf8(u8"textures/木地板.jpg");
    ASSERT_EQ(members.count(floor), 1u);
    EXPECT_EQ(members.at(floor).bytes, QByteArray("oak boards"));
    // The names as stored: GB2312 bytes (空 is BFD5, 木地板 C4BE B5D8 B0E5).
    const std::vector<QByteArray> expected{"demo_0101.osm",
                                           "floor.JPG",
                                           "textures/deep/a.material",
                                           "textures/oak.jpg",
                                           "textures/\xc4\xbe\xb5\xd8\xb0\xe5.jpg",
                                           "Wall.mesh",
                                           "\xd2\xce\xd7\xd3.mesh",
                                           "\xbf\xd5.txt"};
    // The order is part of the check: 椅 (U+6905) comes before 空 (U+7A7A), although their GB2312
    // bytes, D2CE and BFD5, would sort the other way round. The members are thus ordered by their
    // Unicode names, not by the stored bytes.
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(packed.members, order) << "the names the program reads";
}

} // namespace

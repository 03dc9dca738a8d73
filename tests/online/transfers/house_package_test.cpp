// Unpacking house packages: names as the package stores them, with their
// sub-folders, the scene file found in any letter case, and hostile or
// damaged packages refused whole.
#include "HousePackage.h"
#include "TransferTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

// Linux names are case-sensitive: a member comes out under the name the
// package gives it, which is the name the house's scene asks for. Two
// members whose names differ only in case are two files.
TEST(HousePackage, MembersKeepTheirNamesAndFoldersAndTheSceneIsFoundInAnyCase)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/house.zip";
    ASSERT_TRUE(writeZip(package, {{"DemoHouse.OSM", "<scene/>"},
                                   {"DemoHouse_BAK.osm", "<old/>"},
                                   {"Tex/A.JPG", "jpeg bytes"},
                                   {"Tex/a.jpg", "other jpeg"},
                                   {"Models/Sofa.MESH", "mesh"},
                                   {"empty/", ""}}));
    const QString folder = dir.path() + "/Module/House/alice_h1";
    const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, folder);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.sceneFile, "DemoHouse.OSM");
    EXPECT_EQ(result.files,
              (QStringList{"DemoHouse.OSM", "DemoHouse_BAK.osm", "Tex/A.JPG", "Tex/a.jpg", "Models/Sofa.MESH"}));
    EXPECT_EQ(filesBelow(folder), (QStringList{"DemoHouse.OSM", "DemoHouse_BAK.osm", "Models", "Models/Sofa.MESH",
                                               "Tex", "Tex/A.JPG", "Tex/a.jpg"}));
    EXPECT_EQ(readAll(folder + "/Tex/A.JPG"), QByteArray("jpeg bytes"));
    EXPECT_EQ(readAll(folder + "/Tex/a.jpg"), QByteArray("other jpeg"));
    EXPECT_EQ(readAll(folder + "/DemoHouse.OSM"), QByteArray("<scene/>"));
    // Nothing is left beside the folder.
    EXPECT_EQ(QDir(dir.path() + "/Module/House").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"alice_h1"});
}

// A package from the program's Windows days names its members in GB2312
// without the UTF-8 flag; its files come out under their names as the
// program reads them, and the scene that names them in GB2312 finds them.
TEST(HousePackage, MembersNamedInGb2312ComeOutUnderTheNamesTheProgramReads)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/gb.zip";
    ZipMember chair{QString(), "chair mesh"};
    chair.storedName = "Models/\xd2\xce\xd7\xd3.MESH"; // 椅子
    ZipMember floor{QString(), "jpeg bytes"};
    floor.storedName = "\xc4\xbe\xb5\xd8\xb0\xe5.jpg"; // 木地板
    ZipMember scene{QString(), "<scene/>"};
    scene.storedName = "\xbf\xcd\xcc\xfc.osm"; // 客厅
    ASSERT_TRUE(writeZip(package, {chair, floor, scene}));
    const QString folder = dir.path() + "/Module/House/alice_h2";
    const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, folder);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.files, (QStringList{QString::fromUtf8(u8"Models/椅子.MESH"), QString::fromUtf8(u8"木地板.jpg"),
                                         QString::fromUtf8(u8"客厅.osm")}));
    EXPECT_EQ(result.sceneFile, QString::fromUtf8(u8"客厅.osm"));
    EXPECT_EQ(readAll(folder + QString::fromUtf8(u8"/Models/椅子.MESH")), QByteArray("chair mesh"));
    EXPECT_EQ(readAll(folder + QString::fromUtf8(u8"/木地板.jpg")), QByteArray("jpeg bytes"));
    EXPECT_EQ(readAll(folder + QString::fromUtf8(u8"/客厅.osm")), QByteArray("<scene/>"));
}

// A name without the UTF-8 flag is read as GB2312 even where its bytes
// would also read as UTF-8 (short names such as 木 and 墙 do), as the
// program's own packer stores them; a name that is no GB2312 but UTF-8 comes
// from a packer that left the flag out and is read as UTF-8.
TEST(HousePackage, UnflaggedNamesReadAsGb2312FirstAndElseAsUtf8)
{
    struct Case {
        QByteArray stored;
        const char* expected; // UTF-8
    };
    const Case cases[] = {
        {"\xc4\xbe.jpg", u8"木.jpg"},
        {"\xc7\xbd.mesh", u8"墙.mesh"},
        {"tex/\xc9\xb3\xb7\xa2.png", u8"tex/沙发.png"},
        {"\xe6\xa4\x85\xe5\xad\x90.mesh", u8"椅子.mesh"}, // UTF-8, no flag
        {"plain.material", "plain.material"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString package = dir.path() + "/names.zip";
        ZipMember member{QString(), "bytes"};
        member.storedName = c.stored;
        ASSERT_TRUE(writeZip(package, {member}));
        const QString folder = dir.path() + "/Module/House/alice_h3";
        const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, folder);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(result.files, QStringList{expected}) << c.expected;
        EXPECT_EQ(readAll(folder + "/" + expected), QByteArray("bytes")) << c.expected;
    }
}

// The scene file is the one the program's one rule chooses, for the house
// the package is named after: by extension, never by a piece of a name, so a
// house called "Cosmos" or "MyScene" never opens one of its pictures.
TEST(HousePackage, TheSceneFileIsChosenByExtensionForTheHouseThePackageIsNamedAfter)
{
    struct Case {
        const char* package;
        QList<ZipMember> members;
        const char* scene;
    };
    const Case cases[] = {
        {"Blossom.zip",
         {{"Blossom.osm", "<scene/>"}, {"Blossom.zip", "package"}, {"Blossom.jpg", "jpeg"},
          {QString::fromUtf8(u8"Blossom_演示皮肤.jpg"), "jpeg"}},
         "Blossom.osm"},
        {"Cosmos.zip", {{"Cosmos.osm", "<scene/>"}, {"Cosmos.jpg", "jpeg"}, {"Cosmos_bak.osm", "<old/>"}}, "Cosmos.osm"},
        {"MyScene.zip", {{"MyScene.scene", "<scene/>"}, {"MyScene.zip", "package"}, {"MyScene_s.jpg", "jpeg"}},
         "MyScene.scene"},
        {"h.zip", {{"a.scene", "1"}, {"b.osm", "2"}, {"c_bak.osm", "3"}, {"pic.jpg", "4"}}, "b.osm"},
        {"DemoHouse.zip", {{"DemoHouse.osm", "1"}, {"x.osm", "2"}}, "DemoHouse.osm"},
        {"Blossom.zip", {{"Blossom.jpg", "jpeg"}, {"Blossom_bak.osm", "<old/>"}, {"Sub/Blossom.osm", "<scene/>"}}, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString package = dir.path() + "/" + c.package;
        ASSERT_TRUE(writeZip(package, c.members)) << c.package;
        const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, dir.path() + "/out");
        ASSERT_TRUE(result.ok) << c.package << ": " << result.error.toStdString();
        EXPECT_EQ(result.sceneFile, QString::fromUtf8(c.scene)) << c.package;
        EXPECT_EQ(result.files.size(), c.members.size()) << c.package;
    }
}

TEST(HousePackage, AnUnpackedMemberReplacesAnOlderCopy)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/out";
    ASSERT_TRUE(writeBytes(folder + "/scene.osm", "old"));
    ASSERT_TRUE(writeBytes(folder + "/keep.txt", "mine"));
    ASSERT_TRUE(writeZip(dir.path() + "/h.zip", {{"scene.osm", "new"}}));
    ASSERT_TRUE(Zel::unpackHousePackage(dir.path() + "/h.zip", folder).ok);
    EXPECT_EQ(readAll(folder + "/scene.osm"), QByteArray("new"));
    EXPECT_EQ(readAll(folder + "/keep.txt"), QByteArray("mine"));
}

TEST(HousePackage, HostilePackagesAreRefusedWholeAndLeaveNoFiles)
{
    struct Case {
        const char* what;
        QList<ZipMember> members;
    };
    const Case cases[] = {
        {"a member above the folder", {{"scene.osm", "x"}, {"../escape.txt", "evil"}}},
        {"a member deep above the folder", {{"scene.osm", "x"}, {"tex/../../escape.txt", "evil"}}},
        {"an absolute member", {{"scene.osm", "x"}, {"/tmp/escape.txt", "evil"}}},
        {"a backslash path above the folder", {{"scene.osm", "x"}, {"..\\escape.txt", "evil"}}},
        {"a drive letter", {{"scene.osm", "x"}, {"C:/escape.txt", "evil"}}},
        {"a link", {{"scene.osm", "x"}, {"link", "/etc/passwd", true}}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString package = dir.path() + "/bad.zip";
        ASSERT_TRUE(writeZip(package, c.members)) << c.what;
        const QString folder = dir.path() + "/Module/House/bad";
        const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, folder);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
        EXPECT_EQ(filesBelow(dir.path()), QStringList{"bad.zip"}) << c.what;
    }
}

TEST(HousePackage, ADamagedPackageLeavesNoPartialFiles)
{
    QTemporaryDir dir;
    const QString package = dir.path() + "/h.zip";
    const QByteArray big = patternBytes(200000, 7);
    ASSERT_TRUE(writeZip(package, {{"first.mesh", "complete"}, {"second.mesh", big}}));
    // Damage the second member's compressed data (its CRC no longer holds).
    QByteArray bytes = readAll(package);
    const int at = bytes.indexOf("second.mesh") + 200;
    for (int i = 0; i < 64; ++i)
        bytes[at + i] = static_cast<char>(bytes[at + i] ^ 0x5A);
    ASSERT_TRUE(writeBytes(package, bytes));
    const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, dir.path() + "/out");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(filesBelow(dir.path()), QStringList{"h.zip"});

    ASSERT_TRUE(writeBytes(dir.path() + "/text.zip", "this is not a zip package"));
    EXPECT_FALSE(Zel::unpackHousePackage(dir.path() + "/text.zip", dir.path() + "/out2").ok);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/out2"));
}

TEST(HousePackage, SafeMemberPaths)
{
    for (const char* safe : {"a.osm", "tex/a.jpg", "a..b.jpg", "..a/b", "x/.../y", "tex/", "tex/deep/"})
        EXPECT_TRUE(Zel::isSafeMemberPath(safe)) << safe;
    for (const char* bad : {"", "/a", "\\a", "..", "../a", "a/../../b", "a\\..\\b", "C:a", "a\nb", "./a.osm",
                            "Tex//a.jpg", "Tex\\a.jpg", "a/./b.jpg", "tex//", "Tex\\", "./"})
        EXPECT_FALSE(Zel::isSafeMemberPath(bad)) << bad;
}

// Every member is judged by the one rule for a path inside a folder
// (InsidePath): one spelling per file, steps of plain names. A member that
// rule refuses refuses the whole package, as a member that climbs out does:
// nothing is written and the error names the member. A backslash is no
// separator in a zip package; a name holding one is refused, not taken for a
// folder.
TEST(HousePackage, MembersAreTakenOrRefusedByTheOnePathRule)
{
    const struct {
        QString member;
        const char* writes; // the file it becomes, or null when refused
    } cases[] = {
        {"a.jpg", "a.jpg"},
        {"Tex/a.jpg", "Tex/a.jpg"},
        {"Tex/Deep/a.jpg", "Tex/Deep/a.jpg"},
        {"a..b.jpg", "a..b.jpg"},
        {"..a/b.jpg", "..a/b.jpg"},
        {".hidden/a.jpg", ".hidden/a.jpg"},
        {QString::fromUtf8(u8"木纹/地板.jpg"), u8"木纹/地板.jpg"},
        {"./a.jpg", nullptr},
        {"Tex//a.jpg", nullptr},
        {"Tex\\a.jpg", nullptr},
        {"a/./b.jpg", nullptr},
        {"Tex/.", nullptr},
        {"../a.jpg", nullptr},
        {"Tex/../a.jpg", nullptr},
        {"/a.jpg", nullptr},
        {"C:a.jpg", nullptr},
        {"a\tb.jpg", nullptr},
        {"a\x7f.jpg", nullptr},
        {QString(256, 'x'), nullptr},
        {"Tex/" + QString(256, 'x'), nullptr},
    };
    for (const auto& c : cases) {
        const std::string shown = c.member.toStdString();
        QTemporaryDir dir;
        const QString package = dir.path() + "/alice_h.zip";
        ASSERT_TRUE(writeZip(package, {{"alice_h.osm", "<scene/>"}, {c.member, "bytes"}})) << shown;
        const QString folder = dir.path() + "/Module/House/alice_h";
        const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, folder);
        if (c.writes) {
            const QString file = QString::fromUtf8(c.writes);
            ASSERT_TRUE(result.ok) << shown << ": " << result.error.toStdString();
            EXPECT_EQ(result.files, (QStringList{"alice_h.osm", file})) << shown;
            EXPECT_EQ(readAll(folder + "/" + file), QByteArray("bytes")) << shown;
            EXPECT_EQ(result.sceneFile, "alice_h.osm") << shown;
        } else {
            EXPECT_FALSE(result.ok) << shown;
            EXPECT_FALSE(result.damaged) << shown;
            EXPECT_TRUE(result.error.contains(c.member)) << shown << ": " << result.error.toStdString();
            EXPECT_TRUE(result.sceneFile.isEmpty()) << shown;
            EXPECT_EQ(filesBelow(dir.path()), QStringList{"alice_h.zip"}) << shown;
        }
    }
}

} // namespace

// Unpacking house packages: names as the package stores them, with their
// sub-folders, the scene file found in any letter case, and hostile or
// damaged packages refused whole.
#include "HousePackage.h"
#include "SmallDisk.h"
#include "TransferTestSupport.h"
#include "UnpackFolder.h"
#include "ChildProcesses.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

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
    ASSERT_TRUE(result.ok) << result.problem.detail.toStdString();
    EXPECT_EQ(result.sceneFile, "DemoHouse.OSM");
    EXPECT_EQ(result.files,
              (QStringList{"DemoHouse.OSM", "DemoHouse_BAK.osm", "Tex/A.JPG", "Tex/a.jpg", "Models/Sofa.MESH"}));
    // A folder member comes out as a folder, empty as the package has it.
    EXPECT_EQ(filesBelow(folder), (QStringList{"DemoHouse.OSM", "DemoHouse_BAK.osm", "Models", "Models/Sofa.MESH",
                                               "Tex", "Tex/A.JPG", "Tex/a.jpg", "empty"}));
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
    ASSERT_TRUE(result.ok) << result.problem.detail.toStdString();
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
        ASSERT_TRUE(writeZip(package, {member, {"names.osm", "<scene/>"}}));
        const QString folder = dir.path() + "/Module/House/alice_h3";
        const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, folder);
        ASSERT_TRUE(result.ok) << result.problem.detail.toStdString();
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(result.files, (QStringList{expected, "names.osm"})) << c.expected;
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
        EXPECT_EQ(result.sceneFile, QString::fromUtf8(c.scene)) << c.package;
        if (!*c.scene) {
            // No scene file of the house: no house, nothing written.
            EXPECT_FALSE(result.ok) << c.package;
            EXPECT_EQ(result.problem.kind, Zel::PackageProblem::NoSceneFile) << c.package;
            EXPECT_FALSE(QFileInfo::exists(dir.path() + "/out")) << c.package;
            continue;
        }
        ASSERT_TRUE(result.ok) << c.package << ": " << result.problem.detail.toStdString();
        EXPECT_EQ(result.files.size(), c.members.size()) << c.package;
    }
}

// A fetch into a folder that holds a copy of the house replaces the copy as
// a whole: what the old copy had and the package has not goes with it, and
// nothing is left beside the folder.
TEST(HousePackage, TheUnpackedHouseReplacesTheOldCopyWhole)
{
    QTemporaryDir dir;
    const QString library = dir.path() + "/Module/House";
    const QString folder = library + "/out";
    ASSERT_TRUE(writeBytes(folder + "/scene.osm", "old"));
    ASSERT_TRUE(writeBytes(folder + "/old_only.jpg", "old picture"));
    ASSERT_TRUE(writeBytes(folder + "/Tex/a.jpg", "old texture"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0751), 0);
    ASSERT_TRUE(writeZip(dir.path() + "/h.zip", {{"scene.osm", "new"}, {"Tex/b.jpg", "new texture"}}));
    const Zel::UnpackedHouse result = Zel::unpackHousePackage(dir.path() + "/h.zip", folder);
    ASSERT_TRUE(result.ok) << result.problem.detail.toStdString();
    EXPECT_EQ(fileBytesBelow(folder), (std::map<QString, QByteArray>{{"scene.osm", "new"}, {"Tex/b.jpg", "new texture"}}));
    EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"out"});
    // Open to whom the old copy was; a new folder to whom the library is.
    EXPECT_EQ(modeOf(folder), 0751);
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0755), 0);
    ASSERT_TRUE(Zel::unpackHousePackage(dir.path() + "/h.zip", library + "/fresh").ok);
    EXPECT_EQ(modeOf(library + "/fresh"), 0755);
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
        EXPECT_EQ(result.problem.kind, Zel::PackageProblem::UnsafeMember) << c.what;
        EXPECT_FALSE(result.problem.detail.isEmpty()) << c.what;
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
    EXPECT_EQ(result.problem.kind, Zel::PackageProblem::Damaged);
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
            ASSERT_TRUE(result.ok) << shown << ": " << result.problem.detail.toStdString();
            EXPECT_EQ(result.files, (QStringList{"alice_h.osm", file})) << shown;
            EXPECT_EQ(readAll(folder + "/" + file), QByteArray("bytes")) << shown;
            EXPECT_EQ(result.sceneFile, "alice_h.osm") << shown;
        } else {
            EXPECT_FALSE(result.ok) << shown;
            EXPECT_EQ(result.problem.kind, Zel::PackageProblem::UnsafeMember) << shown;
            EXPECT_EQ(result.problem.member, c.member) << shown;
            EXPECT_TRUE(result.problem.detail.contains(c.member)) << shown << ": " << result.problem.detail.toStdString();
            EXPECT_TRUE(result.sceneFile.isEmpty()) << shown;
            EXPECT_EQ(filesBelow(dir.path()), QStringList{"alice_h.zip"}) << shown;
        }
    }
}

// A package is refused whole, before anything is written and with the copy
// of the house already here kept as it was, when its members would expand
// past the program's limits: more than 2 GiB together, or, once past
// 16 MiB, more than a hundred times the package's size. A member that
// inflates past the size it declares stops the unpack as damaged.
TEST(HousePackage, APackageThatExpandsPastTheLimitsIsRefusedAndTheOldCopyStays)
{
    const QByteArray zeros64(64 << 20, '\0');
    struct Case {
        const char* what;
        QList<ZipMember> members;
        // A member whose declared size is changed, and to what.
        QByteArray forged;
        quint32 declared;
        Zel::PackageProblem::Kind kind;
        qint64 expanded; // what its members declare together
    };
    const Case cases[] = {
        {"64 MiB of zeros", {{"alice_h.osm", "<scene/>"}, {"zeros.jpg", zeros64}}, QByteArray(), 0,
         Zel::PackageProblem::TooDense, (qint64(64) << 20) + 8},
        {"a member that declares 3 GiB", {{"alice_h.osm", "<scene/>"}, {"big.mesh", "small"}}, "big.mesh", 3u << 30,
         Zel::PackageProblem::TooLarge, (qint64(3) << 30) + 8},
        {"a member that inflates past its declared size",
         {{"alice_h.osm", "<scene/>"}, {"more.mesh", patternBytes(100000, 5)}}, "more.mesh", 1000,
         Zel::PackageProblem::Damaged, 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString package = dir.path() + "/alice_h.zip";
        ASSERT_TRUE(writeZip(package, c.members));
        if (!c.forged.isEmpty()) {
            QByteArray bytes = readAll(package);
            ASSERT_TRUE(setDeclaredSize(bytes, c.forged, c.declared));
            ASSERT_TRUE(writeBytes(package, bytes));
        }
        const QString library = dir.path() + "/Module/House";
        ASSERT_TRUE(writeBytes(library + "/alice_h/alice_h.osm", "<old/>"));
        const Zel::UnpackedHouse result = Zel::unpackHousePackage(package, library + "/alice_h");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.problem.kind, c.kind) << result.problem.detail.toStdString();
        if (c.kind != Zel::PackageProblem::Damaged)
            EXPECT_EQ(result.problem.expanded, c.expanded);
        EXPECT_TRUE(result.sceneFile.isEmpty());
        EXPECT_EQ(fileBytesBelow(library), (std::map<QString, QByteArray>{{"alice_h/alice_h.osm", "<old/>"}}));
        EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"alice_h"});
    }

    // Below 16 MiB a package is taken however well it packs.
    QTemporaryDir dir;
    ASSERT_TRUE(writeZip(dir.path() + "/alice_z.zip", {{"alice_z.osm", "<scene/>"}, {"zeros.jpg", QByteArray(1 << 20, '\0')}}));
    const Zel::UnpackedHouse small = Zel::unpackHousePackage(dir.path() + "/alice_z.zip", dir.path() + "/out");
    ASSERT_TRUE(small.ok) << small.problem.detail.toStdString();
    EXPECT_EQ(readAll(dir.path() + "/out/zeros.jpg"), QByteArray(1 << 20, '\0'));
}

// A house is never unpacked past the free space of the disk it goes to: a
// package whose members need more is refused before anything is written,
// and the copy of the house already there stays.
TEST(HousePackage, APackageLargerThanTheFreeSpaceOfItsDiskIsRefusedAndTheOldCopyStays)
{
    QTemporaryDir dir;
    const QString library = dir.path() + "/Module/House";
    zeltest::SmallDisk disk(QFile::encodeName(library).toStdString(), 1024);
    ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
    ASSERT_TRUE(writeBytes(library + "/alice_h/alice_h.osm", "<old/>"));
    // 2 MiB that do not pack, outside the small disk.
    ASSERT_TRUE(writeZip(dir.path() + "/alice_h.zip", {{"alice_h.osm", "<scene/>"}, {"tex.jpg", patternBytes(2 << 20, 9)}}));
    const Zel::UnpackedHouse result = Zel::unpackHousePackage(dir.path() + "/alice_h.zip", library + "/alice_h");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.problem.kind, Zel::PackageProblem::NoRoom) << result.problem.detail.toStdString();
    // Whole blocks of 4 KiB, and one more for each file.
    EXPECT_EQ(result.problem.expanded, (1 + 1 + 512 + 1) * 4096);
    EXPECT_LE(result.problem.available, 1 << 20);
    EXPECT_EQ(fileBytesBelow(library), (std::map<QString, QByteArray>{{"alice_h/alice_h.osm", "<old/>"}}));
    EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"alice_h"});
}

// Members that cannot all be written (a file where another member needs a
// folder) make a damaged package: nothing is written.
TEST(HousePackage, MembersThatClashAreADamagedPackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeZip(dir.path() + "/h.zip", {{"h.osm", "<scene/>"}, {"Tex", "a file"}, {"Tex/a.jpg", "jpeg"}}));
    const Zel::UnpackedHouse result = Zel::unpackHousePackage(dir.path() + "/h.zip", dir.path() + "/Module/House/h");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.problem.kind, Zel::PackageProblem::Damaged);
    EXPECT_TRUE(result.problem.detail.contains("Tex")) << result.problem.detail.toStdString();
    EXPECT_EQ(filesBelow(dir.path()), QStringList{"h.zip"});
}

// A fetch that replaces a copy of the house is killed at the first change
// the house folder shows: the folder then holds the old copy or the new
// one, whole, never some files of each.
TEST(HousePackage, AFetchKilledAsTheHouseFolderFirstChangesLeavesTheOldOrTheNewCopyWhole)
{
    QTemporaryDir dir;
    const QString library = dir.path() + "/Module/House";
    const QString folder = library + "/alice_h";
    std::map<QString, QByteArray> oldCopy;
    std::map<QString, QByteArray> newCopy;
    QList<ZipMember> members;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("part%1.mesh").arg(i, 3, 10, QLatin1Char('0'));
        oldCopy[name] = "old " + QByteArray::number(i);
        newCopy[name] = "new " + QByteArray::number(i);
        members.append(ZipMember{name, newCopy[name]});
        ASSERT_TRUE(writeBytes(folder + "/" + name, oldCopy[name]));
    }
    members.append(ZipMember{"alice_h.osm", "<scene/>"});
    newCopy["alice_h.osm"] = "<scene/>";
    ASSERT_TRUE(writeZip(dir.path() + "/alice_h.zip", members));

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                  IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF
                                      | IN_DELETE_SELF | IN_ATTRIB | IN_CLOSE_WRITE),
              0);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(Zel::unpackHousePackage(dir.path() + "/alice_h.zip", folder).ok ? 0 : 1);
    ASSERT_GT(child, 0);
    pollfd changed{watch, POLLIN, 0};
    const int seen = ::poll(&changed, 1, 60000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(watch);
    ASSERT_EQ(seen, 1) << "the house folder never changed";

    const std::map<QString, QByteArray> left = fileBytesBelow(folder);
    EXPECT_TRUE(left == oldCopy || left == newCopy)
        << left.size() << " files, " << std::count_if(left.begin(), left.end(), [](const auto& file) {
               return file.second.startsWith("new");
           }) << " of them new";
}

// What a fetch cut short left beside the house folders is swept once its
// process is surely gone: a folder an ended process or another program's
// id names goes, one this process or a running copy of this program may
// still fill stays, a complete house noted for a house folder that is not
// there takes its place, and nothing else of the library is touched.
TEST(HousePackage, WhatAFetchCutShortLeftIsSweptOnceItsProcessIsGone)
{
    QTemporaryDir dir;
    const QString library = dir.path() + "/Module/House";
    const pid_t ended = zeltest::ChildProcess::endedId();
    zeltest::ChildProcess copy = zeltest::ChildProcess::ofThisProgram();
    zeltest::ChildProcess other = zeltest::ChildProcess::ofAnotherProgram();
    ASSERT_GT(other.pid(), 0);
    const QString own = QString::number(::getpid());
    const auto unpack = [&](const QString& name, const QString& note = QString()) {
        writeBytes(library + "/" + name + "/h.osm", "<scene/>");
        writeBytes(library + "/" + name + "/Tex/a.jpg", "jpeg");
        if (!note.isEmpty())
            writeBytes(library + "/" + name + "/.unpack-target", note.toUtf8());
    };
    unpack(QStringLiteral(".unpack-%1-aaaaaa").arg(ended));
    unpack(QStringLiteral(".unpack-%1-bbbbbb").arg(own));
    unpack(QStringLiteral(".unpack-%1-cccccc").arg(copy.pid()));
    unpack(QStringLiteral(".unpack-%1-dddddd").arg(other.pid()));
    unpack(QStringLiteral(".unpack-%1-eeeeee").arg(ended), QStringLiteral("alice_h"));
    unpack(QStringLiteral(".unpack-%1-ffffff").arg(ended), QStringLiteral("bob_h"));
    unpack(QStringLiteral(".unpack-%1-gggggg-old").arg(ended));
    // An earlier version's name, without the id: it stays while another
    // copy of this program runs.
    unpack(QStringLiteral(".unpack-hhhhhh"));
    ASSERT_TRUE(writeBytes(library + "/bob_h/bob.osm", "<bob/>"));
    ASSERT_TRUE(writeBytes(library + "/.unpack-file", "a file, no folder"));

    const Zel::UnpackLeftovers swept = Zel::sweepUnpackLeftovers(library);
    QStringList removed = swept.removed;
    removed.sort();
    QStringList gone{library + QStringLiteral("/.unpack-%1-aaaaaa").arg(ended),
                     library + QStringLiteral("/.unpack-%1-dddddd").arg(other.pid()),
                     library + QStringLiteral("/.unpack-%1-ffffff").arg(ended),
                     library + QStringLiteral("/.unpack-%1-gggggg-old").arg(ended)};
    gone.sort();
    EXPECT_EQ(removed, gone) << removed.join(", ").toStdString();
    EXPECT_EQ(swept.placed, QStringList{library + "/alice_h"}) << swept.placed.join(", ").toStdString();
    EXPECT_TRUE(swept.failed.isEmpty()) << swept.failed.join(", ").toStdString();
    EXPECT_EQ(fileBytesBelow(library + "/alice_h"), (std::map<QString, QByteArray>{{"h.osm", "<scene/>"}, {"Tex/a.jpg", "jpeg"}}));
    EXPECT_EQ(readAll(library + "/bob_h/bob.osm"), QByteArray("<bob/>"));
    QStringList entries = QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    QStringList kept{".unpack-file", ".unpack-hhhhhh", QStringLiteral(".unpack-%1-bbbbbb").arg(own),
                     QStringLiteral(".unpack-%1-cccccc").arg(copy.pid()), "alice_h", "bob_h"};
    kept.sort();
    EXPECT_EQ(entries, kept) << entries.join(", ").toStdString();

    // Once no other copy runs, the earlier version's folder goes too, and
    // so does the one of the copy that ended.
    const pid_t copyId = copy.pid();
    { zeltest::ChildProcess ending = std::move(copy); }
    const Zel::UnpackLeftovers later = Zel::sweepUnpackLeftovers(library);
    QStringList removedLater = later.removed;
    removedLater.sort();
    QStringList goneLater{library + QStringLiteral("/.unpack-%1-cccccc").arg(copyId), library + QStringLiteral("/.unpack-hhhhhh")};
    goneLater.sort();
    EXPECT_EQ(removedLater, goneLater)
        << removedLater.join(", ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/.unpack-%1-bbbbbb").arg(own)));
}

} // namespace

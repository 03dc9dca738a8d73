// Where a house lives and what its files are called, for houses of the
// library and houses kept anywhere else, whatever the folders above are
// called.
#include "HouseIdentity.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using Zel::HouseIdentity;

// Root handed to ofSceneFile as the program's library. Membership is judged against this argument,
// not by folder names: /home/ann/Module/House/Copy ends like a library path and is still expected
// outside. The rows are plain paths; the tests create nothing under this root.
const QString kLibrary = QStringLiteral("/opt/GreenHouse/Module/House");

// One scene path and what must come out of it. In the rows, name is the folder's name when
// inLibrary is true and otherwise the scene file's name without its last suffix, while package and
// picture take the scene file's name in both cases. So demo_1217093000/MyHouse.osm in the library
// is named demo_1217093000 but has MyHouse.zip and MyHouse.jpg.
struct Case {
    const char* what;
    const char* sceneFile;
    const char* folder;
    const char* name;
    bool inLibrary;
    const char* package;
    const char* picture;
};

// Expected values written out by hand from the rules of a house's files.
const Case kCases[] = {
    {"a house of the library", "/opt/GreenHouse/Module/House/DemoHouse/DemoHouse.osm",
     "/opt/GreenHouse/Module/House/DemoHouse", "DemoHouse", true,
     "/opt/GreenHouse/Module/House/DemoHouse/DemoHouse.zip", "/opt/GreenHouse/Module/House/DemoHouse/DemoHouse.jpg"},
    {"a house of the library whose folder is not its file's name",
     "/opt/GreenHouse/Module/House/demo_1217093000/MyHouse.osm", "/opt/GreenHouse/Module/House/demo_1217093000",
     "demo_1217093000", true, "/opt/GreenHouse/Module/House/demo_1217093000/MyHouse.zip",
     "/opt/GreenHouse/Module/House/demo_1217093000/MyHouse.jpg"},
    {"a house copied by hand into a library folder of another name",
     "/opt/GreenHouse/Module/House/Orig2/DemoHouse.osm", "/opt/GreenHouse/Module/House/Orig2", "Orig2", true,
     "/opt/GreenHouse/Module/House/Orig2/DemoHouse.zip", "/opt/GreenHouse/Module/House/Orig2/DemoHouse.jpg"},
    {"a copy in a folder of the user's own whose name ends in House",
     "/home/ann/Documents/Designs/DemoHouse/DemoHouse.osm", "/home/ann/Documents/Designs/DemoHouse", "DemoHouse",
     false, "/home/ann/Documents/Designs/DemoHouse/DemoHouse.zip",
     "/home/ann/Documents/Designs/DemoHouse/DemoHouse.jpg"},
    {"a copy in a folder named otherwise, below a folder named MyHouse", "/home/ann/MyHouse/Orig2/DemoHouse.osm",
     "/home/ann/MyHouse/Orig2", "DemoHouse", false, "/home/ann/MyHouse/Orig2/DemoHouse.zip",
     "/home/ann/MyHouse/Orig2/DemoHouse.jpg"},
    {"a folder laid out like a library that is not the program's",
     "/home/ann/Module/House/Copy/DemoHouse.osm", "/home/ann/Module/House/Copy", "DemoHouse", false,
     "/home/ann/Module/House/Copy/DemoHouse.zip", "/home/ann/Module/House/Copy/DemoHouse.jpg"},
    {"a scene file lying in the library folder itself", "/opt/GreenHouse/Module/House/abc.osm",
     "/opt/GreenHouse/Module/House", "abc", false, "/opt/GreenHouse/Module/House/abc.zip",
     "/opt/GreenHouse/Module/House/abc.jpg"},
    {"a scene file name with two dots", "/data/House/a.v2.osm", "/data/House", "a.v2", false, "/data/House/a.v2.zip",
     "/data/House/a.v2.jpg"},
    {"a dotScene file of the library", "/opt/GreenHouse/Module/House/Villa/villa.scene",
     "/opt/GreenHouse/Module/House/Villa", "Villa", true, "/opt/GreenHouse/Module/House/Villa/villa.zip",
     "/opt/GreenHouse/Module/House/Villa/villa.jpg"},
    {"a path with steps to clean", "/opt/GreenHouse/Module/House/./DemoHouse/../DemoHouse//DemoHouse.osm",
     "/opt/GreenHouse/Module/House/DemoHouse", "DemoHouse", true,
     "/opt/GreenHouse/Module/House/DemoHouse/DemoHouse.zip", "/opt/GreenHouse/Module/House/DemoHouse/DemoHouse.jpg"},
};

TEST(HouseIdentity, AHouseIsNamedByItsOwnFolderOrFileAndItsFilesLieBesideItsSceneFileNamedAsItIs)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // fromUtf8 and toStdString both work in UTF-8, so the checks below compare text and not
        // pointers, and the Chinese scheme name survives the round trip.
        const HouseIdentity house = HouseIdentity::ofSceneFile(QString::fromUtf8(c.sceneFile), kLibrary);
        EXPECT_EQ(house.folder().toStdString(), c.folder);
        EXPECT_EQ(house.name().toStdString(), c.name);
        EXPECT_EQ(house.inLibrary(), c.inLibrary);
        EXPECT_EQ(house.packageFile().toStdString(), c.package);
        EXPECT_EQ(house.picture().toStdString(), c.picture);
        // The scheme's copy is the picture's name with the scheme added.
        const std::string picture = c.picture;
        // Dropping the last four characters takes off ".jpg", so a picture .../DemoHouse.jpg gives
        // .../DemoHouse_演示皮肤.jpg. A new row needs a picture ending in a suffix of that length.
        EXPECT_EQ(house.schemePicture(QStringLiteral("演示皮肤")).toStdString(),
                  picture.substr(0, picture.size() - 4) + "_演示皮肤.jpg");
        // The service knows the picture by the name the house goes by.
        EXPECT_EQ(house.listedPictureName().toStdString(), std::string(c.name) + ".jpg");
    }
}

TEST(HouseIdentity, TheLibraryIsKnownWithOrWithoutItsLastSlashAndThroughALink)
{
    // The folder above DemoHouse has no slash at its end, so comparing it as plain text with this
    // root would miss.
    const HouseIdentity slashed = HouseIdentity::ofSceneFile(
        QStringLiteral("/opt/GreenHouse/Module/House/DemoHouse/DemoHouse.osm"), kLibrary + QLatin1Char('/'));
    EXPECT_TRUE(slashed.inLibrary());
    EXPECT_EQ(slashed.name(), QStringLiteral("DemoHouse"));

    // Real folders are needed here, because a link can be followed only on disk. The scene file
    // itself is not created, so the answer has to come from its folder.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("program/Module/House/Orig")));
    // The first argument is what the link points to, the second the link to make. Afterwards
    // program/Module/House and linked/Module/House are one folder under two spellings.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("program")), root.filePath(QStringLiteral("linked"))));
    const HouseIdentity linked = HouseIdentity::ofSceneFile(
        root.filePath(QStringLiteral("program/Module/House/Orig/DemoHouse.osm")),
        root.filePath(QStringLiteral("linked/Module/House")));
    EXPECT_TRUE(linked.inLibrary());
    // The folder and the file are named differently on purpose: outside the library the name would
    // be DemoHouse.
    EXPECT_EQ(linked.name(), QStringLiteral("Orig"));
}

TEST(HouseIdentity, AHouseAboutToBeMadeInTheLibraryIsNamedAfterItsNewFolder)
{
    // Nothing is made on disk; the identity is put together from the library, the new folder and
    // the scene file's name. As the last two differ, the checks tell which one each name comes
    // from: package and picture from the file, house and listed picture from the folder.
    const HouseIdentity made =
        HouseIdentity::inLibraryFolder(kLibrary, QStringLiteral("demo_1217093000"), QStringLiteral("MyHouse.osm"));
    EXPECT_TRUE(made.inLibrary());
    EXPECT_EQ(made.name(), QStringLiteral("demo_1217093000"));
    EXPECT_EQ(made.sceneFile(), kLibrary + QStringLiteral("/demo_1217093000/MyHouse.osm"));
    EXPECT_EQ(made.packageName(), QStringLiteral("MyHouse.zip"));
    EXPECT_EQ(made.pictureName(), QStringLiteral("MyHouse.jpg"));
    EXPECT_EQ(made.listedPictureName(), QStringLiteral("demo_1217093000.jpg"));
}

TEST(HouseIdentity, NoHouseHasNoFiles)
{
    // With no scene file each path must be empty, not a bare suffix such as ".zip" or
    // "_tempSkin.jpg" that a caller could take for a real file.
    const HouseIdentity none;
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(HouseIdentity::ofSceneFile(QString(), kLibrary).isNull());
    EXPECT_TRUE(none.packageFile().isEmpty());
    EXPECT_TRUE(none.picture().isEmpty());
    EXPECT_TRUE(none.schemePicture(QStringLiteral("tempSkin")).isEmpty());
}

// The name of a house the program makes for the user, and the folder it
// gets: never one the library has already, be it a folder, a file or a link.
TEST(HouseNames, ANewHouseGetsTheTimeStampedNameOfAFolderNoHouseHas)
{
    // The stamp is month, day, hour, minute and second, two digits each: 17 December 09:30:05
    // gives 1217093005, and 2 January 23:04:00 keeps its zeros as 0102230400. The year is left
    // out, so a stamp can recur and the free name still has to be looked for.
    const QDateTime when(QDate(2026, 12, 17), QTime(9, 30, 5));
    EXPECT_EQ(Zel::timeStampedHouseName(QStringLiteral("demo"), when), QStringLiteral("demo_1217093005"));
    EXPECT_EQ(Zel::timeStampedHouseName(QString::fromUtf8("林"), QDateTime(QDate(2027, 1, 2), QTime(23, 4, 0))),
              QString::fromUtf8("林_0102230400"));

    QTemporaryDir library;
    const QString base = QStringLiteral("demo_1217093005");
    // Asked before anything exists, the base comes back unchanged. The steps below then occupy the
    // base, _2 and _3 in turn, so the order matters.
    EXPECT_EQ(Zel::freeLibraryName(library.path(), base), base);
    ASSERT_TRUE(QDir(library.path()).mkdir(base));
    {
        QFile file(library.path() + "/" + base + "_2");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The target "gone" is not created, so the link dangles. QFileInfo::exists follows links and
    // reports false for it, so a search relying on that alone would hand out _3.
    ASSERT_TRUE(QFile::link(library.path() + "/gone", library.path() + "/" + base + "_3"));
    EXPECT_EQ(Zel::freeLibraryName(library.path(), base), base + "_4");
    EXPECT_EQ(Zel::libraryHouseFolder(library.path(), base), library.path() + "/" + base);
    // A dot inside a house name is part of the name: the suffix is added after "a.v2" rather than
    // replacing ".v2", and the way back takes off the last suffix only.
    EXPECT_EQ(Zel::packageOfHouse(QStringLiteral("a.v2")), QStringLiteral("a.v2.zip"));
    EXPECT_EQ(Zel::pictureOfHouse(QStringLiteral("a.v2")), QStringLiteral("a.v2.jpg"));
    EXPECT_EQ(Zel::houseOfFileName(QStringLiteral("alice_house.v2.zip")), QStringLiteral("alice_house.v2"));
}


} // namespace

// A scene file may have any name the system allows; its scheme pictures'
// names must fit a folder too (255 bytes as the disk spells them): the base
// is cut at its end, at a whole character, and the scheme keeps its name.
TEST(HouseIdentity, ASchemePictureOfAHouseWithALongNameFitsItsFolder)
{
    const QString library = QStringLiteral("/program/Module/House");
    const QString rooms = QString::fromUtf8("房间").repeated(40);   // 240 bytes
    // In UTF-8 the tail "_演示皮肤.jpg" takes 17 bytes and leaves 238 for the base, so 241 x are cut
    // to 238. "_tempSkin.jpg" takes 13 and leaves 242 of 251. In the third row 238 bytes hold 79
    // whole characters of three bytes, 237 in all, and the name comes to 254.
    const struct {
        QString base;
        QString scheme;
    } cases[] = {
        {QString(241, QLatin1Char('x')), QString::fromUtf8("演示皮肤")},
        {QString(251, QLatin1Char('x')), QStringLiteral("tempSkin")},
        {rooms + QStringLiteral("abc"), QString::fromUtf8("演示皮肤")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.size());
        const Zel::HouseIdentity house =
            Zel::HouseIdentity::ofSceneFile(QStringLiteral("/own/Designs/") + c.base + QStringLiteral(".osm"), library);
        const QString picture = house.schemePicture(c.scheme);
        const QString name = QFileInfo(picture).fileName();
        EXPECT_EQ(QFileInfo(picture).path(), QStringLiteral("/own/Designs"));
        // Measured on the encoded name, since QString::size counts UTF-16 units and a Chinese
        // character here is one unit but three bytes.
        EXPECT_LE(QFile::encodeName(name).size(), 255) << name.toStdString();
        // The lower bound leaves slack for the bytes lost by stopping at a whole character.
        EXPECT_GT(QFile::encodeName(name).size(), 250) << "cut more than needed: " << name.toStdString();
        const QString tail = QLatin1Char('_') + c.scheme + QStringLiteral(".jpg");
        // Stops the test on failure, because the next check takes the tail's length off the name
        // and would otherwise compare the wrong part.
        ASSERT_TRUE(name.endsWith(tail)) << name.toStdString();
        // What precedes the tail must be a beginning of the base; half a character at the cut
        // would not match it.
        EXPECT_TRUE(c.base.startsWith(name.left(name.size() - tail.size()))) << name.toStdString();
        EXPECT_EQ(house.existingSchemePicture(c.scheme), picture);
        // The house's other files keep the whole name.
        EXPECT_EQ(house.pictureName(), c.base + QStringLiteral(".jpg"));
        // With the longest base, 251 bytes, the four of ".zip" or ".jpg" reach exactly 255, so
        // these names fit uncut.
        EXPECT_EQ(house.packageName(), c.base + QStringLiteral(".zip"));
    }
    // A name that fits is not cut.
    const Zel::HouseIdentity fits =
        Zel::HouseIdentity::ofSceneFile(QStringLiteral("/own/") + QString(200, QLatin1Char('y')) + QStringLiteral(".osm"), library);
    // 200 bytes and a tail of 13 make 213, well under the limit.
    EXPECT_EQ(QFileInfo(fits.schemePicture(QStringLiteral("tempSkin"))).fileName(),
              QString(200, QLatin1Char('y')) + QStringLiteral("_tempSkin.jpg"));
}

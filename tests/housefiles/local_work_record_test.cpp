// The record of which house on this machine is the copy of which listed
// work: kept in its file across programs by the house's scene file,
// wherever it lies, one house per work and one work per house of a user;
// a folder deleted as a work's copy only when the program made it in the
// library for that one work; and an earlier version's record of library
// folder names carried forward.
#include "LocalWorkRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Zel::ListedWork;
using Zel::LocalWorkRecord;

LocalWorkRecord::Entry entry(const QString& scene, const ListedWork& work, bool made = false,
                             const QString& listed = QString())
{
    LocalWorkRecord::Entry e;
    e.sceneFile = scene;
    e.work = work;
    e.madeForWork = made;
    e.listedName = listed;
    return e;
}

void writeFile(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

class LocalWorkRecordTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString library() const { return root.path() + "/program/Module/House"; }
    QString own() const { return root.path() + QString::fromUtf8("/home/lin/Documents/My Designs/我的家"); }
    QString file() const { return LocalWorkRecord::fileIn(root.path() + "/data"); }
};

TEST_F(LocalWorkRecordTest, KeepsEachWorksHouseWhereverItLiesAcrossPrograms)
{
    const ListedWork demo{"12", "demo", "demo_1217.jpg"}, lin{"12", "lin", "DemoHouse.jpg"}, other{"13", "demo"};
    const QString fetched = library() + "/demo_1217101010/DemoHouse.osm";
    const QString linCopy = own() + "/DemoHouse.osm";
    {
        LocalWorkRecord record(file(), library());
        EXPECT_TRUE(record.houseOf(demo).isNull());
        QString error;
        ASSERT_TRUE(record.record(entry(library() + "/demo_1217000000/DemoHouse.osm", demo, true), &error))
            << error.toStdString();
        ASSERT_TRUE(record.record(entry(linCopy, lin, false, QString::fromUtf8("林的作品")), &error))
            << error.toStdString();
        // Opened again from another folder: the work has one house.
        ASSERT_TRUE(record.record(entry(fetched, demo, true, "Work1"), &error));
    }
    LocalWorkRecord again(file(), library());
    EXPECT_EQ(again.houseOf(demo).sceneFile(), fetched);
    EXPECT_EQ(again.houseOf(demo).folder(), library() + "/demo_1217101010");
    EXPECT_EQ(again.houseOf(demo).packageFile(), library() + "/demo_1217101010/DemoHouse.zip");
    // The same id of another owner is another work, and its house lies in
    // a folder of the user's own, path with spaces and Chinese kept whole.
    EXPECT_EQ(again.houseOf(lin).sceneFile(), linCopy);
    EXPECT_EQ(again.entryOf(lin)->listedName, QString::fromUtf8("林的作品"));
    EXPECT_EQ(again.entryOf(lin)->work.pictureName, "DemoHouse.jpg");
    EXPECT_TRUE(again.houseOf(other).isNull());
    ASSERT_TRUE(again.forget(demo));
    EXPECT_TRUE(LocalWorkRecord(file(), library()).houseOf(demo).isNull());
    EXPECT_EQ(LocalWorkRecord(file(), library()).houseOf(lin).sceneFile(), linCopy);
}

TEST_F(LocalWorkRecordTest, AHouseIsFoundAsTheWorkOfItsOwnerOnlyHoweverItsPathIsWritten)
{
    const QString scene = own() + "/DemoHouse.osm";
    writeFile(scene);
    ASSERT_TRUE(QFile::link(own(), root.path() + "/link"));
    LocalWorkRecord record(file(), library());
    ASSERT_TRUE(record.record(entry(scene, {"2", "lin"}, false, "LinWork")));
    struct Case {
        const char* what;
        QString path;
        QString owner;
        bool found;
    };
    const Case cases[] = {
        {"the path as recorded", scene, "lin", true},
        {"with dots and doubled separators", own() + "/./..//" + QString::fromUtf8("我的家") + "//DemoHouse.osm", "lin",
         true},
        {"through a link to its folder", root.path() + "/link/DemoHouse.osm", "lin", true},
        {"as another user", scene, "demo", false},
        {"with no user", scene, "", false},
        {"another file of the folder", own() + "/Other.osm", "lin", false},
    };
    for (const Case& c : cases) {
        const LocalWorkRecord::Entry* found = record.entryOfHouse(c.path, c.owner);
        EXPECT_EQ(found != nullptr, c.found) << c.what;
        if (found && c.found)
            EXPECT_EQ(found->work.id, "2") << c.what;
    }
}

TEST_F(LocalWorkRecordTest, AHouseIsOneWorkOfAUserAndAWorkOfOtherUsersStaysBesideIt)
{
    const QString scene = own() + "/DemoHouse.osm";
    LocalWorkRecord record(file(), library());
    ASSERT_TRUE(record.record(entry(scene, {"2", "lin"})));
    ASSERT_TRUE(record.record(entry(scene, {"3", "demo"})));
    // lin lists the same house again (its work was deleted on the service):
    // the house is the new work of lin's; demo's work stays.
    ASSERT_TRUE(record.record(entry(scene, {"4", "lin"})));
    EXPECT_EQ(record.entryOfHouse(scene, "lin")->work.id, "4");
    EXPECT_TRUE(record.houseOf({"2", "lin"}).isNull());
    EXPECT_EQ(record.entryOfHouse(scene, "demo")->work.id, "3");
    EXPECT_EQ(record.worksIn(own()).size(), 2);
}

TEST_F(LocalWorkRecordTest, AFolderIsDeletedAsAWorksCopyOnlyWhenMadeInTheLibraryForThatWorkAlone)
{
    LocalWorkRecord record(file(), library());
    const ListedWork fetched{"1", "demo"}, ownHouse{"2", "demo"}, first{"3", "demo"}, second{"4", "lin"},
        none{"5", "demo"}, outside{"6", "lin"}, nested{"7", "demo"};
    ASSERT_TRUE(record.record(entry(library() + "/demo_0101/DemoHouse.osm", fetched, true)));
    // A house folder that was there before the work (saved as the work).
    ASSERT_TRUE(record.record(entry(library() + "/DemoHouse/DemoHouse.osm", ownHouse, false)));
    // A folder made for one work that another work came to use as well; it
    // stays made for its first work whatever the second says.
    ASSERT_TRUE(record.record(entry(library() + "/demo_0202/MyHouse.osm", first, true)));
    ASSERT_TRUE(record.record(entry(library() + "/demo_0202/MyHouse.osm", second, true)));
    // A folder of the user's own, whatever the record claims, and one below
    // a library folder: never deleted as a copy.
    ASSERT_TRUE(record.record(entry(own() + "/DemoHouse.osm", outside, true)));
    ASSERT_TRUE(record.record(entry(library() + "/DemoHouse/sub/DemoHouse.osm", nested, true)));
    struct Case {
        ListedWork work;
        LocalWorkRecord::Deletion expected;
    };
    const Case cases[] = {
        {fetched, LocalWorkRecord::Deletion::Allowed},
        {ownHouse, LocalWorkRecord::Deletion::NotMadeForWork},
        {first, LocalWorkRecord::Deletion::Shared},
        {second, LocalWorkRecord::Deletion::Shared},
        {none, LocalWorkRecord::Deletion::NotRecorded},
        {outside, LocalWorkRecord::Deletion::NotMadeForWork},
        {nested, LocalWorkRecord::Deletion::NotMadeForWork},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record.mayDelete(c.work), c.expected) << c.work.id.toStdString();
    // Its first work gone, the folder is the second's alone.
    ASSERT_TRUE(record.forget(first));
    EXPECT_EQ(record.mayDelete(second), LocalWorkRecord::Deletion::Allowed);
}

TEST_F(LocalWorkRecordTest, OnlyAWholePathIsRecordedOrRead)
{
    {
        LocalWorkRecord record(file(), library());
        for (const char* scene : {"", "DemoHouse.osm", "../DemoHouse/DemoHouse.osm", "Module/House/a/a.osm"})
            EXPECT_FALSE(record.record(entry(QString::fromLatin1(scene), {"1", "demo"}))) << scene;
        EXPECT_FALSE(record.record(entry(own() + "/a.osm", {QString(), "demo"})));
    }
    writeFile(file(), R"({"works":[{"scene":"relative/a.osm","id":"1","owner":"demo"},)"
                      R"({"scene":"/abs/b/../c/c.osm","id":"2","owner":"demo"}]})");
    LocalWorkRecord read(file(), library());
    ASSERT_EQ(read.entries().size(), 1);
    EXPECT_EQ(read.houseOf({"2", "demo"}).sceneFile(), "/abs/c/c.osm");
    // A damaged file is an empty record.
    writeFile(file(), "{not json");
    EXPECT_TRUE(LocalWorkRecord(file(), library()).entries().isEmpty());
}

TEST_F(LocalWorkRecordTest, AnEarlierVersionsFolderNamesAreReadAsTheScenesTheyHoldAndWrittenBackWhole)
{
    // Library folders as an earlier version recorded them: one holding its
    // house under the folder's name beside another scene file, one whose
    // scene file is named otherwise, one whose files are gone, and names
    // that would lead out of the library.
    writeFile(library() + "/Flat/Flat.osm");
    writeFile(library() + "/Flat/Aaa.osm");
    writeFile(library() + "/Flat/Flat.jpg");
    writeFile(library() + "/demo_0101/DemoHouse.osm");
    writeFile(library() + "/demo_0101/DemoHouse.zip");
    // A house whose pictures and package hold "osm" in their names, beside
    // a backup that sorts first.
    for (const char* name : {"a_bak.osm", "Cosmos.jpg", "Cosmos.zip", "Cosmos_s.jpg", "Cosmos.osm"})
        writeFile(library() + "/Cosmos/" + name);
    writeFile(file(), R"({"works":[{"folder":"../../etc","id":"1","owner":"demo","made":true},)"
                      R"({"folder":"Flat","id":"2","owner":"demo","made":false},)"
                      R"({"folder":"demo_0101","id":"3","owner":"lin","made":true},)"
                      R"({"folder":"Gone","id":"4","owner":"demo","made":true},)"
                      R"({"folder":"Cosmos","id":"7","owner":"demo","made":true},)"
                      R"({"folder":"x\\y","id":"5","owner":"demo","made":true}]})");
    {
        LocalWorkRecord read(file(), library());
        ASSERT_EQ(read.entries().size(), 4);
        EXPECT_EQ(read.houseOf({"7", "demo"}).sceneFile(), library() + "/Cosmos/Cosmos.osm");
        EXPECT_TRUE(read.houseOf({"1", "demo"}).isNull());
        EXPECT_EQ(read.houseOf({"2", "demo"}).sceneFile(), library() + "/Flat/Flat.osm");
        EXPECT_EQ(read.houseOf({"3", "lin"}).sceneFile(), library() + "/demo_0101/DemoHouse.osm");
        EXPECT_TRUE(read.entryOf({"3", "lin"})->madeForWork);
        // Its folder stays the work's copy: a deletion still finds it.
        EXPECT_EQ(read.houseOf({"4", "demo"}).folder(), library() + "/Gone");
        EXPECT_EQ(read.mayDelete({"4", "demo"}), LocalWorkRecord::Deletion::Allowed);
        // Any change writes the whole record in the present form.
        ASSERT_TRUE(read.record(entry(own() + "/New.osm", {"6", "demo"})));
    }
    QFile written(file());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_FALSE(text.contains("\"folder\"")) << text.toStdString();
    LocalWorkRecord again(file(), library());
    EXPECT_EQ(again.houseOf({"2", "demo"}).sceneFile(), library() + "/Flat/Flat.osm");
    EXPECT_EQ(again.houseOf({"6", "demo"}).sceneFile(), own() + "/New.osm");
}

} // namespace

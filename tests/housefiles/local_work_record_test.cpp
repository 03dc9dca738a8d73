// The record of which house on this computer is the copy of which listed
// work: kept in its file across programs by the house's scene file,
// wherever it lies, one house per work and one work per house of a user;
// a folder deleted as a work's copy only when the program made it in the
// library for that one work; an earlier version's record of library folder
// names carried forward, and one user's record of an earlier version merged
// in once. Two programs on one record keep each other's entries; a write
// that fails (a full disk, a folder or file that may not be written) leaves
// the record as it was; an unreadable record is kept aside, never written
// over; what a write cut short left is swept.
#include "LocalWorkRecord.h"

#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
    QString file() const { return LocalWorkRecord::fileOf(library()); }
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
        const auto found = record.entryOfHouse(c.path, c.owner);
        EXPECT_EQ(found.has_value(), c.found) << c.what;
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

// Two programs on one computer (two users, or two copies on one home)
// hold the record at once: each change is made to the record as it is on
// disk, so neither drops what the other recorded, and each sees the other's.
TEST_F(LocalWorkRecordTest, TwoProgramsOnOneRecordKeepEachOthersEntries)
{
    LocalWorkRecord first(file(), library()), second(file(), library());
    const ListedWork demo{"1", "demo"}, lin{"2", "lin"}, more{"3", "demo"};
    // Both asked before either wrote.
    EXPECT_TRUE(first.entries().isEmpty());
    EXPECT_TRUE(second.entries().isEmpty());
    ASSERT_TRUE(first.record(entry(library() + "/demo_1/a.osm", demo, true)));
    ASSERT_TRUE(second.record(entry(own() + "/b.osm", lin)));
    EXPECT_EQ(first.houseOf(lin).sceneFile(), own() + "/b.osm");
    EXPECT_EQ(second.houseOf(demo).sceneFile(), library() + "/demo_1/a.osm");
    ASSERT_TRUE(second.forget(demo));
    ASSERT_TRUE(first.record(entry(own() + "/c.osm", more)));
    LocalWorkRecord third(file(), library());
    EXPECT_TRUE(third.houseOf(demo).isNull());
    EXPECT_EQ(third.houseOf(lin).sceneFile(), own() + "/b.osm");
    EXPECT_EQ(third.houseOf(more).sceneFile(), own() + "/c.osm");
    // Another user's copy in a folder is known as such.
    EXPECT_EQ(third.othersWorksIn(own(), "demo"), QVector<ListedWork>{lin});
    EXPECT_EQ(third.othersWorksIn(own(), "lin"), QVector<ListedWork>{more});
}

// A change that cannot be written (the disk full midway, a folder or a
// record file that may not be written) leaves the record's file byte for
// byte, leaves no temporary file, and says why.
TEST_F(LocalWorkRecordTest, AWriteThatFailsLeavesTheRecordAsItWasAndSaysWhy)
{
    const QString scene = library() + "/demo_1/DemoHouse.osm";
    {
        LocalWorkRecord record(file(), library());
        ASSERT_TRUE(record.record(entry(scene, {"1", "demo"}, true, QString::fromUtf8("第一个家"))));
    }
    const QByteArray before = readFile(file());
    ASSERT_FALSE(before.isEmpty());
    const auto filesNow = [&] { return QDir(library()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    const QStringList filesBefore = filesNow();
    // A longer record than the one there: three more entries.
    const auto addThree = [&](LocalWorkRecord& record, QString* error) {
        bool ok = true;
        for (int i = 2; i <= 4 && ok; ++i)
            ok = record.record(entry(own() + QStringLiteral("/h%1/h.osm").arg(i), {QString::number(i), "demo"}, false,
                                     QString(200, QLatin1Char('n'))),
                               error);
        return ok;
    };

    // Files may not grow past the old record's size while it writes.
    {
        SCOPED_TRACE("the disk full midway");
        struct rlimit limits {};
        ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &limits));
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = limits;
        small.rlim_cur = static_cast<rlim_t>(before.size());
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
        LocalWorkRecord record(file(), library());
        QString error;
        const bool written = addThree(record, &error);
        ::setrlimit(RLIMIT_FSIZE, &limits);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_NE(record.lastFailure(), LocalWorkRecord::Failure::None);
        EXPECT_EQ(readFile(file()), before);
        EXPECT_EQ(filesNow(), filesBefore);
        EXPECT_EQ(record.houseOf({"1", "demo"}).sceneFile(), scene);
        EXPECT_TRUE(record.houseOf({"2", "demo"}).isNull());
    }

    // As a user the file's and the folder's modes hold for (the superuser
    // writes whatever they say).
    struct Case {
        const char* what;
        mode_t folderMode;
        mode_t fileMode;
    };
    const Case cases[] = {
        {"a record file that may not be written", 0777, 0444},
        {"a folder that may not be written", 0555, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QString at = library(); at.startsWith(root.path()); at = QFileInfo(at).absolutePath())
            ::chmod(QFile::encodeName(at).constData(), 0755);
        ASSERT_EQ(0, ::chmod(QFile::encodeName(file()).constData(), c.fileMode));
        ASSERT_EQ(0, ::chmod(QFile::encodeName(library()).constData(), c.folderMode));
        const int result = zeltest::runWithoutPrivileges([&] {
            LocalWorkRecord record(file(), library());
            QString error;
            if (addThree(record, &error))
                return 1;
            if (record.lastFailure() != LocalWorkRecord::Failure::NotWritable || error.isEmpty())
                return 2;
            // It still reads what is there.
            return record.houseOf({"1", "demo"}).sceneFile() == scene ? 0 : 3;
        });
        ::chmod(QFile::encodeName(library()).constData(), 0755);
        ::chmod(QFile::encodeName(file()).constData(), 0644);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(readFile(file()), before);
        EXPECT_EQ(filesNow(), filesBefore);
    }
}

// A record that cannot be read as one (cut short, garbage, empty, no list
// of works) is kept aside under a name of its own, byte for byte, and the
// one program that found it is told once; the record starts afresh and is
// written beside it, never over it. While it is kept, keptAside names it.
TEST_F(LocalWorkRecordTest, AnUnreadableRecordIsKeptAsideToldOnceAndNeverWrittenOver)
{
    const QByteArray whole = R"({"works":[{"scene":"/abs/a/a.osm","id":"1","owner":"demo"},)"
                             R"({"scene":"/abs/b/b.osm","id":"2","owner":"demo"}]})";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut short", whole.left(whole.size() - 30)},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 18)},
        {"empty", QByteArray()},
        {"no list of works", R"({"scene":"/abs/a/a.osm"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(library()).removeRecursively();
        writeFile(file(), c.bytes);
        LocalWorkRecord record(file(), library());
        QStringList told;
        record.setAsideHandler([&](const QString& keptAs) { told << keptAs; });
        EXPECT_TRUE(record.entries().isEmpty());
        EXPECT_TRUE(record.houseOf({"1", "demo"}).isNull());
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(file() + ".unreadable-")) << told[0].toStdString();
        EXPECT_EQ(readFile(told[0]), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(file()));
        EXPECT_EQ(record.keptAside(), told[0]);
        // Asked again and changed: told no more, the kept file as it was.
        ASSERT_TRUE(record.record(entry(own() + "/n.osm", {"3", "demo"})));
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(readFile(told[0]), c.bytes);
        EXPECT_EQ(LocalWorkRecord(file(), library()).houseOf({"3", "demo"}).sceneFile(), own() + "/n.osm");
        EXPECT_EQ(LocalWorkRecord(file(), library()).keptAside(), told[0]);
    }
    // A record that cannot be opened (a folder in its place) is neither kept
    // aside nor written over.
    QDir(library()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(file()));
    LocalWorkRecord blocked(file(), library());
    int told = 0;
    blocked.setAsideHandler([&](const QString&) { ++told; });
    EXPECT_TRUE(blocked.entries().isEmpty());
    QString error;
    EXPECT_FALSE(blocked.record(entry(own() + "/n.osm", {"3", "demo"}), &error));
    EXPECT_EQ(blocked.lastFailure(), LocalWorkRecord::Failure::Unreadable) << error.toStdString();
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(QFileInfo(file()).isDir());
    EXPECT_TRUE(blocked.keptAside().isEmpty());
}

// The temporary file of a write of the record whose program was killed is
// swept; one a running program may still be writing, and the temporary
// files of other files, stay.
TEST_F(LocalWorkRecordTest, WhatAWriteCutShortLeftIsSwept)
{
    // A process that has ended: its id names no writer.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const QString dead = library() + QStringLiteral("/.listed-works.json.tmp%1.0").arg(gone);
    const QString live = library() + QStringLiteral("/.listed-works.json.tmp%1.3").arg(::getpid());
    const QString other = library() + QStringLiteral("/.DemoHouse.osm.tmp%1.0").arg(gone);
    for (const QString& path : {dead, live, other})
        writeFile(path, "{\"works\":[");
    LocalWorkRecord record(file(), library());
    EXPECT_EQ(record.sweepLeftovers(), QStringList{dead});
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(other));
}

// The record an earlier version kept for one user in that user's data
// folder is merged into the record of the library once: its works are
// known, a work recorded here already keeps its entry, and the user's file
// is renamed so that a work forgotten since does not come back.
TEST_F(LocalWorkRecordTest, AnEarlierUsersRecordIsMergedOnce)
{
    const QString userFile = LocalWorkRecord::userFileIn(root.path() + "/home/.local/share/Tirnavel/ZelEditor");
    writeFile(userFile, R"({"works":[{"scene":"/home/lin/a/a.osm","id":"1","owner":"lin","name":"A"},)"
                        R"({"scene":"/home/lin/b/b.osm","id":"2","owner":"lin","name":"B"}]})");
    LocalWorkRecord record(file(), library());
    ASSERT_TRUE(record.record(entry(own() + "/b2.osm", {"2", "lin"}, false, "B2")));
    ASSERT_TRUE(record.adopt(userFile));
    EXPECT_EQ(record.houseOf({"1", "lin"}).sceneFile(), "/home/lin/a/a.osm");
    EXPECT_EQ(record.entryOf({"1", "lin"})->listedName, "A");
    EXPECT_EQ(record.houseOf({"2", "lin"}).sceneFile(), own() + "/b2.osm");
    EXPECT_FALSE(QFileInfo::exists(userFile));
    EXPECT_TRUE(QFileInfo::exists(userFile + ".merged"));
    ASSERT_TRUE(record.forget({"1", "lin"}));
    ASSERT_TRUE(record.adopt(userFile));
    EXPECT_TRUE(record.houseOf({"1", "lin"}).isNull());
    // An unreadable one stays as it is, and is not merged.
    writeFile(userFile, "{cut");
    EXPECT_FALSE(record.adopt(userFile));
    EXPECT_EQ(readFile(userFile), QByteArray("{cut"));
    EXPECT_EQ(record.entries().size(), 1);
}

} // namespace

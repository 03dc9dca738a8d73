// The record of which library folder holds which listed work on this
// machine: kept in its file across programs, one folder per work, and a
// folder deleted as a work's copy only when the program made it for that
// one work.
#include "LocalWorkRecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Zel::ListedWork;
using Zel::LocalWorkRecord;

TEST(LocalWorkRecord, KeepsEachWorksFolderAcrossProgramsAndForgetsADeletedOne)
{
    QTemporaryDir data;
    const QString file = LocalWorkRecord::fileIn(data.path() + "/app");
    const ListedWork demo{"12", "demo"}, lin{"12", "lin"}, other{"13", "demo"};
    {
        LocalWorkRecord record(file);
        EXPECT_TRUE(record.folderOf(demo).isEmpty());
        QString error;
        ASSERT_TRUE(record.record("demo_1217101010", demo, true, &error)) << error.toStdString();
        ASSERT_TRUE(record.record("Flat", lin, false, &error)) << error.toStdString();
        // Opened again into another folder: the work has one folder.
        ASSERT_TRUE(record.record("demo_1217111111", demo, true, &error));
    }
    LocalWorkRecord again(file);
    EXPECT_EQ(again.folderOf(demo), "demo_1217111111");
    // The same id of another owner is another work.
    EXPECT_EQ(again.folderOf(lin), "Flat");
    EXPECT_TRUE(again.folderOf(other).isEmpty());
    ASSERT_TRUE(again.forget(demo));
    EXPECT_TRUE(LocalWorkRecord(file).folderOf(demo).isEmpty());
    EXPECT_EQ(LocalWorkRecord(file).folderOf(lin), "Flat");
}

TEST(LocalWorkRecord, AFolderIsDeletedAsAWorksCopyOnlyWhenMadeForThatWorkAlone)
{
    QTemporaryDir data;
    LocalWorkRecord record(LocalWorkRecord::fileIn(data.path()));
    const ListedWork fetched{"1", "demo"}, ownHouse{"2", "demo"}, first{"3", "demo"}, second{"4", "lin"}, none{"5", "demo"};
    ASSERT_TRUE(record.record("demo_0101", fetched, true));
    // A house folder that was there before the work (saved as the work).
    ASSERT_TRUE(record.record("DemoHouse", ownHouse, false));
    // A folder made for one work that another work came to use as well; it
    // stays made for its first work whatever the second says.
    ASSERT_TRUE(record.record("demo_0202", first, true));
    ASSERT_TRUE(record.record("demo_0202", second, true));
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(record.mayDelete(c.work), c.expected) << c.work.id.toStdString();
    // Its first work gone, the folder is the second's alone; but the second
    // work did not make it.
    ASSERT_TRUE(record.forget(first));
    EXPECT_EQ(record.mayDelete(second), LocalWorkRecord::Deletion::Allowed);
}

TEST(LocalWorkRecord, AFolderThatWouldLeadOutOfTheLibraryIsNeverRecordedOrRead)
{
    QTemporaryDir data;
    const QString file = LocalWorkRecord::fileIn(data.path());
    {
        LocalWorkRecord record(file);
        for (const char* folder : {"..", "../Module", "a/b", "", "."})
            EXPECT_FALSE(record.record(QString::fromLatin1(folder), {"1", "demo"}, true)) << folder;
        EXPECT_FALSE(record.record("Flat", {QString(), "demo"}, true));
    }
    // A file written by hand with such folders: they are left out.
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(R"({"works":[{"folder":"../../etc","id":"1","owner":"demo","made":true},)"
                  R"({"folder":"Flat","id":"2","owner":"demo","made":true},)"
                  R"({"folder":"x\\y","id":"3","owner":"demo","made":true}]})");
    written.close();
    LocalWorkRecord read(file);
    ASSERT_EQ(read.entries().size(), 1);
    EXPECT_EQ(read.folderOf({"2", "demo"}), "Flat");
    EXPECT_TRUE(read.folderOf({"1", "demo"}).isEmpty());
    // A damaged file is an empty record.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("{not json");
    written.close();
    EXPECT_TRUE(LocalWorkRecord(file).entries().isEmpty());
}

} // namespace

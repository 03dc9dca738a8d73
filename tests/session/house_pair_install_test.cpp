// A scene file and its house package put in place as one pair, and what an
// install that the program's end cut short leaves: the end is real (a child
// process that stops dead at the chosen step, leaving its folder behind),
// and the next open of the house finishes the pair or, when nothing had
// moved yet, keeps the old one. What such an install left is
// read as outside input: a list naming anything but a file of the house
// folder moves nothing. A full or read-only disk fails it with its reason.
#include "HousePairInstall.h"
#include "SmallDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Where a child process stops dead: in the scene file's writing, or at the
// n-th move of the install (1 and 2 keep the old files as backups, 3 moves
// the package in, 4 the scene file), before the move or once it was done.
struct EndPoint {
    const char* what;
    int move;        // 0: while the scene file is written
    bool afterMove;
    // Expected of the house folder at the end, before it is opened again.
    QByteArray packageAtEnd;
    QByteArray sceneAtEnd;
    Zel::InterruptedInstall found;
};

class HousePairInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(house.isValid());
        ASSERT_TRUE(elsewhere.isValid());
        writeFile(scene(), "old scene");
        writeFile(package(), "old package");
        writeFile(newPackage(), "new package");
    }

    QString scene() const { return house.filePath(QStringLiteral("House.osm")); }
    QString package() const { return house.filePath(QStringLiteral("House.zip")); }
    QString newPackage() const { return elsewhere.filePath(QStringLiteral("merged.zip")); }

    Zel::HousePair pair() const
    {
        return {scene(), newPackage(), [](const QString& path, QString* error, int*) {
                    QFile file(path);
                    if (file.open(QIODevice::WriteOnly) && file.write("new scene") == 9)
                        return true;
                    *error = file.errorString();
                    return false;
                }};
    }

    // What an install left in the house folder besides the house's files.
    QStringList leftovers() const
    {
        return QDir(house.path()).entryList(QStringList{QStringLiteral(".House-install*")},
                                            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Runs the install in a child process that ends at `end`; returns what
    // its end was (0: ended where asked).
    int installEndingAt(const EndPoint& end) const
    {
        const pid_t child = fork();
        if (child == 0) {
            int moves = 0;
            Zel::HousePair cut = pair();
            if (end.move == 0)
                cut.writeScene = [](const QString&, QString*, int*) -> bool { _exit(0); };
            const Zel::HouseFileMove move = [&](const QString& from, const QString& to, QString*) {
                ++moves;
                if (moves == end.move && !end.afterMove)
                    _exit(0);
                const bool moved = std::rename(QFile::encodeName(from).constData(),
                                               QFile::encodeName(to).constData())
                                   == 0;
                if (moves == end.move)
                    _exit(0);
                return moved;
            };
            QString error;
            Zel::installHousePair(cut, move, &error);
            _exit(3);   // the install ran to its end: not what the case asks
        }
        int status = -1;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    QTemporaryDir house;
    QTemporaryDir elsewhere;
};

} // namespace

TEST_F(HousePairInstall, AnInstallPutsThePairInPlaceAndKeepsTheOldOne)
{
    QString error;
    ASSERT_TRUE(Zel::installHousePair(pair(), {}, &error)) << error.toStdString();
    EXPECT_EQ("new scene", readFile(scene()));
    EXPECT_EQ("new package", readFile(package()));
    EXPECT_EQ("old scene", readFile(house.filePath(QStringLiteral("House_bak.osm"))));
    EXPECT_EQ("old package", readFile(house.filePath(QStringLiteral("House_bak.zip"))));
    EXPECT_EQ("new package", readFile(newPackage())) << "the package put in place is a copy";
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(Zel::InterruptedInstall::None, Zel::finishInterruptedInstall(scene(), &error));
}

TEST_F(HousePairInstall, AnInstallCutShortIsFinishedOrDroppedWhenTheHouseOpensAgain)
{
    using Zel::InterruptedInstall;
    const EndPoint ends[] = {
        {"while the new scene file is written", 0, false, "old package", "old scene", InterruptedInstall::Dropped},
        {"before the old package is kept", 1, false, "old package", "old scene", InterruptedInstall::Dropped},
        {"before the package moves in", 3, false, "old package", "old scene", InterruptedInstall::Finished},
        {"between the package and the scene file", 4, false, "new package", "old scene",
         InterruptedInstall::Finished},
        {"once both moved in", 4, true, "new package", "new scene", InterruptedInstall::Finished},
    };
    for (const EndPoint& end : ends) {
        SCOPED_TRACE(end.what);
        SetUp();
        ASSERT_EQ(0, installEndingAt(end)) << "the child did not end where asked";
        EXPECT_EQ(end.packageAtEnd, readFile(package()));
        EXPECT_EQ(end.sceneAtEnd, readFile(scene()));
        EXPECT_FALSE(leftovers().isEmpty()) << "the end left nothing to finish";

        QString error;
        EXPECT_EQ(end.found, Zel::finishInterruptedInstall(scene(), &error)) << error.toStdString();
        const bool finished = end.found == InterruptedInstall::Finished;
        EXPECT_EQ(finished ? "new package" : "old package", readFile(package()));
        EXPECT_EQ(finished ? "new scene" : "old scene", readFile(scene()));
        if (finished) {
            EXPECT_EQ("old package", readFile(house.filePath(QStringLiteral("House_bak.zip"))));
            EXPECT_EQ("old scene", readFile(house.filePath(QStringLiteral("House_bak.osm"))));
        }
        EXPECT_EQ(leftovers(), QStringList()) << "the ended install's folder goes";
        EXPECT_EQ(InterruptedInstall::None, Zel::finishInterruptedInstall(scene(), &error));
        // The next case starts from a fresh house.
        ASSERT_TRUE(QDir(house.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(house.path()));
    }
}

// A program that is saving the house right now holds the house folder: an
// open leaves its files alone, and a second save waits its turn, until it
// is done.
TEST_F(HousePairInstall, AnInstallUnderWayIsLeftAlone)
{
    int there[2];
    int go[2];
    ASSERT_EQ(0, pipe(there));
    ASSERT_EQ(0, pipe(go));
    const pid_t child = fork();
    if (child == 0) {
        // Says when its package is in, and waits there, between the package
        // and the scene file, until told to go on.
        int moves = 0;
        const Zel::HouseFileMove move = [&](const QString& from, const QString& to, QString*) {
            char byte;
            if (++moves == 4 && (write(there[1], "t", 1) != 1 || read(go[0], &byte, 1) != 1))
                _exit(4);
            return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        };
        QString error;
        _exit(Zel::installHousePair(pair(), move, &error) ? 0 : 3);
    }
    ASSERT_GT(child, 0);
    close(there[1]);
    char byte = 0;
    ASSERT_EQ(1, read(there[0], &byte, 1)) << "the child ended before its package was in";
    ASSERT_EQ("new package", readFile(package()));

    QString error;
    EXPECT_EQ(Zel::InterruptedInstall::Busy, Zel::finishInterruptedInstall(scene(), &error));
    EXPECT_EQ("old scene", readFile(scene())) << "the open moved the running save's file";
    EXPECT_FALSE(Zel::installHousePair(pair(), {}, &error));
    EXPECT_EQ("new package", readFile(package()));

    ASSERT_EQ(1, write(go[1], "g", 1));
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("new scene", readFile(scene()));
    EXPECT_EQ(Zel::InterruptedInstall::None, Zel::finishInterruptedInstall(scene(), &error));
    EXPECT_EQ(leftovers(), QStringList());
}

// What an install left is read before the house is: a list that names
// anything but a file of the house folder moves nothing and stops the open;
// another house's install folder is none of this house's business.
TEST_F(HousePairInstall, WhatALeftInstallNamesStaysInTheHouseFolder)
{
    const QString outside = elsewhere.filePath(QStringLiteral("victim"));
    writeFile(outside, "kept");
    const struct {
        const char* what;
        const char* folder;
        QByteArray list;
        Zel::InterruptedInstall found;
    } cases[] = {
        {"a name leading out of the folder", ".House-install-a1B2c3", "../victim\nHouse.osm\n",
         Zel::InterruptedInstall::Failed},
        {"a path", ".House-install-a1B2c3", "House.osm\nsub/House.zip\n", Zel::InterruptedInstall::Failed},
        {"another house's folder", ".House-install-x-install-a1B2c3", "House.osm\n", Zel::InterruptedInstall::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = house.filePath(QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + QStringLiteral("/House.osm"), "planted scene");
        writeFile(folder + QStringLiteral("/victim"), "planted");
        writeFile(folder + QStringLiteral("/ready"), c.list);
        QString error;
        EXPECT_EQ(c.found, Zel::finishInterruptedInstall(scene(), &error));
        EXPECT_EQ("old scene", readFile(scene()));
        EXPECT_EQ("old package", readFile(package()));
        EXPECT_EQ("kept", readFile(outside));
        if (c.found == Zel::InterruptedInstall::Failed)
            EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// A house folder on a full disk, and on a read-only one: the install fails
// with the system's reason (which the save tells the user), the old pair
// stays as it was and nothing of the install is left.
TEST_F(HousePairInstall, AFullOrReadOnlyDiskFailsWithItsReasonAndKeepsTheOldPair)
{
    writeFile(newPackage(), QByteArray(200 * 1024, 'n'));
    const struct {
        const char* what;
        bool full;
        int number;
    } cases[] = {
        {"full disk", true, ENOSPC},
        {"read-only disk", false, EROFS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::SmallDisk disk(QFile::encodeName(house.filePath(QStringLiteral("disk"))).toStdString(), 128);
        ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
        const QString folder = QFile::decodeName(QByteArray::fromStdString(disk.folder()));
        writeFile(folder + QStringLiteral("/House.osm"), "old scene");
        writeFile(folder + QStringLiteral("/House.zip"), "old package");
        ASSERT_TRUE(c.full ? disk.fill() : disk.makeReadOnly());
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        Zel::HousePair onDisk = pair();
        onDisk.sceneFile = folder + QStringLiteral("/House.osm");
        QString error;
        int number = 0;
        EXPECT_FALSE(Zel::installHousePair(onDisk, {}, &error, &number));
        EXPECT_EQ(number, c.number) << error.toStdString();
        EXPECT_EQ("old scene", readFile(onDisk.sceneFile));
        EXPECT_EQ("old package", readFile(folder + QStringLiteral("/House.zip")));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

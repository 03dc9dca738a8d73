// The house folder a save as makes, with the end of the process that makes
// it real: a child process killed while one of its copies is held in the
// middle (its source a pipe the test feeds), or stopping dead once every
// copy is whole, just before or just after the folder takes its name. No
// end leaves a folder of the house's name that is not whole; the hidden
// folder an end leaves goes with the next sweep of the library once its
// writer is gone, never while it runs. A full or read-only disk fails with
// the system's reason and leaves nothing; a folder that is there already
// keeps what it holds.
#include "HouseLeftovers.h"
#include "NewHouseFolder.h"
#include "SmallDisk.h"
#include "ZelAtomicFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below `folder` (hidden ones too), by its path inside it.
std::map<std::string, std::string> filesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readBytes(entry.path());
    return files;
}

// Waits, without sleeping, until `done` holds or ten seconds have passed.
template <class Done>
bool waitFor(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

int endOf(pid_t child)
{
    int status = -1;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

class NewHouseFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isValid());
        ASSERT_TRUE(sources.isValid());
        writeBytes(source("House.osm"), scene);
        writeBytes(source("House.zip"), package);
    }

    fs::path source(const char* name) const { return fs::path(sources.filePath(QString::fromLatin1(name)).toStdString()); }
    fs::path house() const { return fs::path(library.path().toStdString()) / "demo_1217093000"; }
    std::vector<Zel::NewHouseFile> copies() const
    {
        return {{source("House.zip"), "House.zip"}, {source("House.osm"), "House.osm"}};
    }

    // The hidden folders in the library, each with its writer's id.
    std::map<std::string, long> hiddenFolders() const
    {
        std::map<std::string, long> hidden;
        for (const fs::directory_entry& entry : fs::directory_iterator(library.path().toStdString())) {
            long pid = 0;
            const std::string name = entry.path().filename().string();
            if (name[0] == '.')
                hidden[name] = ZelCore::atomicFileLeftoverOf(house().filename().string(), name, &pid) ? pid : -1;
        }
        return hidden;
    }

    QTemporaryDir library;
    QTemporaryDir sources;
    const std::string scene = "<oe_scene>a scene</oe_scene>\n";
    const std::string package = std::string(300 * 1024, 'p');
};

} // namespace

// Stopped dead just before the folder takes its name, or just after: no
// folder of the house's name, or a whole one.
TEST_F(NewHouseFolder, AProcessThatEndsAroundTheRenameLeavesNoHalfMadeHouse)
{
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "just after the rename" : "just before the rename");
        const pid_t child = fork();
        if (child == 0) {
            const Zel::HouseFileMove move = [&](const QString& from, const QString& to, QString*) {
                if (renamed && std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                    _exit(4);
                _exit(0);
                return true;
            };
            Zel::NewHouseFolderFailure failure;
            Zel::makeNewHouseFolder(house(), copies(), move, &failure);
            _exit(3);   // never reached the rename
        }
        ASSERT_GT(child, 0);
        ASSERT_EQ(endOf(child), 0);
        if (renamed) {
            EXPECT_EQ(filesBelow(house()),
                      (std::map<std::string, std::string>{{"House.osm", scene}, {"House.zip", package}}));
            EXPECT_TRUE(hiddenFolders().empty());
            fs::remove_all(house());
            continue;
        }
        EXPECT_FALSE(fs::exists(house()));
        const std::map<std::string, long> hidden = hiddenFolders();
        ASSERT_EQ(hidden.size(), 1u);
        EXPECT_EQ(hidden.begin()->second, static_cast<long>(child)) << hidden.begin()->first;
        // Whole copies wait there: only the name was missing.
        EXPECT_EQ(filesBelow(fs::path(library.path().toStdString()) / hidden.begin()->first),
                  (std::map<std::string, std::string>{{"House.osm", scene}, {"House.zip", package}}));
        // The writer is gone: the next sweep takes it.
        EXPECT_EQ(Zel::removeLibraryLeftovers(library.path()).size(), 1);
        EXPECT_TRUE(hiddenFolders().empty());
    }
}

// Killed while a copy is held in the middle (the package comes through a
// pipe that the test has fed half of): no folder of the house's name. The
// sweep leaves the hidden folder while its writer runs and takes it once
// the writer is gone.
TEST_F(NewHouseFolder, AProcessKilledInTheMiddleOfACopyLeavesNoHouseAndItsLeftoverIsSwept)
{
    const fs::path pipe = source("pipe.zip");
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    const pid_t child = fork();
    if (child == 0) {
        Zel::NewHouseFolderFailure failure;
        const bool made = Zel::makeNewHouseFolder(house(), {{pipe, "House.zip"}, {source("House.osm"), "House.osm"}},
                                                  {}, &failure);
        _exit(made ? 0 : 3);
    }
    ASSERT_GT(child, 0);
    const int feed = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    const std::string half(64 * 1024, 'h');
    ASSERT_EQ(::write(feed, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    // The copy has taken the half in: it is held there, reading on.
    const auto copied = [&] {
        for (const auto& [name, pid] : hiddenFolders()) {
            const std::map<std::string, std::string> files = filesBelow(fs::path(library.path().toStdString()) / name);
            if (files.size() == 1 && files.begin()->second.size() == half.size())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(copied)) << "the copy never took the half in";
    EXPECT_FALSE(fs::exists(house())) << "the house's folder is there while its copy is half done";
    EXPECT_TRUE(Zel::removeLibraryLeftovers(library.path()).isEmpty()) << "the sweep took a running writer's folder";

    ::kill(child, SIGKILL);
    EXPECT_EQ(endOf(child), 128 + SIGKILL);
    ::close(feed);
    EXPECT_FALSE(fs::exists(house()));
    ASSERT_EQ(hiddenFolders().size(), 1u);
    EXPECT_EQ(hiddenFolders().begin()->second, static_cast<long>(child));
    EXPECT_EQ(Zel::removeLibraryLeftovers(library.path()).size(), 1);
    EXPECT_TRUE(hiddenFolders().empty());
    EXPECT_FALSE(fs::exists(house()));
}

// A disk too full for the package, and a read-only one: the failure names
// the step and the system's reason, and nothing is left.
TEST_F(NewHouseFolder, AFullOrReadOnlyDiskFailsWithItsReasonAndLeavesNothing)
{
    const struct {
        const char* what;
        bool full;
        int file;
        int number;
    } cases[] = {
        {"full", true, 0, ENOSPC},
        {"read-only", false, -1, EROFS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::SmallDisk disk(library.filePath(QStringLiteral("disk")).toStdString(), 128);
        ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
        ASSERT_TRUE(c.full ? disk.fill() : disk.makeReadOnly());
        const auto before = filesBelow(disk.folder());
        Zel::NewHouseFolderFailure failure;
        EXPECT_FALSE(Zel::makeNewHouseFolder(fs::path(disk.folder()) / "demo_1217093000", copies(), {}, &failure));
        EXPECT_EQ(failure.file, c.file);
        EXPECT_EQ(failure.errorNumber, c.number) << failure.detail;
        EXPECT_FALSE(failure.detail.empty());
        EXPECT_EQ(filesBelow(disk.folder()), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(disk.folder()), fs::directory_iterator()), c.full ? 1 : 0)
            << "something was left";
    }
}

// A folder of that name is there already: the copies move in beside what
// it holds, which stays as it was.
TEST_F(NewHouseFolder, AFolderThatIsThereKeepsWhatItHolds)
{
    fs::create_directories(house());
    writeBytes(house() / "House.zip", "the folder's own package");
    writeBytes(house() / "notes.txt", "kept");
    Zel::NewHouseFolderFailure failure;
    ASSERT_TRUE(Zel::makeNewHouseFolder(house(), copies(), {}, &failure)) << failure.detail;
    EXPECT_EQ(filesBelow(house()), (std::map<std::string, std::string>{{"House.osm", scene},
                                                                        {"House.zip", "the folder's own package"},
                                                                        {"notes.txt", "kept"}}));
    EXPECT_TRUE(hiddenFolders().empty());
}

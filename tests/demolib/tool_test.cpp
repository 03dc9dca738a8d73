// The tool that writes the demo library: it writes exactly the files the
// build expects of it, the same bytes on every run, replaces an earlier
// library but keeps the user's recorded-number list, and fails cleanly.
#include "DemoLibrary.h"
#include "DemoRevisedHouse.h"
#include "DemoTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// The tests run the real tool as a child process through runTool, then judge it by its exit code,
// its captured output and the files it leaves in temporary folders. The expected file names come
// from the build by way of buildList, so the tool, the library's own list and the build are held
// to one another. Logs go to a temporary folder of their own, because the tests compare the whole
// contents of the target folder and a log there would count as an extra file.
extern char** environ;

using namespace demotest;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;   // exit code, or -1 when it did not exit normally
    std::string errors;
    std::string output; // only when asked for
};

// Runs the tool with the given arguments, its error output kept in `log`;
// with `out`, its standard output kept there, and with `folder`, run in it.
ToolRun runTool(const std::vector<std::string>& args, const std::string& log, const std::string& out = {},
                const std::string& folder = {})
{
    // The argument pointers point into these strings, so the vector must be complete before they
    // are taken and must outlive the spawn.
    std::vector<std::string> all = {ZEL_DEMO_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(&a[0]);
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is the error output. O_TRUNC lets a loop reuse one log name without seeing text
    // from the run before.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The folder changes in the child only, so the test program's own relative paths keep their
    // meaning. Actions run in the order added, so both output files are opened before the change.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    ToolRun run;
    // A failed spawn, a failed wait or a death by signal all leave status at -1, which no test
    // expects.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Waiting for the child to end also ensures that its output is complete before the files
        // are read below.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.errors = readBytes(log);
    if (!out.empty())
        run.output = readBytes(out);
    return run;
}

std::set<std::string> buildList()
{
    std::set<std::string> files;
    std::stringstream list(ZEL_DEMO_LIBRARY_FILES);
    // Empty pieces are skipped, so "a||b|" gives just a and b.
    for (std::string f; std::getline(list, f, '|');)
        if (!f.empty())
            files.insert(f);
    return files;
}

void writeText(const std::string& path, const std::string& text)
{
    // An output stream does not create missing folders, and the tests write several levels deep
    // into an empty folder.
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool starts.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(DemoTool, WritesExactlyTheFilesTheBuildExpects)
{
    TempDir dir, logs;
    const ToolRun run = runTool({dir.path()}, logs.path() + "/errors.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    const std::set<std::string> expected = buildList();
    const std::vector<std::string> declared = ZelDemo::demoLibraryFiles();
    EXPECT_EQ(std::set<std::string>(declared.begin(), declared.end()), expected);
    std::set<std::string> written = filesBelow(dir.path());
    // The tool writes the recorded-number list too, but the build's list does not name it. Taking
    // it out first lets the next check demand exact equality.
    EXPECT_EQ(written.erase(ZelDemo::kRecordListPath), 1u) << "no recorded-number list";
    EXPECT_EQ(written, expected);

    std::uintmax_t total = 0;
    for (const std::string& f : expected)
        total += fs::file_size(dir.path() + "/" + f);
    EXPECT_LT(total, 5u * 1024 * 1024) << "the demo library has grown past 5 MB";
}

TEST(DemoTool, RerunWritesTheSameLibraryAndKeepsTheRecordedNumbers)
{
    TempDir first, second, logs;
    ASSERT_EQ(runTool({first.path()}, logs.path() + "/first.txt").status, 0);

    // An older library with the user's own recorded numbers and a broken package.
    const std::string record = "<?xml version=\"1.0\" ?>\n<Zel>\n<File Numbers=\"20003\" />\n</Zel>\n";
    writeText(second.path() + "/" + ZelDemo::kRecordListPath, record);
    writeText(second.path() + "/" + ZelDemo::kProductFolder + "20001.zip", "not a zip");
    const ToolRun run = runTool({second.path()}, logs.path() + "/second.txt");
    ASSERT_EQ(run.status, 0) << run.errors;

    EXPECT_EQ(readBytes(second.path() + "/" + ZelDemo::kRecordListPath), record);
    // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message, which
    // names just the file.
    for (const std::string& f : buildList())
        EXPECT_TRUE(readBytes(first.path() + "/" + f) == readBytes(second.path() + "/" + f))
            << f << " differs between two runs";
}

TEST(DemoTool, FailsCleanlyWhereItCannotWrite)
{
    TempDir dir, logs;
    // A file where the library's folder should be.
    writeText(dir.path() + "/Module", "in the way");
    const ToolRun run = runTool({dir.path()}, logs.path() + "/errors.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("zeldemolib: "), std::string::npos) << run.errors;
    EXPECT_EQ(readBytes(dir.path() + "/Module"), "in the way");
    EXPECT_FALSE(fs::exists(dir.path() + "/" + ZelDemo::kCatalogPath)) << "went on after the failure";

    // A usage error gives 2, while the failed write above gives 1.
    const ToolRun usage = runTool({}, logs.path() + "/usage.txt");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.errors.find("usage"), std::string::npos);
}

TEST(DemoTool, HelpPrintsTheUsageAndAnUnknownOptionIsNeverAFolder)
{
    TempDir work, logs;
    struct Case {
        std::vector<std::string> args;
        int status;
        bool usageOnOutput; // else on the error output
    };
    const Case cases[] = {
        {{"--help"}, 0, true},
        {{"-h"}, 0, true},
        {{"--version"}, 2, false},
        {{"-x"}, 2, false},
    };
    for (const Case& c : cases) {
        // Running inside the empty work folder means that an option mistaken for a relative folder
        // name would leave its traces there.
        const ToolRun run = runTool(c.args, logs.path() + "/errors.txt", logs.path() + "/out.txt", work.path());
        EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.errors;
        const std::string& usage = c.usageOnOutput ? run.output : run.errors;
        EXPECT_NE(usage.find("usage: zeldemolib <program folder>"), std::string::npos) << c.args[0] << ": " << usage;
        EXPECT_NE(usage.find("--revised-house osm|scene <folder>"), std::string::npos) << c.args[0];
        // is_empty also catches a folder created without any files in it.
        EXPECT_TRUE(filesBelow(work.path()).empty() && fs::is_empty(work.path()))
            << c.args[0] << " was taken for a program folder";
    }
}

TEST(DemoTool, WritesTheRevisedHouseInEitherForm)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::set<std::string> files;
    };
    TempDir dir, logs;
    // Each form writes to its own subfolder, so the file sets cannot mix. The unknown form "obj"
    // must end as a usage error and leave no files.
    const Case cases[] = {
        {{"--revised-house", "osm", dir.path() + "/osm"}, 0, {"DemoHouse.zip", ZelDemo::kRevisedSceneFile}},
        {{"--revised-house", "scene", dir.path() + "/scene"},
         0,
         {"DemoHouse.scene", "DemoHouse.mesh", "DemoHouseAnnex.mesh", "DemoHouse.material", "DemoHouse_tiles.jpg"}},
        {{"--revised-house", "obj", dir.path() + "/obj"}, 2, {}},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.args, logs.path() + "/run.txt");
        EXPECT_EQ(c.status, run.status) << c.args[1] << ": " << run.errors;
        // A refused form may never create its folder, so a missing folder counts as an empty set.
        EXPECT_EQ(c.files, fs::exists(c.args[2]) ? filesBelow(c.args[2]) : std::set<std::string>()) << c.args[1];
    }
}

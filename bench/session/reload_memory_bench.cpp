// Memory over reloads: one large house (tests/support/LargeHouse.h, the
// demo library's products on a grid, some with looks of their own) opened
// again and again through the scene session as the open command does (the
// file checked, then loaded on the session's loading thread), with frames
// drawn after each open as the view draws them. Each way of running is a
// fresh process, so that one does not inherit another's memory:
//   reload  open after open, four frames after each (what the user does);
//   frames  the house opened once, then four frames per step and no reload:
//           the reference, what drawing alone keeps (the software renderer
//           keeps the data of past frames in its pool of scenes);
//   loads   open after open with no frame at all: the program's own
//           memory per reload, without the renderer's.
// After each step: the resident memory, the heap in use (mallinfo2) and
// OGRE's resources by name (tests/support/OgreResourceCensus.h).
//
// Counters, from the second step to the last:
//   reload_growth_per_reload_mb     resident memory each reload added;
//   reload_heap_growth_per_reload_mb  heap in use each reload added;
//   frames_heap_growth_per_step_mb  the same of the reference;
//   reload_heap_to_frames_heap      heap in use after the last reload over
//                                   the reference's after as many steps
//                                   (1 when reloading keeps nothing that
//                                   drawing does not);
//   loads_heap_growth_per_reload_mb heap each reload without frames added;
//   resources_kept                  OGRE resources, groups, archives and
//                                   cameras after the last reload that the
//                                   second did not have.
// Each child's table goes to the standard error stream.
//
// Figures, 18 Dec 2026 (Mesa 22.3 llvmpipe under Xvfb, load average 15-30
// from other builds and tests), heap in use after each step:
//   6,000 objects, 8 steps:  reload 166 202 203 135 183 133 181 202 MiB,
//                            frames 150 171 171 171 181 239 239 239 MiB,
//                            loads  49.3 49.6 49.6 50.0 49.6 49.6 49.6 49.6;
//   reload_heap_to_frames_heap 0.85, loads_heap_growth_per_reload_mb 0.002,
//   resources_kept 0.
//   24,000 objects (the 10 MB house the program was tried with), 15 steps
//   in one process: reloading rose from 241 to 333 MiB in steps of 36-76
//   MiB; the house opened once and drawn four frames per step with no
//   reload rose the same way, 191 -> 261 -> 297 -> 333 MiB, and stayed.
// So what grows is the software renderer's (heaptrack: swrast_dri.so
// allocations made inside draw calls, live after the scene is closed and
// its GL objects deleted; the count of GL textures, buffers and programs
// stays the same from reload to reload), and it grows as much from
// drawing the open house as from reopening it; the program's own heap
// over reloads without frames stays within 0.5 MiB.
//
// Run under Xvfb from the benchmarks' program folder:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench-bin/bench_reload_memory
// Write the house alone (to open it in the program by hand):
//   build/bench-bin/bench_reload_memory --write-house FOLDER NAME OBJECTS
#include "EditorSession.h"
#include "LargeHouse.h"
#include "OgreResourceCensus.h"
#include "SceneSession.h"
#include "ViewTestSupport.h"
#include "ZelSceneCheck.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kFramesPerStep = 4;

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

double heapMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / kMiB;
}

// Opens the house as the open command does: the file checked once, then
// the session's load with the checked document.
bool openAsTheProgramDoes(zeltest::EditorSession& editor, const std::string& path)
{
    std::string why;
    std::unique_ptr<ZelCore::CheckedSceneFile> checked = ZelCore::readCheckedSceneFile(path, &why);
    if (!checked) {
        std::fprintf(stderr, "the house is refused: %s\n", why.c_str());
        return false;
    }
    return editor.session->open(QString::fromStdString(path), Zel::SceneSession::Naming::Named, std::move(checked))
           && zeltest::waitForSceneLoaded(*editor.session);
}

// One way of running, in this process; prints "step resident heap kept"
// lines on the standard output.
int runChild(const std::string& mode, const std::string& sceneFile, int steps)
{
    zeltest::guiApp();
    QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
    zeltest::EditorSession editor;
    const std::string why = editor.start(800, 600);
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    editor.scanLibrary();
    editor.widget->renderFrame();
    const bool frames = mode != "loads";
    zeltest::OgreResourceCensus second;
    for (int n = 1; n <= steps; ++n) {
        if ((mode != "frames" || n == 1) && !openAsTheProgramDoes(editor, sceneFile)) {
            std::fprintf(stderr, "the house did not open\n");
            return 1;
        }
        for (int i = 0; frames && i < kFramesPerStep; ++i)
            editor.widget->renderFrame();
        const zeltest::OgreResourceCensus census = zeltest::takeOgreResourceCensus(editor.engine->getOgreSceneManager());
        if (n == 2)
            second = census;
        std::size_t kept = 0;
        if (n > 2) {
            const std::string added = zeltest::censusAdded(second, census);
            for (char c : added)
                kept += c == '\n';
        }
        std::printf("%d %.2f %.2f %zu\n", n, residentMiB(), heapMiB(), kept);
        std::fprintf(stderr, "%-6s step %2d: resident %8.1f MiB  heap in use %8.1f MiB  resources %zu\n",
                     mode.c_str(), n, residentMiB(), heapMiB(), census.resources.size());
        std::fflush(stdout);
    }
    return 0;
}

struct Step {
    double resident = 0;
    double heap = 0;
    double kept = 0;
};

// Runs one way in a fresh process; its steps, empty when it failed.
std::vector<Step> runMode(const char* mode, const std::string& sceneFile, int steps)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--child", mode, QString::fromStdString(sceneFile), QString::number(steps)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    std::vector<Step> out;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        int n = 0;
        Step s;
        if (std::sscanf(line.constData(), "%d %lf %lf %lf", &n, &s.resident, &s.heap, &s.kept) == 4)
            out.push_back(s);
    }
    return out.size() == static_cast<std::size_t>(steps) ? out : std::vector<Step>{};
}

void BM_ReloadLargeHouse(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    const int steps = static_cast<int>(state.range(1));
    QTemporaryDir work;
    zeltest::LargeHouse house;
    std::string why;
    if (!work.isValid()
        || !zeltest::writeLargeHouse(ZEL_TEST_BIN_DIR, work.path().toStdString() + "/BenchLarge", "BenchLarge",
                                     objects, house, &why)) {
        state.SkipWithError(("the house was not written: " + why).c_str());
        return;
    }
    for (auto _ : state) {
        const std::vector<Step> reload = runMode("reload", house.sceneFile, steps);
        const std::vector<Step> frames = runMode("frames", house.sceneFile, steps);
        const std::vector<Step> loads = runMode("loads", house.sceneFile, steps);
        if (reload.empty() || frames.empty() || loads.empty()) {
            state.SkipWithError("a child did not run to its end");
            return;
        }
        const double later = steps - 2;
        const auto per = [&](const std::vector<Step>& s, double Step::*field) {
            return (s.back().*field - s[1].*field) / later;
        };
        state.counters["reload_growth_per_reload_mb"] = per(reload, &Step::resident);
        state.counters["reload_heap_growth_per_reload_mb"] = per(reload, &Step::heap);
        state.counters["frames_heap_growth_per_step_mb"] = per(frames, &Step::heap);
        state.counters["reload_heap_to_frames_heap"] = reload.back().heap / frames.back().heap;
        state.counters["loads_heap_growth_per_reload_mb"] = per(loads, &Step::heap);
        state.counters["resources_kept"] = reload.back().kept;
    }
}
// 6,000 objects, eight steps: each reload from the third on against the
// second. Args({24000, 15}) is the size of house the program was tried with.
BENCHMARK(BM_ReloadLargeHouse)->Args({6000, 8})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], argv[3], std::atoi(argv[4]));
    if (argc >= 5 && std::strcmp(argv[1], "--write-house") == 0) {
        zeltest::LargeHouse house;
        std::string why;
        if (!zeltest::writeLargeHouse(ZEL_TEST_BIN_DIR, argv[2], argv[3], std::atoi(argv[4]), house, &why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        std::printf("%s\n", house.sceneFile.c_str());
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// Start-up to the first rendered frame of the empty scene, and the cost of
// one idle frame, beside a minimal Qt + OGRE program that draws the same sky
// dome and grid (bench_startup_reference, reference_view.cpp). Every start
// is a fresh process: this program runs itself in child mode ("--child") and
// the reference alternately, and reports the medians and their ratios. Run
// under Xvfb from anywhere:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench-bin/bench_startup
// A child started with ZEL_BENCH_PICTURE set writes its first frame there.
#include "BenchMedian.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "StartupTiming.h"
#include "ViewTestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <OgreRenderWindow.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kIdleFrames = 60;

// The program's own start-up, in a child process: the engine, the 3D view,
// OGRE and the empty scene, its first frame, then idle frames.
int runChild(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    zeltest::TestPorter porter;
    auto session = std::make_unique<Zel::SceneSession>(&porter);
    ZelCore::OgreEditorSystem* engine = &session->engine();
    auto widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
    widget->resize(1024, 768);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget.get())) {
        std::fprintf(stderr, "the view was never shown\n");
        return 1;
    }
    if (!widget->initOgre()) {
        std::fprintf(stderr, "OGRE did not start\n");
        return 1;
    }
    widget->renderFrame();
    const double firstFrame = zelbench::secondsSinceProcessStart();
    // Where a person can compare the two pictures.
    if (const char* picture = std::getenv("ZEL_BENCH_PICTURE"))
        engine->getOgreRenderWindow()->writeContentsToFile(picture);
    const double idle = zelbench::medianFrameMs(kIdleFrames, [&] {
        widget->renderFrame();
        QCoreApplication::processEvents();
    });
    std::printf("first_frame_s=%.6f\nidle_frame_ms=%.6f\n", firstFrame, idle);
    std::fflush(stdout);
    widget.reset();
    session.reset();
    engine = nullptr;
    return 0;
}

struct Sample {
    double firstFrame = 0;
    double idleFrame = 0;
};

// Runs one start of `program` and reads its figures; false when it failed.
bool runOnce(const QString& program, const QStringList& args, Sample& sample)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return false;
    bool first = false, idle = false;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first_frame_s="))
            sample.firstFrame = line.mid(14).toDouble(&first);
        else if (line.startsWith("idle_frame_ms="))
            sample.idleFrame = line.mid(14).toDouble(&idle);
    }
    return first && idle;
}

std::vector<Sample> g_ours, g_reference;
std::string g_failure;

// The medians of one figure of ours and of the reference, and their ratio.
void report(benchmark::State& state, double Sample::*figure, const char* unit)
{
    std::vector<double> mine, theirs;
    for (const Sample& s : g_ours)
        mine.push_back(s.*figure);
    for (const Sample& s : g_reference)
        theirs.push_back(s.*figure);
    const double m = zelbench::median(mine), t = zelbench::median(theirs);
    state.counters[std::string("ours_") + unit] = m;
    state.counters[std::string("reference_") + unit] = t;
    state.counters["ratio"] = t > 0 ? m / t : 0;
}

// Starts ours and the reference alternately (which goes first alternates).
void BM_StartToFirstFrame(benchmark::State& state)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString ours = QCoreApplication::applicationFilePath();
    const QString reference = dir + "/bench_startup_reference";
    const QStringList oursArgs{"--child"};
    const QStringList referenceArgs{QString::number(kIdleFrames)};
    bool oursFirst = true;
    for (auto _ : state) {
        Sample a, b;
        const bool ok = oursFirst
            ? runOnce(ours, oursArgs, a) && runOnce(reference, referenceArgs, b)
            : runOnce(reference, referenceArgs, b) && runOnce(ours, oursArgs, a);
        oursFirst = !oursFirst;
        if (!ok) {
            g_failure = "a start-up failed (is the display there, and bench_startup_reference built?)";
            state.SkipWithError(g_failure.c_str());
            return;
        }
        g_ours.push_back(a);
        g_reference.push_back(b);
    }
    report(state, &Sample::firstFrame, "s");
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(9)->Unit(benchmark::kSecond);

// The idle frames timed by the same starts.
void BM_IdleFrame(benchmark::State& state)
{
    if (g_ours.empty()) {
        state.SkipWithError(g_failure.empty() ? "no start-up ran" : g_failure.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g_ours.size());
    report(state, &Sample::idleFrame, "ms");
}
BENCHMARK(BM_IdleFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--child") == 0)
            return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

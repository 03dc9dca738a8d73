// The main window's cost, each against a reference measured in the same run:
//  - start to the first frame of the whole signed-in main window (panels,
//    actions, menus, tool buttons) against the bare 3D view alone;
//  - a burst of 100,000 log lines through the log window (queue, then one
//    frame's flush) against keeping the same lines in a plain list, with the
//    memory each adds.
// Run under Xvfb from the program folder:  xvfb-run -a build/bench-bin/bench_shell
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreMainWindow.h"
#include "WindowShellServices.h"
#include "OgreWidget.h"
#include "ViewTestSupport.h"
#include "ZelLogView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include <chrono>
#include <ctime>
#include <malloc.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Bytes the program holds on the heap now, in KiB.
long heapKiB()
{
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

// Processor time of this process in seconds (steadier than wall time on a
// busy machine).
double cpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double g_bareSeconds = 0;

// One start of OGRE before anything is measured, so that neither side pays
// for the first shader compilation and the driver's first start alone.
bool warmUp()
{
    zeltest::TestPorter porter;
    auto session = std::make_unique<Zel::SceneSession>(&porter);
    auto widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
    widget->resize(1024, 768);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget.get()) || !widget->initOgre())
        return false;
    widget->renderFrame();
    return true;
}

void BM_BareViewToFirstFrame(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        zeltest::TestPorter porter;
        auto session = std::make_unique<Zel::SceneSession>(&porter);
        auto widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
        widget->resize(1024, 768);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget.get()) || !widget->initOgre()) {
            state.SkipWithError("the bare 3D view did not start");
            return;
        }
        widget->renderFrame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        widget.reset();
        session.reset();
        state.ResumeTiming();
    }
    g_bareSeconds = total / static_cast<double>(state.iterations());
    state.counters["seconds"] = g_bareSeconds;
}
BENCHMARK(BM_BareViewToFirstFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MainWindowToFirstFrame(benchmark::State& state)
{
    double total = 0;
    const QString settings = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.cfg"));
    QByteArray kept;
    {
        QFile file(settings);
        if (file.open(QIODevice::ReadOnly))
            kept = file.readAll();
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto window = std::make_unique<Zel::OgreMainWindow>();
        window->account().setUserName(QStringLiteral("bench"));
        if (!window->init()) {
            state.SkipWithError("the main window did not start");
            return;
        }
        window->resize(1024, 768);
        window->show();
        window->setWindowState(Qt::WindowMaximized);
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the main window was never shown");
            return;
        }
        window->view()->renderFrame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        window->closeWindow(false);
        window.reset();
        state.ResumeTiming();
    }
    QFile file(settings);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(kept);
    const double seconds = total / static_cast<double>(state.iterations());
    state.counters["seconds"] = seconds;
    if (g_bareSeconds > 0)
        state.counters["ratio_to_bare_view"] = seconds / g_bareSeconds;
}
BENCHMARK(BM_MainWindowToFirstFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kBurst = 100000;

std::string lineText(int i)
{
    return "Mesh: Loading furniture_" + std::to_string(i) + ".mesh from the product library";
}

double g_listSeconds = 0;
double g_listCpu = 0;
long g_listKiB = 0;

// Reference: the lines kept in a plain, unbounded list.
void BM_LogBurstPlainList(benchmark::State& state)
{
    for (auto _ : state) {
        const long before = heapKiB();
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        QStringList lines;
        for (int i = 0; i < kBurst; ++i)
            lines << QString::fromStdString(lineText(i));
        benchmark::DoNotOptimize(lines.size());
        g_listSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_listCpu = cpuSeconds() - cpuStart;
        g_listKiB = heapKiB() - before;
    }
    state.counters["seconds"] = g_listSeconds;
    state.counters["cpu_seconds"] = g_listCpu;
    state.counters["added_KiB"] = static_cast<double>(g_listKiB);
}
BENCHMARK(BM_LogBurstPlainList)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LogBurstThroughLogWindow(benchmark::State& state)
{
    double seconds = 0;
    double cpu = 0;
    long peak = 0;
    for (auto _ : state) {
        Zel::ZelLogView view;
        const long before = heapKiB();
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        bool skip = false;
        for (int i = 0; i < kBurst; ++i) {
            view.messageLogged(lineText(i), i % 10 == 0 ? Ogre::LML_CRITICAL : Ogre::LML_NORMAL, false, "Ogre.log",
                               skip);
            if (i % 10000 == 0)
                peak = std::max(peak, heapKiB() - before);
        }
        // One frame moves the queue into the list.
        view.flushMessages();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = cpuSeconds() - cpuStart;
        peak = std::max(peak, heapKiB() - before);
        state.counters["rows_kept"] = view.list()->count();
        state.counters["lines_dropped"] = static_cast<double>(view.droppedLines());
    }
    state.counters["seconds"] = seconds;
    state.counters["peak_added_KiB"] = static_cast<double>(peak);
    state.counters["cpu_seconds"] = cpu;
    if (g_listCpu > 0)
        state.counters["cpu_ratio_to_plain_list"] = cpu / g_listCpu;
    if (g_listKiB > 0)
        state.counters["memory_ratio_to_plain_list"] = static_cast<double>(peak) / static_cast<double>(g_listKiB);
}
BENCHMARK(BM_LogBurstThroughLogWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tirnavel"));
    QCoreApplication::setApplicationName(QStringLiteral("ZelEditor"));
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    if (!warmUp())
        std::fprintf(stderr, "bench_shell: OGRE did not start for the warm-up\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// Start-up to the first rendered frame of the empty scene, and the cost of
// one idle frame. Run under Xvfb from the program folder:
//   xvfb-run -a build/bin/bench_startup
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "ViewTestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <chrono>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// Seconds since this process started, from /proc.
double secondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 1; stat >> field; ++i) {
        if (i == 22) {
            startTicks = std::stoull(field);
            break;
        }
    }
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct View {
    zeltest::TestPorter porter;
    std::unique_ptr<ZelCore::OgreEditorSystem> engine;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};

View* g_view = nullptr;
double g_toFirstFrame = 0;

void BM_StartToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_view) {
            auto* view = new View;
            view->engine = std::make_unique<ZelCore::OgreEditorSystem>(&view->porter);
            view->widget = std::make_unique<Zel::EventHandlingOgreWidget>();
            view->widget->resize(1024, 768);
            view->widget->show();
            if (!QTest::qWaitForWindowExposed(view->widget.get())) {
                state.SkipWithError("the view was never shown");
                return;
            }
            if (!view->widget->initOgre()) {
                state.SkipWithError("OGRE did not start");
                return;
            }
            view->widget->renderFrame();
            g_toFirstFrame = secondsSinceProcessStart();
            g_view = view;
        }
    }
    state.counters["process_start_to_first_frame_s"] = g_toFirstFrame;
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state)
{
    if (!g_view) {
        state.SkipWithError("no view");
        return;
    }
    for (auto _ : state) {
        g_view->widget->renderFrame();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_view) {
        g_view->engine.reset();
        g_view->widget.reset();
        delete g_view;
    }
    return 0;
}

// The costs of the export and of the tiled render, each as a ratio to a
// reference measured in the same run. Run under Xvfb from the program
// folder:
//   xvfb-run -a build/bench-bin/bench_export
//
// - exporting the demo house into a copy of the viewer template, against
//   copying the same files (template, scene, packages, pictures) with cp
//   ("export_to_cp": the export's own overhead);
// - a 4 by 4 tiled render of the demo house, joined into one picture,
//   against 16 direct renders of the tile size, each read back
//   ("tiled_to_direct", goal at most 1.2).
#include "BenchMedian.h"
#include "CameraPose.h"
#include "ExeExport.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "ViewTestSupport.h"
#include "ViewerPackage.h"
#include "ZelTiledRender.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreRenderWindow.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock time on the steady clock, so work done in the cp child process and waits for disk or
// graphics count too.
double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The folder is fixed at build time by a macro. The closing slash lets callers append a relative
// name directly.
QString programFolder()
{
    return QString::fromUtf8(ZEL_TEST_BIN_DIR) + QLatin1Char('/');
}

// ---- Export against cp --------------------------------------------------------------

// The demo house's plan, made from its scene file's resource list.
bool demoPlan(Zel::ExportPlan& plan)
{
    const QString scene = programFolder() + QStringLiteral("Module/House/DemoHouse/DemoHouse.osm");
    std::vector<Velmoor::SceneResource> listed;
    if (!Velmoor::readSceneResources(scene.toStdString(), listed, nullptr))
        return false;
    std::vector<Zel::ExportSource> sources;
    for (const Velmoor::SceneResource& r : listed)
        sources.push_back(Zel::ExportSource{r.name, r.folder, r.noFolder});
    plan = Zel::buildExportPlan(scene, sources, Zel::userResourceNames(scene), "DemoHouse", programFolder());
    // A missing source is caught here, before any timing, so both export benchmarks skip with a
    // message instead of measuring a partial job.
    for (const Zel::ExportItem& item : plan.items)
        if (!QFileInfo::exists(item.file))
            return false;
    return plan.problem.isEmpty() && QFileInfo::exists(programFolder() + QStringLiteral("Velmoor.dat"));
}

// The single quotes keep a path with spaces as one argument when std::system hands the command to
// the shell.
std::string quoted(const QString& path)
{
    return "'" + path.toStdString() + "'";
}

// Median cp time, left by BM_CopyDemoFilesWithCp for BM_ExportDemoHouse. It stays 0 when the cp
// run was filtered out or skipped.
double g_copySeconds = 0;

void BM_CopyDemoFilesWithCp(benchmark::State& state)
{
    Zel::ExportPlan plan;
    QTemporaryDir out;
    if (!demoPlan(plan) || !out.isValid()) {
        state.SkipWithError("the demo library or the viewer template is missing");
        return;
    }
    std::string command = "cp " + quoted(programFolder() + QStringLiteral("Velmoor.dat")) + " " + quoted(plan.sceneFile);
    for (const Zel::ExportItem& item : plan.items)
        command += " " + quoted(item.file);
    // The last argument is an existing folder, so cp puts every listed file into it. Later
    // iterations overwrite the copies of the first.
    command += " " + quoted(out.path());
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The measured time includes starting the shell and cp as well as the copying.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cp failed");
            return;
        }
        times.push_back(seconds(start));
    }
    g_copySeconds = zelbench::median(times);
}

void BM_ExportDemoHouse(benchmark::State& state)
{
    Zel::ExportPlan plan;
    QTemporaryDir out;
    if (!demoPlan(plan) || !out.isValid()) {
        state.SkipWithError("the demo library or the viewer template is missing");
        return;
    }
    const QString target = out.filePath(QStringLiteral("DemoHouse.exe"));
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        const Zel::ExportOutcome outcome =
            Zel::exportToExe(plan, programFolder() + QStringLiteral("Velmoor.dat"), target, 10, nullptr);
        times.push_back(seconds(start));
        if (outcome.result != Zel::ExportResult::Done) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    // Without a cp figure the counter is left out rather than divided by zero. For example,
    // medians of 250 ms for the export and 200 ms for cp give 1.25.
    if (g_copySeconds > 0)
        state.counters["export_to_cp"] = zelbench::median(times) / g_copySeconds;
    state.counters["program_MB"] = static_cast<double>(QFileInfo(target).size()) / (1 << 20);
}
// Benchmarks run in the order they are registered, so cp must stay ahead of the export that
// divides by its time.
BENCHMARK(BM_CopyDemoFilesWithCp)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ExportDemoHouse)->Unit(benchmark::kMillisecond)->Iterations(15);

// ---- Tiled render against direct renders -------------------------------------------------

constexpr int kTileWidth = 320;
constexpr int kTileHeight = 240;
// Tiles along each side: 4 * 4 = 16 tiles of 320 by 240 hold as many pixels as one picture of 1280
// by 960.
constexpr int kGrid = 4;

// The session is given the porter's address and the widget a reference to the session, so this
// declaration order makes destruction run widget, session, porter. The engine pointer is borrowed
// from the session.
struct View {
    zeltest::TestPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};

// Builds the view on the first call and shares it between both render benchmarks. A failed start
// is remembered too: later calls return null at once instead of trying again.
View* demoView()
{
    static View* v = nullptr;
    static bool tried = false;
    if (tried)
        return v;
    tried = true;
    zeltest::guiApp();
    // The scene path given to createScene below is relative to the program folder.
    QDir::setCurrent(programFolder());
    v = new View;
    v->session = std::make_unique<Zel::SceneSession>(&v->porter);
    v->engine = &v->session->engine();
    v->widget = std::make_unique<Zel::EventHandlingOgreWidget>(*v->session);
    v->widget->resize(kTileWidth, kTileHeight);
    v->widget->show();
    if (!QTest::qWaitForWindowExposed(v->widget.get()) || !v->widget->initOgre())
        return v = nullptr;
    zeltest::scanLocalLibrary(*v->engine);
    v->engine->setCurrentScene("DemoHouse");
    v->engine->createScene("Module/House/DemoHouse/DemoHouse.osm");
    v->session->controller()->loader().loadSceneOsm();
    v->widget->resetInput();
    v->widget->nextViewPoint();
    // These frames are drawn before anything is timed, which keeps first-draw costs out of the
    // figures.
    for (int i = 0; i < 3; ++i)
        v->widget->renderFrame();
    return v;
}

double g_directSeconds = 0;

void BM_SixteenDirectRenders(benchmark::State& state)
{
    View* v = demoView();
    if (!v) {
        state.SkipWithError("the view did not start");
        return;
    }
    Ogre::Camera* camera = v->engine->getOgreCamera();
    // The name must be free when the texture is created. The removal at the end lets the benchmark
    // run again in the same process, for instance with repetitions.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "BenchDirectRender", Ogre::RGN_INTERNAL, Ogre::TEX_TYPE_2D, kTileWidth, kTileHeight, 0, Ogre::PF_BYTE_RGB,
        Ogre::TU_RENDERTARGET);
    Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
    // With automatic updates off, the target is drawn only by the explicit update calls here.
    target->setAutoUpdated(false);
    target->addViewport(camera)->setOverlaysEnabled(false);
    // Three bytes per pixel with no row padding: 320 * 240 * 3 = 230,400 bytes. The box describes
    // this memory without owning it, so the vector must outlive it.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kTileWidth) * kTileHeight * 3);
    const Ogre::PixelBox box(kTileWidth, kTileHeight, 1, Ogre::PF_BYTE_RGB, pixels.data());
    target->update(false);   // first use: programs and targets made
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kGrid * kGrid; ++i) {
            target->update(false);
            // The first argument is the region to read, the second the destination. Reading back
            // makes the program wait for the drawing to finish, so the time covers the render and
            // not just the issuing of commands.
            target->copyContentsToMemory(box, box);
        }
        times.push_back(seconds(start));
    }
    target->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(texture);
    // Adding the viewport above tied the camera to it. The camera is pointed back at the engine's
    // viewport because the removed one no longer exists.
    camera->_notifyViewport(v->engine->getViewPort());
    g_directSeconds = zelbench::median(times);
}

void BM_TiledRender4x4(benchmark::State& state)
{
    View* v = demoView();
    if (!v) {
        state.SkipWithError("the view did not start");
        return;
    }
    ZelCore::RgbPicture joined;
    std::string error;
    // An untimed call first, as on the direct side. Its result is not checked here because the
    // same call is checked in the loop.
    ZelCore::renderTiles(v->engine->getOgreRenderWindow(), v->engine->getOgreCamera(), kGrid, &joined, nullptr, &error);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!ZelCore::renderTiles(v->engine->getOgreRenderWindow(), v->engine->getOgreCamera(), kGrid, &joined,
                                  nullptr, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        times.push_back(seconds(start));
    }
    // Both medians cover 16 tiles, so they divide directly: 96 ms tiled against 80 ms direct gives
    // 1.2. The counter is absent if the direct benchmark left no time.
    if (g_directSeconds > 0)
        state.counters["tiled_to_direct"] = zelbench::median(times) / g_directSeconds;
}
// The direct renders are registered first because the tiled benchmark reads g_directSeconds.
BENCHMARK(BM_SixteenDirectRenders)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_TiledRender4x4)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

// The library's main creates no Qt application, so demoView calls zeltest::guiApp before it makes
// the widget.
BENCHMARK_MAIN();

// The 3D view's costs, each as a ratio to a reference measured in the same
// run. Run under Xvfb from the program folder:
//   xvfb-run -a build/bench-bin/bench_view
//
// - a frame of the demo house with the ambient occlusion on, against the
//   same frame with it off ("ssao_on_to_off");
// - fitting the scene bounds over 1,000 placed objects, against a plain
//   loop over the same objects' world boxes ("fit_to_world_boxes").
#include "CameraPose.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "PFXSSAO.h"
#include "ViewTestSupport.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

// The one window that the benchmarks share. The session is built with the porter's address and the
// widget with a reference to the session, while engine is only borrowed through the session. The
// declaration order therefore matters: the widget goes before the session, and the session before
// the porter.
struct View {
    zeltest::TestPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};

// Builds the window on the first call and hands the same one to later calls, so starting the
// engine stays out of the timed loops. Gives null when the window is not exposed in time or
// initOgre() fails; callers then skip their benchmark.
View* view()
{
    static View* v = nullptr;
    if (v)
        return v;
    zeltest::guiApp();
    // openDemoHouse() looks for its scene by a relative path, so this folder must be set before it
    // runs.
    QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
    v = new View;
    v->session = std::make_unique<Zel::SceneSession>(&v->porter);
    v->engine = &v->session->engine();
    v->widget = std::make_unique<Zel::EventHandlingOgreWidget>(*v->session);
    v->widget->resize(640, 480);
    v->widget->show();
    if (!QTest::qWaitForWindowExposed(v->widget.get()) || !v->widget->initOgre())
        return v = nullptr;
    return v;
}

// Loads the house again on each call and puts the camera in a fixed pose, so that runs with and
// without the occlusion draw the same view. Gives false when the scene file is not found from the
// current folder.
bool openDemoHouse(View* v)
{
    namespace fs = std::filesystem;
    zeltest::scanLocalLibrary(*v->engine);
    const std::string scene = "Module/House/DemoHouse/DemoHouse.osm";
    if (!fs::exists(scene))
        return false;
    v->engine->setCurrentScene("DemoHouse");
    v->engine->createScene(scene);
    v->session->controller()->loader().loadSceneOsm();
    v->widget->resetInput();
    // Inside the room, looking at the back corner.
    ZelCore::setCameraPosition(v->engine->getOgreCamera(), Ogre::Vector3(1.5f, 1.6f, 1.8f));
    // The right-hand turn applies first: the camera is tilted 15 degrees down about X, then turned
    // 35 degrees about the upright Y axis, from -Z towards -X. Swapping the factors would roll the
    // horizon.
    ZelCore::setCameraOrientation(v->engine->getOgreCamera(),
                                  Ogre::Quaternion(Ogre::Degree(35), Ogre::Vector3::UNIT_Y)
                                      * Ogre::Quaternion(Ogre::Degree(-15), Ogre::Vector3::UNIT_X));
    return true;
}

// Seconds per frame of the latest run with the occlusion off; while it is 0, no ratio is reported.
double g_frameOff = 0;

// The benchmark library may call this several times while it looks for an iteration count. Each
// call repeats the setup outside the timed loop, and the last call's figure is the one that stays.
void frames(benchmark::State& state, bool ssao)
{
    View* v = view();
    if (!v || !openDemoHouse(v) || !v->widget->ssao() || !v->widget->ssao()->compositor()) {
        state.SkipWithError("the view, the demo house or the ssao compositor is missing");
        return;
    }
    // The switch only flips, so the present state is compared with the wanted one first.
    if (v->widget->ssao()->isEnabled() != ssao)
        v->widget->ssao()->toggle();
    for (int i = 0; i < 3; ++i)
        v->widget->renderFrame();   // programs compiled, targets made
    const auto start = std::chrono::steady_clock::now();
    std::int64_t count = 0;
    for (auto _ : state) {
        v->widget->renderFrame();
        ++count;
    }
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / std::max<std::int64_t>(count, 1);
    // With 0.010 s off and 0.015 s on, the counter reads 1.5.
    if (!ssao)
        g_frameOff = perFrame;
    else if (g_frameOff > 0)
        state.counters["ssao_on_to_off"] = perFrame / g_frameOff;
    if (v->widget->ssao()->isEnabled())
        v->widget->ssao()->toggle();
}

void BM_FrameSsaoOff(benchmark::State& state) { frames(state, false); }
void BM_FrameSsaoOn(benchmark::State& state) { frames(state, true); }
// Registration order counts: the run without occlusion must come first to fill g_frameOff for the
// other.
BENCHMARK(BM_FrameSsaoOff)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameSsaoOn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 1,000 placed objects recorded in the scene model, on a fresh scene.
bool placeThousand(View* v)
{
    v->engine->createScene(std::string());
    Ogre::SceneManager* scene = v->engine->getOgreSceneManager();
    ZelCore::ZelSceneInfo& model = v->engine->getSceneLoader()->records();
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "bench_" + std::to_string(i);
        Ogre::Entity* entity = scene->createEntity(name, "DownLoadBox.mesh");
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(name);
        // A grid 40 wide and 25 deep: object 999 stands at x 39, z 24. The widths below cycle
        // through 1, 1.5 and 2.
        node->setPosition(static_cast<float>(i % 40), 0, static_cast<float>(i / 40));
        node->setScale(1 + (i % 3) * 0.5f, 1, 1);
        node->attachObject(entity);
        model.addEntity(entity);
    }
    // The count must match exactly, so records left from an earlier scene would fail it too.
    return model.entities.size() == 1000;
}

double g_worldBoxes = 0;

// Stores the time of one pass over the 1,000 boxes as the divisor for BM_FitSceneBounds1000, which
// has to run after it. The lookup by name is part of the measured time.
void BM_WorldBoxesReference(benchmark::State& state)
{
    View* v = view();
    if (!v || !placeThousand(v)) {
        state.SkipWithError("no view");
        return;
    }
    Ogre::SceneManager* scene = v->engine->getOgreSceneManager();
    const auto start = std::chrono::steady_clock::now();
    std::int64_t count = 0;
    for (auto _ : state) {
        Ogre::AxisAlignedBox box;
        for (int i = 0; i < 1000; ++i)
            box.merge(scene->getEntity("bench_" + std::to_string(i))->getWorldBoundingBox(true));
        benchmark::DoNotOptimize(box);
        ++count;
    }
    g_worldBoxes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

void BM_FitSceneBounds1000(benchmark::State& state)
{
    View* v = view();
    if (!v || !placeThousand(v)) {
        state.SkipWithError("no view");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    std::int64_t count = 0;
    for (auto _ : state) {
        v->widget->fitSceneBounds();
        benchmark::DoNotOptimize(v->widget->sceneBounds().size);
        ++count;
    }
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
    if (g_worldBoxes > 0)
        state.counters["fit_to_world_boxes"] = each / g_worldBoxes;
}
BENCHMARK(BM_WorldBoxesReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitSceneBounds1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// Saving a scene of 10,000 placed objects in place as the save command does
// (the scene document's save: the house picture drawn by the view and its
// scheme copy, the skins, the scene file written; then the window's part:
// the upload started, the recent-skins panel refilled), without the
// command's message box, against the scene writer alone writing the same
// scene in the same run. The ratio is the save's own overhead;
// BM_HousePictureAlone gives the part of it that is the house picture.
//
// Figures, 16 Dec 2026, two runs pinned to two cores (taskset -c 6,7; load
// average 7-9 from builds on the other cores), medians of seven saves:
//                          run 1     run 2
//   writer alone           21.2 ms   17.1 ms
//   house picture alone   171.6 ms  164.2 ms   (8.1x / 9.6x the writer)
//   save in place         192.0 ms  198.6 ms   (9.1x / 11.6x the writer)
// The save no longer hides and shows the floating tool buttons (the picture
// is read from the view's back buffer, where no window covers it) and no
// longer waits for a frame. What is left of the gap is the picture: the
// view draws the 10,000-object scene once more without its editing marks
// (selection boxes, gizmo), a full frame on the software renderer. Without
// the picture the save is about 1.5x the writer (the JPEG, the scheme
// copy, the recent-skins panel and the upload's start).
//
// Figures, 16 Dec 2026 (later), with one frame of the view measured beside
// the picture (BM_ViewFrameAlone), two runs pinned to two cores (taskset -c
// 6,7; load average 5.2-5.4, three other engineers building):
//                          run 1     run 2
//   writer alone           22.7 ms   16.7 ms
//   house picture alone   120.0 ms  119.1 ms
//   one frame of the view 120.2 ms  129.2 ms
//   save in place         166.7 ms  167.2 ms   (7.3x / 10.0x the writer)
// The picture costs what a frame costs: the 10,000 objects drawn once. Of
// it the GUI thread's processor time is 15-19 ms; the rest is the software
// renderer's own threads, read back at the end. So as long as the picture
// shows the scene as it stands (drawn again, since the last frame on
// screen holds the editing marks and the front buffer the windows over the
// view), a save in place cannot come near the writer's pace with a scene
// this large; the save beyond the picture and the writer is about 25 ms.
// Run under Xvfb from the program folder:  xvfb-run -a build/bench-bin/bench_save
#include "BenchMedian.h"
#include "OgreEditorSystem.h"
#include "OgreMainWindow.h"
#include "WindowCommandHost.h"
#include "WindowShellServices.h"
#include "OgreWidget.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 10000;
constexpr int kRounds = 7;

Zel::OgreMainWindow* g_window = nullptr;
QString g_house;
double g_writerSeconds = 0;

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The signed-in window on a copy of the demo house with 10,000 more
// objects placed in it and recorded in the scene.
bool openLargeScene()
{
    const QString program = QCoreApplication::applicationDirPath();
    g_house = program + QStringLiteral("/Module/House/BenchSave");
    QDir(g_house).removeRecursively();
    QDir().mkpath(g_house);
    for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
        if (!QFile::copy(program + QStringLiteral("/Module/House/DemoHouse/") + file, g_house + "/" + file))
            return false;
    g_window = new Zel::OgreMainWindow;
    g_window->account().setUserName(QStringLiteral("bench"));
    if (!g_window->init())
        return false;
    g_window->showStartWindow();
    if (!QTest::qWaitForWindowExposed(g_window))
        return false;
    g_window->sceneFiles()->onSceneOpened(g_house + "/DemoHouse.osm", QStringLiteral("BenchSave"));
    ZelCore::OgreEditorSystem* engine = g_window->engine();
    if (!QTest::qWaitFor([&] { return !g_window->session()->isLoading() && engine->getIsInitialised(); }, 60000))
        return false;
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    ZelCore::ZelFileAccess* loader = engine->getSceneLoader();
    for (int i = 0; i < kObjects; ++i) {
        const std::string name = "bench_" + std::to_string(i);
        Ogre::Entity* entity = sm->createEntity(name, Ogre::SceneManager::PT_CUBE);
        Ogre::SceneNode* node = sm->getRootSceneNode()->createChildSceneNode(
            name, Ogre::Vector3(static_cast<float>(i % 100) * 0.1f, 0.0f, static_cast<float>(i / 100) * 0.1f));
        node->setScale(Ogre::Vector3(0.0005f));
        node->attachObject(entity);
        loader->records().addEntity(entity);
    }
    g_window->sceneSaves()->setSceneOpen(true);
    g_window->view()->renderFrame();
    // No frame runs on its own from here.
    g_window->frameTimer()->stop();
    return true;
}

// Times `step` once per iteration (false: the benchmark stops with `what`)
// and gives the median in seconds (0 when stopped), with its ratio to the
// writer's median when that is known.
double timeRounds(benchmark::State& state, const char* what, const std::function<bool()>& step)
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!step()) {
            state.SkipWithError(what);
            return 0;
        }
        times.push_back(seconds(start));
        state.SetIterationTime(times.back());
    }
    const double median = zelbench::median(times);
    state.counters["median_seconds"] = median;
    if (g_writerSeconds > 0)
        state.counters["ratio_to_writer"] = median / g_writerSeconds;
    return median;
}

void BM_SceneWriterAlone(benchmark::State& state)
{
    ZelCore::ZelFileAccess* loader = g_window->engine()->getSceneLoader();
    const std::string path = (g_house + "/Reference.osm").toStdString();
    g_writerSeconds = 0; // no ratio of the writer to itself
    g_writerSeconds =
        timeRounds(state, "the scene writer failed", [&] { return loader->writeXmlFile(path.c_str()); });
}
BENCHMARK(BM_SceneWriterAlone)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// Where the save's time goes beyond the writer: the house picture, the
// scene drawn once more by the view and read back.
void BM_HousePictureAlone(benchmark::State& state)
{
    timeRounds(state, "the house picture could not be drawn",
               [] { return !g_window->view()->drawHousePicture().isNull(); });
}
BENCHMARK(BM_HousePictureAlone)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of the view as it runs between saves, for the picture's
// measure: the picture cannot cost less than the scene drawn once.
void BM_ViewFrameAlone(benchmark::State& state)
{
    timeRounds(state, "the view drew no frame", [] {
        g_window->view()->renderFrame();
        return true;
    });
}
BENCHMARK(BM_ViewFrameAlone)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveSceneInPlace(benchmark::State& state)
{
    timeRounds(state, "the save failed", [] {
        // What the command asks of the document, and the window's part.
        Zel::SceneSaveRequest request;
        request.schemeName = QStringLiteral("tempSkin");
        const Zel::SceneSaveResult saved = g_window->session()->document().save(request);
        if (saved.saved)
            g_window->commandHost().houseSaved(saved.picture, saved.schemePicture);
        return saved.saved;
    });
}
BENCHMARK(BM_SaveSceneInPlace)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tirnavel"));
    QCoreApplication::setApplicationName(QStringLiteral("ZelEditor"));
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QString settings = QDir::current().filePath(QStringLiteral("settings.cfg"));
    QByteArray kept;
    {
        QFile file(settings);
        if (file.open(QIODevice::ReadOnly))
            kept = file.readAll();
    }
    const bool opened = openLargeScene();
    if (!opened)
        std::fprintf(stderr, "bench_save: the 10,000-object scene could not be opened\n");
    else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
    }
    if (g_window) {
        g_window->closeWindow(false);
        delete g_window;
    }
    QDir(g_house).removeRecursively();
    QFile file(settings);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(kept);
    return opened ? 0 : 1;
}

// Editing speed, each figure against a reference measured in the same run:
//   picking among 200 objects of 5,000 triangles, with the mesh triangles
//     kept between casts, against gathering world triangles per cast;
//   the same picking against picking by the objects' bounding boxes alone
//     (the scene's ray query, nearest box first), in interleaved rounds:
//     medians of the time per pick and their ratio;
//   deleting 500 objects then undoing and redoing the delete, against
//     placing the 500 objects;
//   a finished download replacing 100 placeholders, against placing them.
// Run under Xvfb from the program folder:
//   xvfb-run -a build/bench-bin/bench_editing
#include "BenchMedian.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "RayCollision.h"
#include "ViewTestSupport.h"
#include "ZelFileAccess.h"

#include <benchmark/benchmark.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <filesystem>
#include <time.h>
#include <memory>

namespace {

// Holds what the benchmarks share: one session, its engine and the window that shows it.
struct View {
    // The session is built with this object's address, so it is declared first and destroyed last.
    zeltest::TestPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
    // Not owned: it points to the engine inside the session and is good only as long as the
    // session.
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};
// Stays null until startView succeeds. The accessors below use it without a test, so a benchmark
// calls startView before anything else.
View* g_view = nullptr;

// Starts the window and OGRE on the first call and returns true at once afterwards. A failure
// deletes the half-built view and leaves g_view null, so the next benchmark tries again.
bool startView()
{
    if (g_view)
        return true;
    auto* view = new View;
    view->session = std::make_unique<Zel::SceneSession>(&view->porter);
    view->engine = &view->session->engine();
    view->widget = std::make_unique<Zel::EventHandlingOgreWidget>(*view->session);
    view->widget->resize(800, 600);
    view->widget->show();
    // The order matters: initOgre is reached only after the window is exposed on screen.
    if (!QTest::qWaitForWindowExposed(view->widget.get()) || !view->widget->initOgre()) {
        delete view;
        return false;
    }
    g_view = view;
    return true;
}

ZelCore::OgreEditorSystem& engine()
{
    return *g_view->engine;
}
ZelCore::OperateObject* controller()
{
    return g_view->session->controller();
}
// Asked from the engine on each use instead of being kept, so callers get the manager the engine
// has now.
Ogre::SceneManager* scene()
{
    return engine().getOgreSceneManager();
}

// A wavy sheet of `squares` x `squares` cells, two triangles each, facing +Z.
void makeSheet(const std::string& name, int squares)
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    // The mesh is found by name alone, so a second call with the same name and another number of
    // squares keeps the first mesh.
    if (meshes.resourceExists(name, Ogre::RGN_DEFAULT))
        return;
    Ogre::ManualObject* object = scene()->createManualObject();
    object->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    // The sheet spans -0.5 to 0.5 both ways whatever the number of squares. With 50 squares it has
    // 51 * 51 = 2601 vertices and 50 * 50 * 2 = 5000 triangles.
    const float step = 1.0f / squares;
    for (int y = 0; y <= squares; ++y)
        for (int x = 0; x <= squares; ++x)
            object->position(x * step - 0.5f, y * step - 0.5f, 0.05f * std::sin(x * 0.7f + y * 0.3f));
    // Vertices were added row by row with squares + 1 in each, so with 50 squares at(0, 1) is 51.
    // This must follow the loop order above.
    const auto at = [&](int x, int y) { return static_cast<Ogre::uint32>(y * (squares + 1) + x); };
    for (int y = 0; y < squares; ++y)
        for (int x = 0; x < squares; ++x) {
            // Both triangles run counter-clockwise seen from +Z, which makes that side the front,
            // and share the cell's diagonal.
            object->triangle(at(x, y), at(x + 1, y), at(x + 1, y + 1));
            object->triangle(at(x, y), at(x + 1, y + 1), at(x, y + 1));
        }
    object->end();
    // The mesh gets its own copy of the geometry, so the builder object can be destroyed right
    // after.
    object->convertToMesh(name, Ogre::RGN_DEFAULT);
    scene()->destroyManualObject(object);
}

// Called before objects are placed, because they have fixed names and OGRE refuses a second entity
// of the same name in one scene.
void freshScene()
{
    engine().createScene(std::string());
}

// 200 sheets of 5,000 triangles in rows of 20, facing the camera.
void placeSheets()
{
    freshScene();
    makeSheet("BenchSheet.mesh", 50);
    // Sheet 43 is in column 3, row 2: x = 3.3 - 10.5 = -7.2, y = 2.2 - 5 = -2.8, z = -0.5, turned
    // by 1 degree and 1.3 high. The differing turns, depths and heights give the sheets differing
    // world transforms, and taller ones reach into the next row.
    for (int i = 0; i < 200; ++i) {
        Ogre::Entity* entity = scene()->createEntity("sheet_" + std::to_string(i), "BenchSheet.mesh");
        // The same 256 is the mask given to castRay and to the ray query. OGRE's query passes over
        // objects whose flags share no bit with it.
        entity->setQueryFlags(256);
        Ogre::SceneNode* node = scene()->getRootSceneNode()->createChildSceneNode(
            "sheet_" + std::to_string(i), Ogre::Vector3((i % 20) * 1.1f - 10.5f, (i / 20) * 1.1f - 5.0f, -(i % 3) * 0.5f),
            Ogre::Quaternion(Ogre::Degree(static_cast<float>(i % 7)), Ogre::Vector3::UNIT_Y));
        node->setScale(1.0f, 1.0f + (i % 5) * 0.1f, 1.0f);
        node->attachObject(entity);
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // With the node at the origin and unturned, the camera's own position and direction below are
    // also its world ones.
    engine().getCameraNode()->setPosition(Ogre::Vector3::ZERO);
    engine().getCameraNode()->setOrientation(Ogre::Quaternion::IDENTITY);
    engine().getOgreCamera()->setPosition(Ogre::Vector3(0, 0, 14));
    engine().getOgreCamera()->setDirection(Ogre::Vector3::NEGATIVE_UNIT_Z);
#pragma GCC diagnostic pop
    // No frame is rendered before the rays are cast, so the world transforms and bounds of the new
    // nodes are brought up to date here.
    scene()->getRootSceneNode()->_update(true, false);
}

// One ray through the middle of each cell of an 8 by 8 grid over the viewport, 64 in all; the
// first goes through (0.0625, 0.0625). They depend on the camera, so placeSheets has to run first.
std::vector<Ogre::Ray> pickRays()
{
    std::vector<Ogre::Ray> rays;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            rays.push_back(engine().getOgreCamera()->getCameraToViewportRay((x + 0.5f) / 8, (y + 0.5f) / 8));
    return rays;
}

// What one ray hit; the entity is null when it hit nothing.
struct Pick {
    Ogre::Entity* entity = nullptr;
    Ogre::Vector3 point = Ogre::Vector3::ZERO;
};

std::vector<Pick> castAll(ZelCore::RayCollision& collision, const std::vector<Ogre::Ray>& rays)
{
    std::vector<Pick> picks;
    for (const Ogre::Ray& ray : rays) {
        // A new Pick for each ray, so a miss cannot carry over the hit of the ray before. The
        // normal, distance and sub-entity index are demanded by castRay and dropped.
        Pick pick;
        Ogre::Vector3 normal;
        float distance = 0;
        int sub = -1;
        collision.castRay(ray, normal, pick.point, pick.entity, distance, sub, 256);
        picks.push_back(pick);
    }
    return picks;
}

void pickBenchmark(benchmark::State& state, bool cached)
{
    if (!startView()) {
        state.SkipWithError("OGRE did not start");
        return;
    }
    placeSheets();
    const std::vector<Ogre::Ray> rays = pickRays();
    // Gathers the triangles anew for each cast. It checks the results and is not timed.
    ZelCore::RayCollision reference(scene());
    reference.setCacheMeshes(false);
    ZelCore::RayCollision collision(scene());
    collision.setCacheMeshes(cached);
    // Both ways must give the same picks.
    const std::vector<Pick> expected = castAll(reference, rays);
    // Besides giving the picks to compare, this untimed pass lets a caching collision collect its
    // triangles, so the loop below times casts that find them ready.
    const std::vector<Pick> got = castAll(collision, rays);
    int hits = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        // The entity must be the same object and the hit point agree to within a thousandth of a
        // unit, which leaves room for rounding between the two ways of computing it.
        if (got[i].entity != expected[i].entity || !got[i].point.positionEquals(expected[i].point, 1e-3f)) {
            state.SkipWithError("the two ways of casting disagree");
            return;
        }
        hits += expected[i].entity ? 1 : 0;
    }
    // An iteration casts the whole batch, so the reported time is for 64 rays; "casts" is there to
    // divide by.
    for (auto _ : state)
        benchmark::DoNotOptimize(castAll(collision, rays));
    state.counters["casts"] = static_cast<double>(rays.size());
    state.counters["hits"] = hits;
}

void BM_Pick200Objects_WorldTrianglesPerCast(benchmark::State& state)
{
    pickBenchmark(state, false);
}
BENCHMARK(BM_Pick200Objects_WorldTrianglesPerCast)->Unit(benchmark::kMillisecond);

void BM_Pick200Objects_KeptMeshTriangles(benchmark::State& state)
{
    pickBenchmark(state, true);
}
BENCHMARK(BM_Pick200Objects_KeptMeshTriangles)->Unit(benchmark::kMillisecond);

// Processor time of the calling thread: time spent waiting for a processor
// on a shared machine stays out of the figures.
double threadSeconds()
{
    // Work done by other threads or by the graphics card does not show in this clock, which suits
    // picking since it is computed on the calling thread.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The nearest object along each ray by bounding box alone.
std::vector<Ogre::MovableObject*> pickBoxes(Ogre::RaySceneQuery& query, const std::vector<Ogre::Ray>& rays)
{
    std::vector<Ogre::MovableObject*> picks;
    for (const Ogre::Ray& ray : rays) {
        query.setRay(ray);
        // The 0 means no limit on the number of results. With a limit of 1, a nearer object that
        // is not an entity would hide the entity behind it.
        query.setSortByDistance(true, 0);
        query.setQueryMask(256);
        Ogre::MovableObject* nearest = nullptr;
        // The result list belongs to the query and is refilled by the next execute, so only the
        // object pointer is kept. Entries come nearest first, and the first entity ends the
        // search.
        for (const Ogre::RaySceneQueryResultEntry& entry : query.execute()) {
            if (entry.movable && entry.movable->getMovableType() == "Entity") {
                nearest = entry.movable;
                break;
            }
        }
        picks.push_back(nearest);
    }
    return picks;
}

void BM_Pick200Objects_AgainstBoxes(benchmark::State& state)
{
    if (!startView()) {
        state.SkipWithError("OGRE did not start");
        return;
    }
    placeSheets();
    const std::vector<Ogre::Ray> rays = pickRays();
    ZelCore::RayCollision collision(scene());
    // Created by the scene manager and handed back to it with destroyQuery, on the early return as
    // well as at the end.
    Ogre::RaySceneQuery* query = scene()->createRayQuery(Ogre::Ray(), 256);
    // Every ray must pick an object, and boxes alone must find one too.
    const std::vector<Pick> picks = castAll(collision, rays);
    const std::vector<Ogre::MovableObject*> boxes = pickBoxes(*query, rays);
    int hits = 0, boxHits = 0, sameAsBoxes = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        hits += picks[i].entity ? 1 : 0;
        boxHits += boxes[i] ? 1 : 0;
        // Counts rays for which both ways choose the same object. The two may differ, since a box
        // is also hit where the sheet inside it is not.
        sameAsBoxes += picks[i].entity && picks[i].entity == boxes[i] ? 1 : 0;
    }
    // Gives up only if not a single ray hits by one of the two ways; the "hits" counter shows how
    // many did.
    if (hits == 0 || boxHits == 0) {
        scene()->destroyQuery(query);
        state.SkipWithError("the rays miss the objects");
        return;
    }
    castAll(collision, rays);  // the mesh triangles are kept from here on
    std::vector<double> pickTimes, boxTimes;
    bool picksFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            // When picksFirst is true, side 0 is the picking and side 1 the boxes; flipping it
            // each round swaps them, so neither keeps the advantage of running second.
            const bool runPicks = (side == 0) == picksFirst;
            // Both sides are timed here by thread time and divided by the number of rays. The time
            // the benchmark library prints covers the two together, so the counters are the ones
            // to read.
            const double start = threadSeconds();
            if (runPicks)
                benchmark::DoNotOptimize(castAll(collision, rays));
            else
                benchmark::DoNotOptimize(pickBoxes(*query, rays));
            (runPicks ? pickTimes : boxTimes).push_back((threadSeconds() - start) / rays.size());
        }
        picksFirst = !picksFirst;
    }
    scene()->destroyQuery(query);
    const double pick = zelbench::median(pickTimes);
    const double box = zelbench::median(boxTimes);
    state.counters["pick_ms"] = 1e3 * pick;
    state.counters["boxes_ms"] = 1e3 * box;
    state.counters["ratio"] = box > 0.0 ? pick / box : 0.0;
    state.counters["hits"] = hits;
    state.counters["same_as_boxes"] = sameAsBoxes;
}
// A full second of rounds gives the medians many samples.
BENCHMARK(BM_Pick200Objects_AgainstBoxes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Small boxes recorded in the scene, as placed products are.
std::vector<std::string> placeBoxes(int count, const std::string& mesh)
{
    std::vector<std::string> names;
    ZelCore::OperateObject* op = controller();
    ZelCore::ZelSceneInfo& model = engine().getSceneLoader()->records();
    for (int i = 0; i < count; ++i) {
        const std::string name = "box_" + std::to_string(i);
        // OGRE's prefab cube is 100 units wide, so a scale of 0.01 makes it one unit. The boxes
        // stand in rows of 25, one unit apart: box_30 is at (5, 0, 1).
        op->objects().add(name, mesh, Ogre::Quaternion::ZERO, Ogre::Vector3(0.01f, 0.01f, 0.01f),
                          Ogre::Vector3(static_cast<float>(i % 25), 0, static_cast<float>(i / 25)));
        // OGRE throws if there is no entity of this name, so a failed add ends here and not later
        // in the records.
        Ogre::Entity* entity = scene()->getEntity(name);
        entity->setQueryFlags(256);
        model.addEntity(entity);
        names.push_back(name);
    }
    return names;
}

// Rounds of: set up (not timed), act (timed), check (not timed).
template <class Setup, class Action, class Check>
void timedRounds(benchmark::State& state, Setup setup, Action action, Check check)
{
    // The view has to exist before setup runs, since the lambdas passed in use the accessors
    // without a test.
    if (!startView()) {
        state.SkipWithError("OGRE did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Set up again for each round, because the action uses up or changes what it works on.
        setup();
        state.ResumeTiming();
        action();
        state.PauseTiming();
        // A round that did nothing would look very fast, so a failed check stops the benchmark
        // with an error instead of giving a figure.
        if (!check()) {
            state.SkipWithError("the action did not do its work");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_Place500Objects_Reference(benchmark::State& state)
{
    // The new scene is made in the setup, so only the placing is timed. Finding the last name,
    // box_499, shows that the loop ran to its end.
    timedRounds(
        state, [] { freshScene(); }, [] { placeBoxes(500, "Prefab_Cube"); },
        [] { return scene()->hasEntity("box_499"); });
}
BENCHMARK(BM_Place500Objects_Reference)->Unit(benchmark::kMillisecond);

void BM_Delete500ThenUndoAndRedo(benchmark::State& state)
{
    // Lives outside the rounds because the setup fills it and the action reads it; both lambdas
    // capture it by reference.
    std::vector<std::string> names;
    timedRounds(
        state,
        [&] {
            freshScene();
            names = placeBoxes(500, "Prefab_Cube");
        },
        [&] {
            // Delete, undo and redo leave the boxes deleted. The check therefore expects box_0 to
            // be gone and a single undo record, the delete of all 500 names; placing them is not
            // expected to leave one.
            ZelCore::OperateObject* op = controller();
            op->removeSelectObj(names);
            op->undoList().undo();
            op->undoList().redo();
        },
        [] { return !scene()->hasEntity("box_0") && controller()->undoList().records().size() == 1; });
}
BENCHMARK(BM_Delete500ThenUndoAndRedo)->Unit(benchmark::kMillisecond);

// 100 placeholders of a demo product waiting for its package.
void placePlaceholders()
{
    // Part of the function itself, so the reference below times the new scene along with the
    // placing, while the download benchmark has both in its untimed setup.
    freshScene();
    SDownLoadedQueue entry;
    entry.fileName = "20003.zip";
    entry.folder = "Module/Mesh/";
    entry.kind = DATA_MODEL;
    ZelCore::OperateObject* op = controller();
    // The names run from 20003_2 to 20003_101, and the checks below look for the last one.
    for (int i = 0; i < 100; ++i) {
        const std::string name = "20003_" + std::to_string(i + 2);
        op->objects().add(name, "DownLoadBox.mesh", Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE,
                          Ogre::Vector3(static_cast<float>(i % 10), 0, static_cast<float>(i / 10)));
        // One entry object is reused: only the entity name differs between rounds, and all hundred
        // are added under the same package path.
        entry.entityNames = {name};
        entry.meshNames = {"20003.mesh"};
        op->downloads().add("Module/Mesh/20003.zip", entry);
    }
}

void BM_Place100Placeholders_Reference(benchmark::State& state)
{
    timedRounds(
        state, [] {}, [] { placePlaceholders(); }, [] { return scene()->hasEntity("20003_101"); });
}
BENCHMARK(BM_Place100Placeholders_Reference)->Unit(benchmark::kMillisecond);

void BM_DownloadCompleteReplaces100Placeholders(benchmark::State& state)
{
    // A relative path, which works because main makes the program folder the current one. Without
    // the package the benchmark is skipped with a message.
    if (!std::filesystem::exists("Module/Mesh/20003.zip")) {
        state.SkipWithError("the demo library is not in the program folder");
        return;
    }
    // The placeholders start with DownLoadBox.mesh, so finding 20003.mesh on the last of them
    // shows that the replacing reached the end.
    timedRounds(
        state, [] { placePlaceholders(); },
        [] { controller()->loader().downloadComplete("Module/Mesh/20003.zip", false); },
        [] { return scene()->getEntity("20003_101")->getMesh()->getName() == "20003.mesh"; });
}
BENCHMARK(BM_DownloadCompleteReplaces100Placeholders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable when the application object is built, so it has to be set before the
    // next line.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // applicationDirPath needs the application object to exist. The relative paths in the
    // benchmarks count from here.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Null when no benchmark that needs the view was run or OGRE did not start.
    if (g_view) {
        // The session goes before the widget here, whereas a plain delete would destroy the widget
        // first. Both must be gone before app leaves scope, as a widget may not outlive its
        // QApplication.
        g_view->session.reset();
        g_view->engine = nullptr;
        g_view->widget.reset();
        delete g_view;
    }
    return 0;
}

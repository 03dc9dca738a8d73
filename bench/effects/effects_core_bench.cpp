// The effects library's cost in the running editor, on the demo house:
//  - one frame with texture shadows and one glowing object, against the same
//    frame with the library's per-frame work off (glow compositor off, shadow
//    textures kept): the library's overhead as a ratio;
//  - a frame that refreshes the shadow maps against one that keeps them;
//  - the first highlight of a material (its shader pass built) against a
//    highlight applied again to a material highlighted before.
// Run under Xvfb from the program folder:
//   xvfb-run -a build/bench-bin/bench_effects_core
#include "EditorSession.h"
#include "ZelSceneManager.h"

#include <IZelEffectManager.h>

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using View = zeltest::EditorSession;

View* g_view = nullptr;
std::string g_error;

// The editor with the demo house open, made once.
View* view()
{
    if (g_view || !g_error.empty())
        return g_view;
    auto* v = new View;
    g_error = v->start(800, 600);
    if (g_error.empty()) {
        v->scanLibrary();
        v->engine->setCurrentScene("DemoHouse");
        if (!v->open("Module/House/DemoHouse/DemoHouse.osm"))
            g_error = "the demo house did not open";
    }
    if (!g_error.empty()) {
        delete v;
        return nullptr;
    }
    g_view = v;
    return v;
}

int request(IZelEffectManager* effects, Ogre::SubEntity* sub, int kind)
{
    EffectRequest r;
    r.kind = kind;
    r.subEntity = sub;
    return effects->applyEffect(&r);
}

double frameSeconds(View* v)
{
    const auto start = std::chrono::steady_clock::now();
    v->widget->renderFrame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The open editor, its effects library and scene manager; null (with the
// benchmark skipped) when the editor or the entity is missing.
View* editorWith(benchmark::State& state, const char* entity)
{
    View* v = view();
    if (!v) {
        state.SkipWithError(g_error.c_str());
        return nullptr;
    }
    if (!v->engine->getEffectsManager() || !v->engine->getOgreSceneManager()->hasEntity(entity)) {
        state.SkipWithError("no effects library or demo product");
        return nullptr;
    }
    return v;
}

void BM_FrameWithShadowsAndGlow(benchmark::State& state)
{
    View* v = editorWith(state, "20001_2");
    if (!v)
        return;
    IZelEffectManager* effects = v->engine->getEffectsManager();
    Ogre::SceneManager* sm = v->engine->getOgreSceneManager();
    ZelCore::ZelSceneManager* zel = ZelCore::ZelSceneManager::from(sm);
    if (!zel) {
        state.SkipWithError("the scene manager has no shadow-update switch");
        return;
    }
    request(effects, sm->getEntity("20001_2")->getSubEntity(0), EFFECT_GLOW);
    double with = 0, without = 0;
    int frames = 0;
    for (auto _ : state) {
        effects->setGlowEnabled(true);
        zel->setShadowUpdate(true);
        with += frameSeconds(v);
        effects->setGlowEnabled(false);
        zel->setShadowUpdate(false);
        state.PauseTiming();
        frameSeconds(v); // the refresh frame after the switch goes off
        state.ResumeTiming();
        without += frameSeconds(v);
        ++frames;
    }
    effects->setGlowEnabled(true);
    zel->setShadowUpdate(true);
    state.counters["frame_with_effects_ms"] = 1000.0 * with / frames;
    state.counters["frame_without_ms"] = 1000.0 * without / frames;
    state.counters["overhead_ratio"] = without > 0 ? with / without : 0.0;
}
BENCHMARK(BM_FrameWithShadowsAndGlow)->Unit(benchmark::kMillisecond)->Iterations(30);

// A frame that refreshes the shadow maps after a change (the six faces of
// each shadow-casting point light's cube) against a frame that keeps them.
void BM_ShadowRefreshFrame(benchmark::State& state)
{
    View* v = editorWith(state, "20001_2");
    if (!v)
        return;
    IZelEffectManager* effects = v->engine->getEffectsManager();
    ZelCore::ZelSceneManager* zel = ZelCore::ZelSceneManager::from(v->engine->getOgreSceneManager());
    if (!zel) {
        state.SkipWithError("the scene manager has no shadow-update switch");
        return;
    }
    zel->setShadowUpdate(false);
    frameSeconds(v);
    double refresh = 0, kept = 0;
    int frames = 0;
    const size_t facesBefore = zel->renderedCubeFaces();
    for (auto _ : state) {
        effects->refreshShadows(0);
        refresh += frameSeconds(v);
        kept += frameSeconds(v);
        ++frames;
    }
    zel->setShadowUpdate(true);
    state.counters["refresh_frame_ms"] = 1000.0 * refresh / frames;
    state.counters["kept_frame_ms"] = 1000.0 * kept / frames;
    state.counters["refresh_ratio"] = kept > 0 ? refresh / kept : 0.0;
    state.counters["faces_per_refresh"] = double(zel->renderedCubeFaces() - facesBefore) / frames;
}
BENCHMARK(BM_ShadowRefreshFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HighlightFirstAndAgain(benchmark::State& state)
{
    View* v = editorWith(state, "20002_2");
    if (!v)
        return;
    IZelEffectManager* effects = v->engine->getEffectsManager();
    Ogre::SceneManager* sm = v->engine->getOgreSceneManager();
    Ogre::SubEntity* sub = sm->getEntity("20002_2")->getSubEntity(0);
    Ogre::MaterialPtr original = sub->getMaterial();
    double first = 0, again = 0;
    int rounds = 0, copy = 0;
    for (auto _ : state) {
        // A material never highlighted: its highlight is built from scratch.
        state.PauseTiming();
        Ogre::MaterialPtr fresh = original->clone(original->getName() + "_bench_" + std::to_string(++copy));
        sub->setMaterial(fresh);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        request(effects, sub, EFFECT_HIGHLIGHT_1);
        v->widget->renderFrame();
        first += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        request(effects, sub, EFFECT_NO_HIGHLIGHT);
        // The same material highlighted again.
        start = std::chrono::steady_clock::now();
        request(effects, sub, EFFECT_HIGHLIGHT_1);
        v->widget->renderFrame();
        again += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        request(effects, sub, EFFECT_NO_HIGHLIGHT);
        sub->setMaterial(original);
        state.ResumeTiming();
        ++rounds;
    }
    state.counters["first_highlight_ms"] = 1000.0 * first / rounds;
    state.counters["again_highlight_ms"] = 1000.0 * again / rounds;
    state.counters["first_to_again_ratio"] = again > 0 ? first / again : 0.0;
}
BENCHMARK(BM_HighlightFirstAndAgain)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete g_view;
    return 0;
}

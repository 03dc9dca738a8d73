// Cost of the surface effects of libZelEffect.so. Run under Xvfb:
//   xvfb-run -a build/bench/bench_effects
// EffectsFrame renders a scene with 4 mirrors, 4 glass panes and 2 cube maps
// and, in the same loop, the same scene without effects; the counter
// "ratio" is the cost of an effects frame in plain frames. CreateRemove/<kind>
// puts one effect on a surface and takes it off again (the frame after it is
// not counted); its counter "plain_frames" is that cost in plain frames of
// the same scene measured before.
#include "IZelEffectManager.h"
#include "ZelPlatform.h"

#include <Ogre.h>
#include <Overlay/OgreOverlaySystem.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

// The OGRE objects the benchmarks share, each with one owner. main destroys them in a fixed order.
struct Session {
    std::unique_ptr<Ogre::LogManager> log;
    std::unique_ptr<Ogre::Root> root;
    std::unique_ptr<Ogre::OverlaySystem> overlay;
    CreateIGetZelEffectManagerFn factory = nullptr;
};

// At namespace scope rather than inside session(), so that main can take it down.
Session g_session;

Session& session()
{
    Session& s = g_session;
    // A root marks the session as started, so OGRE is set up only on the first call.
    if (s.root)
        return s;
    // The resources.cfg opened below is a relative path, so the working directory has to be set
    // first.
    std::filesystem::current_path(ZEL_TEST_BIN_DIR);
    // Root makes a log manager of its own if there is none, so this one must come first. The flags
    // make the log the default and keep it out of the debugger output and off the disk.
    s.log = std::make_unique<Ogre::LogManager>();
    s.log->createLog("bench_effects.log", true, false, true);
    s.root = std::make_unique<Ogre::Root>("", "", "");
    s.root->loadPlugin(ZEL_OGRE_PLUGIN_DIR "/RenderSystem_GL");
    s.root->loadPlugin(ZEL_OGRE_PLUGIN_DIR "/Codec_STBI");
    // A render system exists only after its plugin is loaded, and one must be chosen before
    // initialise.
    s.root->setRenderSystem(s.root->getRenderSystemByName("OpenGL Rendering Subsystem"));
    s.root->initialise(false);
    // initialise(false) opens no window. This small one brings the OpenGL context that textures
    // and materials need; the scenes draw into textures of their own.
    s.root->createRenderWindow("bench effects", 64, 64, false);
    // Creates the managers for overlays and fonts, so it has to exist before the resource groups
    // are initialised and their scripts parsed.
    s.overlay = std::make_unique<Ogre::OverlaySystem>();
    Ogre::ConfigFile cfg;
    cfg.load("resources.cfg", "\t:=", true);
    // In each entry the section is the resource group, the key the location type and the value the
    // path.
    for (const auto& section : cfg.getSettingsBySection())
        for (const auto& entry : section.second)
            Ogre::ResourceGroupManager::getSingleton().addResourceLocation(entry.second, entry.first, section.first);
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    // The handle is not kept and the library not unloaded, so the factory pointer stays good until
    // the program ends.
    void* library = ZelPlatform::loadLibraryPath(std::string(ZEL_TEST_BIN_DIR) + "/libZelEffect.so");
    s.factory = reinterpret_cast<CreateIGetZelEffectManagerFn>(
        ZelPlatform::resolveSymbol(library, ZEL_EFFECT_FACTORY_NAME));
    return s;
}

std::string quadMesh()
{
    const char* name = "bench_quad.mesh";
    // One mesh is built and shared by the quads of all scenes.
    if (Ogre::MeshManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT))
        return name;
    Ogre::ManualObject mo("bench quad builder");
    mo.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners) {
        mo.position(c[0], c[1], 0);
        mo.normal(0, 0, 1);
        // Turns the vertical coordinate round, since textures start at the top: the lower left
        // corner gets (0, 1) and the upper left (0, 0).
        mo.textureCoord(c[0] + 0.5f, 0.5f - c[1]);
    }
    mo.quad(0, 1, 2, 3);
    mo.end();
    mo.convertToMesh(name);
    return name;
}

// A scene of ten textured quads in front of a camera, rendered into a
// 256 by 256 texture, with its own effects manager.
class BenchScene {
public:
    // The scene's name starts the names of its camera, texture, materials and quads, so several
    // scenes can live under one root.
    explicit BenchScene(const std::string& name)
    {
        Session& s = session();
        m_scene = s.root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, name);
        m_scene->setAmbientLight(Ogre::ColourValue(0.4f, 0.4f, 0.4f));
        m_camera = m_scene->createCamera(name + "_camera");
        m_camera->setNearClipDistance(0.05f);
        // Matches the square render target; another shape of texture needs another ratio.
        m_camera->setAspectRatio(1);
        Ogre::SceneNode* cameraNode = m_scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 5));
        cameraNode->attachObject(m_camera);
        m_texture = Ogre::TextureManager::getSingleton().createManual(
            name + "_target", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 256, 256, 0, Ogre::PF_BYTE_RGBA,
            Ogre::TU_RENDERTARGET);
        m_target = m_texture->getBuffer()->getRenderTarget();
        // Without this OGRE would also draw the target when it renders all its targets; here only
        // frame() draws it.
        m_target->setAutoUpdated(false);
        m_viewport = m_target->addViewport(m_camera);
        Ogre::MaterialPtr base = Ogre::MaterialManager::getSingleton().getByName("BaseWhite");
        for (int i = 0; i < 10; ++i) {
            // Each quad gets a material of its own, so changing the one on a surface leaves the
            // other nine as they are.
            Ogre::MaterialPtr mat = base->clone(name + "_mat" + std::to_string(i));
            m_materials.push_back(mat->getName());
            Ogre::Entity* quad = m_scene->createEntity(name + "_quad" + std::to_string(i), quadMesh());
            quad->setMaterial(mat);
            // Two rows of five: quad 3 is at (1.2, 0.7) and quad 7 at (0, -0.7).
            m_scene->getRootSceneNode()
                ->createChildSceneNode(Ogre::Vector3((i % 5 - 2) * 1.2f, i < 5 ? 0.7f : -0.7f, 0))
                ->attachObject(quad);
            m_quads.push_back(quad);
        }
        s.factory(&m_manager);
        // Needs the finished scene and viewport, so the manager comes last in the constructor.
        m_manager->init(m_scene, m_viewport);
        m_manager->setGlowEnabled(false);
    }
    ~BenchScene()
    {
        // Takes down in reverse: the manager while its scene still exists, then the viewport
        // before the camera it looks through, then the texture and the scene. The materials go
        // once the quads using them are gone. Leaving one behind would clash with the next scene
        // of the same name, and CreateRemove uses one name for its runs.
        m_manager->release();
        m_target->removeAllViewports();
        Ogre::TextureManager::getSingleton().remove(m_texture);
        session().root->destroySceneManager(m_scene);
        for (const std::string& m : m_materials)
            Ogre::MaterialManager::getSingleton().remove(m, Ogre::RGN_DEFAULT);
    }

    int apply(int quad, int kind, float value)
    {
        // The braces zero the fields not set below.
        EffectRequest request{};
        request.kind = kind;
        request.subEntity = m_quads[quad]->getSubEntity(0);
        request.camera = m_camera;
        request.value = value;
        return m_manager->applyEffect(&request);
    }
    void remove(int quad) { m_manager->removeEffect(m_quads[quad]->getSubEntity(0)); }

    // One frame as the editor runs it, waited for: reading a pixel back
    // lets the driver finish everything drawn so far.
    void frame()
    {
        // The effects are brought up to date first and the scene drawn after, so the cost of both
        // is in the frame.
        m_manager->updateEffects(nullptr);
        m_target->update();
        Ogre::uint8 pixel[4];
        m_texture->getBuffer()->blitToMemory(Ogre::Box(0, 0, 1, 1),
                                             Ogre::PixelBox(1, 1, 1, Ogre::PF_BYTE_RGBA, pixel));
    }

private:
    Ogre::SceneManager* m_scene = nullptr;
    // The camera and quads belong to the scene manager and go with it, so these are plain
    // pointers.
    Ogre::Camera* m_camera = nullptr;
    Ogre::TexturePtr m_texture;
    Ogre::RenderTarget* m_target = nullptr;
    Ogre::Viewport* m_viewport = nullptr;
    std::vector<Ogre::Entity*> m_quads;
    // Names rather than pointers, which is enough for the destructor to remove the clones from the
    // material manager.
    std::vector<std::string> m_materials;
    IZelEffectManager* m_manager = nullptr;
};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void EffectsFrame(benchmark::State& state)
{
    BenchScene plain("plain");
    BenchScene effects("effects");
    // Quads 0 to 3 become mirrors, 4 to 7 glass and 8 and 9 cube maps, so all ten carry an effect.
    for (int i = 0; i < 4; ++i)
        effects.apply(i, EFFECT_MIRROR, 0);
    for (int i = 4; i < 8; ++i)
        effects.apply(i, EFFECT_GLASS, 0.5f);
    effects.apply(8, EFFECT_CUBEMAP, 0.5f);
    effects.apply(9, EFFECT_CUBEMAP, 0.5f);
    // One untimed frame of each scene takes the costs of first use out of the figures.
    plain.frame();
    effects.frame();
    double plainTime = 0, effectsTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        plain.frame();
        // Ends the plain frame and starts the effects frame. The benchmark's own time covers both,
        // so the counters are what tells them apart.
        auto t1 = std::chrono::steady_clock::now();
        effects.frame();
        auto t2 = std::chrono::steady_clock::now();
        plainTime += seconds(t1 - t0);
        effectsTime += seconds(t2 - t1);
    }
    // A ratio of sums over the iterations, not a median, so one slow frame does count in it.
    state.counters["ratio"] = plainTime > 0 ? effectsTime / plainTime : 0;
    state.counters["plain_ms"] = 1000 * plainTime / double(state.iterations());
    state.counters["effects_ms"] = 1000 * effectsTime / double(state.iterations());
}
BENCHMARK(EffectsFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void CreateRemove(benchmark::State& state)
{
    const int kind = int(state.range(0));
    BenchScene scene("create_remove");
    // The reference: plain frames of the same scene, measured first.
    scene.frame();
    // Averages 30 frames before any effect has been applied. The one frame drawn before this
    // leaves out the cost of first use.
    const auto r0 = std::chrono::steady_clock::now();
    constexpr int kReferenceFrames = 30;
    for (int i = 0; i < kReferenceFrames; ++i)
        scene.frame();
    const double frameTime = seconds(std::chrono::steady_clock::now() - r0) / kReferenceFrames;
    double effectTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // applyEffect's result is passed on by apply, and 1 is the value taken as success.
        if (scene.apply(0, kind, 0.5f) != 1)
            state.SkipWithError("the effect was not created");
        scene.remove(0);
        // Only applying and removing are added up; the frame below is outside this sum and also
        // outside the benchmark's paused timer.
        effectTime += seconds(std::chrono::steady_clock::now() - t0);
        state.PauseTiming();
        scene.frame(); // the material changes settle before the next round
        state.ResumeTiming();
    }
    // Time per round divided by the time of a plain frame: rounds of 2 ms against frames of 0.5 ms
    // give 4.
    state.counters["plain_frames"] = frameTime > 0 ? effectTime / double(state.iterations()) / frameTime : 0;
    state.counters["plain_frame_ms"] = 1000 * frameTime;
}
BENCHMARK(CreateRemove)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("kind")
    ->Arg(EFFECT_CUBEMAP)
    ->Arg(EFFECT_GLASS)
    ->Arg(EFFECT_MIRROR)
    ->Arg(EFFECT_SPHERICAL_MAP)
    ->Arg(EFFECT_CERAMICS)
    ->Arg(EFFECT_TRANSPARENT)
    ->Arg(EFFECT_REFLECTION)
    ->Arg(EFFECT_BILLBOARD)
    ->Arg(EFFECT_BILLBOARD_Y)
    ->Arg(EFFECT_GLASS_X2)
    ->Arg(EFFECT_DARK_LIGHT);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // An argument that is not recognised ends the program before OGRE is started, since only the
    // benchmarks call session().
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // OGRE goes before the program's statics do.
    g_session.overlay.reset();
    // The root goes after the overlay system, which was built on it, and before the log manager,
    // which it still writes to while shutting down. If no benchmark ran, these pointers are null
    // and the resets do nothing.
    g_session.root.reset();
    g_session.log.reset();
    return 0;
}

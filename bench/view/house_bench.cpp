// Opening a house and flying through it, against a bare OGRE program that
// loads the same meshes, materials and lights (bench_house_reference,
// house_reference.cpp). Two houses: the demo house and a house of 50 rooms
// generated from a floor plan and saved as the save-house dialog saves one.
// Every run is a fresh process; ours and the reference alternate, and the
// medians and their ratios are reported:
//   open_ratio   from the open command to the first complete frame;
//   frame_ratio  one frame along the same camera path, shadows brought up
//                to date once (the editor's steady state);
//   live_ratio   the same with the shadows drawn every frame, as the
//                reference draws them.
// ours_frame_cpu_ms is our frame's processor time (all the process's
// threads, the software renderer's too), steadier than frame_ms under load.
// Where our frame's time goes, from variants in the same process:
//   draw_only_ms the scene drawn as it stands (no frame services, no
//                effects update, no frame listeners);
//   effects_ms   the effects library's per-frame update alone;
//   shadows_off_ratio  ours with no shadow technique against the reference
//                with none (--no-shadows);
//   plain_ratio  ours with no shadow technique and the effects taken off
//                (the materials as the file names them) against the same
//                reference; plain_filtered_ratio against the reference
//                filtering textures as our view does (--anisotropic);
//                plain_no_overlay_ratio with the overlay off too;
//   ours_/ref_frame_targets, _viewports, _batches, _triangles  what one
//                frame draws (render targets updated, viewports, batches,
//                triangles); ours_live_targets with shadows drawn;
//   ref_shadow_ms the reference's shadow textures per frame;
//   same_programs_ratio  our frame against a reference that draws the same
//                look with the same GPU programs (bench_house_reference
//                --same-programs: the effects library bound in the bare
//                program as our view binds it, each surface's effects and
//                material put back from the manifest), so that the figure
//                measures what our program adds around the programs;
//                same_programs_cpu_ratio the same of the processor times;
//                same_programs_draw_only_ratio our scene drawn without the
//                frame services against it; ref_same_frame_targets,
//                _viewports, _batches, _triangles what its frame draws (the
//                same as ours_frame_*);
//   same_programs_picture_mean_levels, _far_percent  the two views once
//                the shadows are kept (build/gallery/house_bench_<house>_ours.png
//                and _same_programs.png): the mean difference in levels and
//                the share of the pixels off by more than 24.
// Where the open goes:
//   ours_loaded_ms the open until the scene is back in the view, before
//                its first frame (read, build, effects);
//   ours_first_shadow_ms, ref_first_shadow_ms  of the first frame, drawing
//                the shadow textures;
//   ours_shadow_make_ms making our shadow textures (cube maps), measured by
//                making them again in a warm process;
//   ref_read_ms, ref_build_ms, ref_first_frame_ms the reference's steps.
// And what the open loaded: textures, meshes and scripts loaded or parsed
// more than once (should all be 0).
//
// Figures, 15 Dec 2026, two runs of `taskset -c 0,1 bench_house` (medians
// of three interleaved fresh processes; load average 13-16 from builds and
// tests on the other six cores, so the opens scatter widely):
//                                     demo house        generated 50
//                                     run 1   run 2     run 1   run 2
//   frame_ratio (goal <= 1.15)         3.18    3.23      1.29    1.46
//   shadows_off_ratio                  3.56    3.47      1.47    1.41
//   plain_ratio (no effects, no shadows) 1.02  1.01      0.77    0.86
//   plain_no_overlay_ratio             1.10    0.98      0.69    0.86
//   plain_filtered_ratio               0.91    0.87      0.71    0.83
//   open_ratio (goal <= 1.3)           1.60    4.36      1.79    1.56
//   ours_loaded_ms                      211     354       248     290
//   ref_read_ms + ref_build_ms          212     122        75      55
//   ours first frame (open - loaded)    385     579       281     247
//   ref_first_frame_ms                  144      92       225     290
//   ours_shadow_make_ms                 111      50         -       -
//   ours_first_shadow_ms / ref_first_shadow_ms  20/26  37/19   0/0  0/0
// What one frame draws (the same on both runs): demo house, ours 1 render
// target (the window), 1 viewport, 118 batches, 4265 triangles; the
// reference 2 targets (window and its shadow texture), 2 viewports, 228
// batches, 5852 triangles. With the shadows drawn every frame ours updates
// 7 targets (the window and the six faces of the one casting light's cube).
// Generated house: ours 528 batches, the reference 315; ours with the
// effects off 315, as the reference.
// So the frame: with the effects off ours is the reference's pace (plain
// ratio 0.8-1.1, the overlay and the frame services within the noise); the
// whole gap is the effects library's per-pixel lighting (an ambient pass
// and one pass per light over the highlighted floors and walls, the soft
// shadow filter reading the cube map eight times per pixel of a casting
// light) drawn by Mesa's software renderer. Without the soft shadow filter
// (tried by hand, not kept: it changes the look) the demo frame went from
// 55 ms to 40 ms. Nothing is drawn that the picture does not need: no
// extra target, viewport, compositor pass or shadow texture while the
// shadows are kept; the idle glow compositor hands the scene straight on.
// The open: ours reaches the loaded scene at about the reference's build
// time for the demo house; its first frame costs more: making the cube
// shadow maps (ours_shadow_make_ms, the driver clears 512x512x6 half-float
// faces page by page) and compiling the effects' programs. A cube is now
// made only for a shadow texture a casting light takes (the demo house
// registers two point lights, one casts): four fresh processes each, the
// demo open went from a median of 635 ms to 524 ms, the shadow maps' making
// from 141 ms to 80 ms. The generated house loads more
// slowly than its reference: its effects step (about 145 ms) is where every
// highlighted material looks up its colour texture ("col_r_g_b", not in
// the package) five times, 1,505 failed lookups each thrown and logged;
// and the placeholder box's texture is loaded before the products replace
// it (about 125 ms, most of it the driver compiling its texture upload
// code, which the reference never needs as it finds no texture in that
// house).
//
// Figures, 16 Dec 2026, with the soft shadow read at four rotated taps of
// the cube map instead of eight, measured under a load average of 40-51:
// the frame took 0.63 of the eight-tap build's time in an A/B of the two
// effects libraries, the picture test 1.17 levels mean difference, 0.74 %
// of the pixels off by more than 24 (grain along the shadow's edge).
//
// Figures, 16 Dec 2026 (later), with the lights that cast no shadow drawn
// in the ambient pass instead of a light pass each. A/B of three effects
// libraries in one sitting, `taskset -c 0,1 bench_house --child` of the
// demo house, the libraries alternating, four rounds, load average 4.5-8
// (two other engineers building on the same machine); frame_ms median over
// the 40 frames of the path, frame_cpu_ms the process's processor time per
// frame (the renderer's threads too, steadier under load):
//                          eight taps   four taps   lights split
//   frame_ms, per round    60.6 50.9    54.3 47.8   38.6 42.3
//                          52.2 51.1    43.2 49.5   38.0 44.3
//   frame_ms, median       51.7         48.7        40.5
//   frame_cpu_ms, median   96.8         87.4        75.0
//   of the eight-tap time  1            0.94        0.78 (cpu 0.77)
// So at this load the four taps gave far less than under the heavy load
// before (0.94, not 0.63), and the split takes the frame to 0.83 of the
// four-tap build's (cpu 0.86), 0.78 of the eight-tap build's: not the 0.5
// asked for. The demo house's highlighted surfaces (its floor and its
// walls) are reached by two lights, one that casts (light_2) and one that
// does not (light_3); the camera's light reaches neither. Their frame drew
// the ambient pass and two light passes; it now draws the ambient pass
// with light_3 in it and one light pass for light_2 (batches 118 -> 116).
// The picture test: 1.263 levels mean difference, 0.741 % of the pixels
// off by more than 24 (the four-tap build 1.171 and 0.739; the rest is the
// rounding of one sum in place of two blended passes).
// Where the frame goes now (one run, same load): plain_ms (effects off) 19,
// frame_ms 49, the soft shadow filter about 10 of the 30 ms the effects
// cost (the frame without it, tried by hand: 34-42 ms against 46-49).
// Mesa 22.3's llvmpipe runs every branch of a shader for a block of pixels
// (masks, no jumps), so a light pass for a light that casts no shadow still
// paid for the shadow filter; the split saves that and one pass.
// Whole benchmark, demo house only (--benchmark_filter=DemoHouse), three
// runs one after another, load average 15, 16 and 12 (builds beside):
//                           split, run 1   four taps   split, run 2
//   frame_ratio              2.01           2.40        2.33
//   ours_frame_ms / ref      50.2 / 25.0    44.0 / 18.3 39.7 / 17.0
//   ours_frame_cpu_ms        91.5           82.6        68.0
//   plain_ratio (effects off) 1.20          1.13        1.02
//   shadows_off_ratio        2.88           3.06        2.47
//   open_ratio               2.02           1.56        1.76
// The reference's own frame moved from 25 to 17 ms between the runs: only
// the ratios of one run, and the A/B above, compare.
// Tried and not kept, for the frame:
//   all lights in one pass, a loop over light_position_array and the
//   others with a shadow unit per light (OGRE's "per_n_lights" with four):
//   slower, 61-65 ms against 46-50, because the loop indexes the arrays
//   with a variable (a gather per pixel block) and every light's shadow
//   filter runs in every pixel (masks again); with a filter for the first
//   light only, 58 ms;
//   the ambient pass with two light places instead of four: no measurable
//   difference (41.2, 39.8, 41.6 against 53.9, 39.9, 42.9 ms);
//   the shadow cube read without filtering (nearest texel): 52 and 43 ms
//   against 49 and 46, within the noise, and it coarsens the edge;
//   a 2-channel shadow format: the tests hold the shadow format
//   (PF_FLOAT16_RGB) as it is.
// Tried and not kept before: scissoring each light pass to the light's range and
// clipping it to the range's planes (light_scissor, light_clip_planes): the
// demo house's lights (ranges 4 and 5.5 m, and the light on the camera)
// reach the whole room on screen, so nothing is cut; three rounds gave
// 81, 89, 91 ms without, 92, 77, 107 with scissor and clip planes, 102,
// 122, 93 with scissor alone. Passes only for the objects a light reaches:
// OGRE already lists per object the lights whose range meets it; the
// house's floors and walls are one object, which every light reaches. A
// depth pass first: OGRE draws every object's first pass (the ambient
// pass, and the furniture's only pass) before any second pass, so the
// per-light passes are already drawn over a finished depth buffer and
// shade only visible pixels.
// The open, where its first frame goes: OGRE's GL render system reports
// "Read-back compiled shader: yes" on Mesa 22.3 llvmpipe, so OGRE's program
// cache (GpuProgramManager microcode) could be kept between runs; but Mesa
// keeps compiled programs itself (~/.cache/mesa_shader_cache, llvmpipe's
// machine code included): the demo open with that cache turned off
// (MESA_SHADER_CACHE_DISABLE=true) took 3.10, 4.01, 3.28 s against 0.45,
// 1.04, 1.54 s with it, interleaved. What the first frame still costs with
// Mesa's cache warm (about 330 ms of a 480 ms open at this load, 14 ms of
// it the shadow textures) was not taken apart further.
// Figures, 16 Dec 2026, against a reference that draws the same look with
// the same GPU programs (bench_house_reference --same-programs: the effects
// library loaded in the bare program and bound to its scene as our view
// binds it, on the same scene manager type with the same cube shadow maps,
// each surface given the effects and the material our view showed, the
// shadows kept after the first frame as ours keeps them). Both draw the
// same: per frame 1 target, 1 viewport, 116.4 batches and 4155 triangles
// for the demo house (315.4 batches, 3268 triangles for the generated
// one), and their pictures once the shadows are kept differ by under 0.001
// levels on average, at most 3 of the 480,000 pixels off by more than 24
// (the generated house: none). Two runs of `taskset -c 0,1 bench_house
// --benchmark_filter=DemoHouse` one after another (medians of three
// interleaved fresh processes):
//                                        run 1          run 2
//   load average before / after          11.9 / 13.1    13.1 / 10.6
//   frame_ratio (plain reference)        2.28           2.31
//   same_programs_ratio (goal <= 1.15)   0.82           0.78
//   same_programs_cpu_ratio              0.87           0.86
//   same_programs_draw_only_ratio        0.86           0.72
//   ours_frame_ms / ref_same_frame_ms    52.1 / 63.7    54.7 / 70.5
//   ref_frame_ms (plain materials)       22.9           23.6
//   draw_only_ms / effects_ms            54.7 / 0.002   50.5 / 0.002
//   ours_frame_cpu_ms / ref_same_frame_cpu_ms  94.3 / 108.7  77.9 / 90.6
// The reference with the same programs came out slower than ours in both
// runs; the load moved between the processes. Five interleaved pairs of
// the two children alone (ours, then the reference), load average 11-15:
// frame_ms medians 78.2 ours and 68.8 the reference (1.14), processor time
// 86.6 and 80.4 ms (1.08), ours drawn without the frame services 71.5 ms
// (1.04); at a load of 5-9 the whole benchmark gave 1.05 (42.5 / 40.6 ms)
// and one pair 20.8 / 19.7 ms.
// The generated house is not there: whole benchmark, load 9-11,
// same_programs_ratio 0.99 (58.1 / 58.7 ms) and, load 8-10, 1.21 (45.7 /
// 37.9 ms), the processor time 1.27 of the reference's both times; five
// interleaved pairs of the children alone, load 7-8: frame_ms medians 49.8
// ours and 33.8 the reference (1.47), processor time 88.1 and 57.8 ms
// (1.52), draw_only_ms 50.2 (so not the frame services). Same batches,
// same picture (no pixel apart), and the time is in the software
// renderer's threads, not in our main thread (perf: OGRE, our libraries
// and the effects library's per-frame listeners about 3 % of the samples over the whole child).
// The reference's own frame moves between 28 and 47 ms when only the order
// in which its surfaces are given their highlight changes (in the
// manifest's order, reversed, shuffled): that order is the order of the
// highlight's new passes, in which OGRE draws the pass groups, and so
// decides how many hidden pixels of this house of many walls run the
// lighting program before the nearer wall is drawn. Ours lies at the slow
// end of that span; sorting the main queue front to back in the reference
// (tried by hand) did not make its frame steady. Not taken further.
// A third whole run of the demo house, load 7.6-7.9: same_programs_ratio
// 0.99 (44.3 / 44.7 ms), processor time 1.00, pictures 0.0002 levels apart.
// So for the demo house our frame is the same programs' frame: within the
// noise of this machine (0.78-1.14) it costs what OGRE and the effects
// library's programs cost in a bare program. The whole of frame_ratio is those programs drawn
// by the software renderer (the per-pixel lighting against the plain
// materials); what our program adds around them is not measurable: the
// frame without the frame services and frame listeners (draw_only_ms) is
// the frame's time, the effects library's per-frame update is 0.002 ms,
// and with the effects off the overlay was already within the noise
// (plain_no_overlay_ratio). Nothing was found to take away.
// Seen on the way: the first frame after the demo house's open (the one
// ZEL_BENCH_PICTURE writes) shows the walls dark but for one yellow patch
// in both programs alike; from the next frame on the look is right. It
// comes with the effects library's programs and OGRE, not with what our
// program adds (not taken apart).
// The open's first frame taken apart, 16 Dec 2026 (perf with call graphs
// of one fresh process each, Mesa's cache warm, the timeline for the
// loading thread). Demo house, first frame 240-660 ms of CPU on the GUI
// thread, the rest drawing: making the shadow cube 54-114 ms (all of it
// llvmpipe clearing the new texture's memory, page by page: the first
// touch of fresh pages is what costs on this machine, 2-10 times more
// under load), OGRE's two 2D shadow textures 14 ms, OGRE's warning texture
// 28 ms (bound to the light pass's empty shadow unit when the pass is set
// up, before the light's shadow map is bound for the draw; the driver
// compiles the code that makes its mipmaps), compiling the draws' shader
// variants about 30-50 ms and linking the effects' programs about 6-18 ms.
// The loading thread: the first picture loaded with mipmaps costs about
// 85-90 ms (the driver compiling its mipmap code), then 5 ms a picture;
// in the generated house that picture was the placeholder's, which no
// frame shows, and the rotation texture's, read texel by texel. The 1,505
// failed colour texture lookups are gone since the scene builder gives a
// unit the texture itself: the generated house's effects step now takes
// 41 ms and throws nothing.
// What was changed: the light pass's shadow unit holds a blank cube until
// OGRE binds the light's shadow map (no warning texture); OGRE's own 2D
// shadow textures are made at one texel when cubes replace them (the
// cubes keep 512); a placeholder whose package is on disk is made without
// its picture (it takes it back if the package does not open); the
// rotation texture loads without mipmaps. Pictures and tests unchanged,
// but for the first frame after the open: the demo house's now shows the
// look of the frames after it (ZEL_BENCH_PICTURE), not the dark walls with
// a yellow patch noted above (yellow and black is OGRE's warning texture,
// which the shadow unit held).
// Two runs of `taskset -c 0,1 bench_house` after the changes (load average
// 9-13, builds beside), against one run before them (load 8-11):
//                                 demo house               generated 50
//                              before  run 1  run 2     before  run 1  run 2
//   open_ratio (goal <= 1.3)    2.70    1.39   1.65      1.64    0.97   0.85
//   ours_open_ms                 599     354    466       383     269    294
//   ours_loaded_ms               183     185    200       181     121    117
//   ours first frame             416     169    266       202     148    177
//   ref_read_ms                  1.2     1.5    1.7        16      19     22
//   ref_build_ms                 154     166    172        18      22     37
//   ref_first_frame_ms            80      87    108       194     236    286
//   textures loaded               18      16     16         3       1      1
// The generated house now opens at the reference's pace. The demo house
// does not yet: its load is at the reference's (both pay the driver's
// mipmap code for the first picture), but its first frame costs about
// twice the reference's. What stands in the way: the shadow cube, six
// faces where the reference has one 2D texture, whose memory llvmpipe
// clears on creation (50-110 ms of the first frame, a sixth of that for
// the reference's texture), and the effects' shader variants, which the
// driver compiles at their first draw (30-50 ms; the programs' link is
// the smaller part). Linking the programs on the GUI thread while the
// load runs cannot overlap anything: the loading thread holds the view's
// GL context for the whole load (it builds meshes, materials and
// textures), and reading the file takes 1-7 ms of it.
// Run under Xvfb:  xvfb-run -a -s "-screen 0 1280x1024x24" build/bench-bin/bench_house
// ZEL_BENCH_TARGETS=1 lists the render targets a frame updates (stderr);
// ZEL_BENCH_TIMELINE=1 prints OGRE's log during the open with times.
#include "BenchMedian.h"
#include "CameraPose.h"
#include "DiagramScene.h"
#include "FrameCensus.h"
#include "HouseManifest.h"
#include "OgreEditorSystem.h"
#include "PictureDifference.h"
#include "OgreWidget.h"
#include "PlanSceneDriver.h"
#include "SceneSession.h"
#include "ViewTestSupport.h"
#include "ZelFileAccess.h"
#include "ZelSceneRecords.h"

#include <IZelEffectManager.h>
#include <ZelSceneManager.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreFrameListener.h>
#include <OgreGpuProgramParams.h>
#include <OgreLight.h>
#include <OgreLog.h>
#include <OgreLogManager.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 40;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRuns = 3;

// The processor time of the whole process (the renderer's threads too).
double cpuMsNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Counts what OGRE reports loading and parsing in its log, by name:
// "Texture 'name': Loading ...", "Mesh: Loading name.", "Parsing script name".
class LoadCounter : public Ogre::LogListener {
public:
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                       bool&) override
    {
        static const std::string texture = "Texture '", mesh = "Mesh: Loading ", script = "Parsing script ";
        // The scene loads on its own thread.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_timeline)
            std::fprintf(stderr, "%9.3f %s\n", msSince(m_start), message.substr(0, 100).c_str());
        if (message.compare(0, texture.size(), texture) == 0) {
            const std::size_t end = message.find("': Loading", texture.size());
            if (end != std::string::npos)
                ++m_counts["Texture"][message.substr(texture.size(), end - texture.size())];
        } else if (message.compare(0, mesh.size(), mesh) == 0) {
            ++m_counts["Mesh"][message.substr(mesh.size())];
        } else if (message.compare(0, script.size(), script) == 0) {
            ++m_counts["Script"][message.substr(script.size())];
        }
    }
    // Names of the kind loaded more than once.
    int twice(const std::string& kind) const
    {
        int n = 0;
        const auto it = m_counts.find(kind);
        if (it != m_counts.end())
            for (const auto& e : it->second)
                n += e.second > 1;
        return n;
    }
    int loaded(const std::string& kind) const
    {
        const auto it = m_counts.find(kind);
        return it == m_counts.end() ? 0 : static_cast<int>(it->second.size());
    }

    // Every message from now on goes to stderr with the time since now.
    void showTimeline()
    {
        m_timeline = true;
        m_start = std::chrono::steady_clock::now();
    }

private:
    std::map<std::string, std::map<std::string, int>> m_counts;
    std::mutex m_mutex;
    bool m_timeline = false;
    std::chrono::steady_clock::time_point m_start;
};

using Locations = std::set<std::pair<std::string, std::string>>;   // (group, archive)

Locations locations()
{
    Locations out;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& g : groups.getResourceGroups())
        for (const auto& l : groups.getResourceLocationList(g))
            out.emplace(g, l.archive->getName());
    return out;
}

// The values a program was given by name, without those OGRE fills in
// every frame.
void describeConstants(const Ogre::GpuProgramParametersSharedPtr& params, bool fragment,
                       std::vector<zelbench::ManifestConstant>& out)
{
    for (const auto& entry : params->getConstantDefinitions().map) {
        const Ogre::GpuConstantDefinition& def = entry.second;
        // GLSL arrays are listed twice, also as "name[0]".
        if (!def.isFloat() || entry.first.find('[') != std::string::npos
            || params->findAutoConstantEntry(entry.first))
            continue;
        const float* values = params->getFloatPointer(def.physicalIndex);
        out.push_back({fragment, entry.first, std::vector<float>(values, values + def.elementSize * def.arraySize)});
    }
}

// Technique 0 of the material a sub-entity shows, as drawn.
std::vector<zelbench::ManifestPass> describePasses(Ogre::Material& material)
{
    std::vector<zelbench::ManifestPass> out;
    Ogre::Technique* technique = material.getNumTechniques() ? material.getTechnique(0) : nullptr;
    for (unsigned short i = 0; technique && i < technique->getNumPasses(); ++i) {
        Ogre::Pass* pass = technique->getPass(i);
        zelbench::ManifestPass p;
        p.ambient = pass->getAmbient();
        p.diffuse = pass->getDiffuse();
        p.specular = pass->getSpecular();
        p.emissive = pass->getSelfIllumination();
        p.shininess = pass->getShininess();
        for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u) {
            const Ogre::TextureUnitState* unit = pass->getTextureUnitState(u);
            zelbench::ManifestUnit m;
            m.content = unit->getContentType();
            m.textureType = unit->getTextureType();
            if (unit->getContentType() == Ogre::TextureUnitState::CONTENT_NAMED)
                m.texture = unit->getTextureName();
            m.uScale = unit->getTextureUScale();
            m.vScale = unit->getTextureVScale();
            m.uScroll = unit->getTextureUScroll();
            m.vScroll = unit->getTextureVScroll();
            m.rotateDegrees = unit->getTextureRotate().valueDegrees();
            m.minFilter = unit->getTextureFiltering(Ogre::FT_MIN);
            m.magFilter = unit->getTextureFiltering(Ogre::FT_MAG);
            m.mipFilter = unit->getTextureFiltering(Ogre::FT_MIP);
            m.anisotropy = unit->getTextureAnisotropy();
            p.units.push_back(m);
        }
        if (pass->hasVertexProgram())
            describeConstants(pass->getVertexProgramParameters(), false, p.constants);
        if (pass->hasFragmentProgram())
            describeConstants(pass->getFragmentProgramParameters(), true, p.constants);
        out.push_back(p);
    }
    return out;
}

// The folder a picture the looks show was read from, added once; nothing
// for a picture made in memory.
void describePicture(const std::string& name, std::vector<zelbench::ManifestLocation>& out)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& g : groups.getResourceGroups())
        for (const auto& l : groups.getResourceLocationList(g)) {
            if (!l.archive->exists(name))
                continue;
            for (const zelbench::ManifestLocation& known : out)
                if (known.group == g && known.archive == l.archive->getName())
                    return;
            out.push_back({g, l.archive->getName(), l.archive->getType()});
            return;
        }
}

// What a bare program needs to rebuild the opened house.
zelbench::HouseManifest describe(ZelCore::OgreEditorSystem& engine, const Locations& before)
{
    zelbench::HouseManifest m;
    Ogre::SceneManager* scene = engine.getOgreSceneManager();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& g : groups.getResourceGroups())
        for (const auto& l : groups.getResourceLocationList(g))
            if (!before.count({g, l.archive->getName()}))
                m.locations.push_back({g, l.archive->getName(), l.archive->getType()});
    ZelCore::ZelSceneInfo& info = engine.getSceneLoader()->records();
    for (const auto& pair : scene->getMovableObjects("Entity")) {
        auto* entity = static_cast<Ogre::Entity*>(pair.second);
        if (!entity->isInScene() || !info.findEntity(entity->getName()))
            continue;
        Ogre::SceneNode* node = entity->getParentSceneNode();
        zelbench::ManifestEntity e;
        e.name = entity->getName();
        e.mesh = entity->getMesh()->getName();
        e.group = entity->getMesh()->getGroup();
        e.position = node->_getDerivedPosition();
        e.orientation = node->_getDerivedOrientation();
        e.scale = node->_getDerivedScale();
        e.castShadows = entity->getCastShadows();
        e.visible = entity->isVisible();
        for (const ZelCore::ZelEntityEffect* effect : info.findEffects(entity->getName(), -1))
            if (!effect->material.empty())
                e.materials.emplace_back(static_cast<unsigned>(effect->index), effect->material);
        for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
            Ogre::SubEntity* sub = entity->getSubEntity(i);
            const Ogre::MaterialPtr& material = sub->getMaterial();
            if (!material)
                continue;
            zelbench::ManifestLook look;
            look.sub = i;
            if (IZelEffectManager* effects = engine.getEffectsManager()) {
                look.flags = effects->getEffectFlags(sub);
                EffectAttribInfo attributes;
                if (effects->getEffectAttrib(sub, &attributes) && attributes.hasBlend)
                    look.blend = attributes.blend;
            }
            look.material = material->getName();
            look.group = material->getGroup();
            look.passes = describePasses(*material);
            for (const zelbench::ManifestPass& p : look.passes)
                for (const zelbench::ManifestUnit& u : p.units)
                    if (!u.texture.empty())
                        describePicture(u.texture, m.pictures);
            e.looks.push_back(look);
        }
        m.bounds.merge(entity->getWorldBoundingBox(true));
        m.entities.push_back(e);
    }
    for (const auto& pair : scene->getMovableObjects("Light")) {
        auto* light = static_cast<Ogre::Light*>(pair.second);
        if (!light->isInScene())
            continue;
        zelbench::ManifestLight l;
        l.type = light->getType();
        l.position = light->getDerivedPosition();
        l.direction = light->getDerivedDirection();
        l.diffuse = light->getDiffuseColour();
        l.specular = light->getSpecularColour();
        l.range = light->getAttenuationRange();
        l.constant = light->getAttenuationConstant();
        l.linear = light->getAttenuationLinear();
        l.quadratic = light->getAttenuationQuadric();
        l.inner = light->getSpotlightInnerAngle().valueDegrees();
        l.outer = light->getSpotlightOuterAngle().valueDegrees();
        l.falloff = light->getSpotlightFalloff();
        l.castShadows = light->getCastShadows();
        l.visible = light->isVisible();
        // The engine gives the effects library every light of the scene file.
        for (const ZelCore::ZelLight* record : info.lights)
            l.shadowLight = l.shadowLight || light->getName() == record->name;
        Ogre::SceneNode* node = light->getParentSceneNode();
        l.followsCamera = node && node->getParentSceneNode() == engine.getOgreCamera()->getParentSceneNode();
        m.lights.push_back(l);
    }
    if (IZelEffectManager* effects = engine.getEffectsManager()) {
        m.effects = true;
        m.shadowParam = effects->getShadowParam();
        m.shadowSoft = effects->getShadowSoft();
    }
    m.ambient = scene->getAmbientLight();
    const Ogre::ShadowTextureConfigList& shadows = scene->getShadowTextureConfigList();
    m.shadowCount = static_cast<unsigned>(shadows.size());
    if (!shadows.empty()) {
        m.shadowSize = shadows.front().width;
        m.shadowFormat = shadows.front().format;
    }
    Ogre::Camera* camera = engine.getOgreCamera();
    m.fovyDegrees = camera->getFOVy().valueDegrees();
    m.nearClip = camera->getNearClipDistance();
    m.farClip = camera->getFarClipDistance();
    return m;
}

// The editor's 3D view on its own scene session, started as the program
// starts it, from the program folder; the view goes before its session.
struct EditorView {
    zeltest::TestPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;

    bool start(int width, int height)
    {
        zeltest::guiApp();
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        session = std::make_unique<Zel::SceneSession>(&porter);
        widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
        widget->resize(width, height);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget.get()) || !widget->initOgre()) {
            std::fprintf(stderr, "the view or OGRE did not start\n");
            return false;
        }
        return true;
    }
};

// The program's side, in a child process: the 3D view as the editor starts
// it, the open of `osm`, the camera path. Prints its figures; writes the
// manifest when `manifest` is not empty.
int runChild(const std::string& osm, const std::string& manifest)
{
    EditorView view;
    if (!view.start(kWidth, kHeight))
        return 1;
    Zel::SceneSession* session = view.session.get();
    Zel::EventHandlingOgreWidget* widget = view.widget.get();
    ZelCore::OgreEditorSystem* engine = &session->engine();
    // The editor's view has the keyboard: its camera and editing steps run.
    widget->activateWindow();
    widget->setFocus();
    // The pointer rests outside the view: no object under it is highlighted.
    QCursor::setPos(widget->mapToGlobal(QPoint(kWidth + 100, kHeight + 100)));
    zeltest::scanLocalLibrary(*engine);
    widget->renderFrame();   // the empty scene, before the open

    LoadCounter counter;
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&counter);
    const Locations before = locations();
    QSignalSpy loaded(session, &Zel::SceneSession::sceneLoaded);

    zelbench::ShadowClock shadowClock;
    engine->getOgreSceneManager()->addListener(&shadowClock);
    if (std::getenv("ZEL_BENCH_TIMELINE"))
        counter.showTimeline();

    // ---- The open, to the first complete frame -----------------------------------
    const auto start = std::chrono::steady_clock::now();
    if (!session->open(QString::fromStdString(osm)) || !(loaded.count() > 0 || loaded.wait(300000))) {
        std::fprintf(stderr, "the house did not open: %s\n", osm.c_str());
        return 1;
    }
    const double loadedMs = msSince(start);
    // As the window does once a scene is in: the shadows follow the scene.
    engine->setShadowUpdate(true);
    // The description for the reference is not part of the open.
    const auto describing = std::chrono::steady_clock::now();
    zelbench::HouseManifest house = describe(*engine, before);
    const double describeMs = msSince(describing);
    const std::vector<zelbench::CameraPose> path = zelbench::cameraPath(house.bounds, kFrames);
    Ogre::Camera* camera = engine->getOgreCamera();
    const auto pose = [&](const zelbench::CameraPose& p) {
        ZelCore::setCameraPosition(camera, p.position);
        ZelCore::setCameraOrientation(camera, p.orientation);
    };
    pose(path.front());
    if (std::getenv("ZEL_BENCH_TIMELINE"))
        Ogre::LogManager::getSingleton().logMessage("-- first frame");
    widget->renderFrame();
    const double openMs = msSince(start) - describeMs;
    const double firstShadowMs = shadowClock.ms;
    if (std::getenv("ZEL_BENCH_TIMELINE"))
        Ogre::LogManager::getSingleton().logMessage("-- first frame shown");
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&counter);
    if (house.entities.empty()) {
        std::fprintf(stderr, "the opened house has no objects\n");
        return 1;
    }
    for (const zelbench::ManifestEntity& e : house.entities)
        if (e.mesh == "DownLoadBox.mesh") {
            std::fprintf(stderr, "%s stands in for a package that was not found\n", e.name.c_str());
            return 1;
        }
    if (!manifest.empty() && !zelbench::writeManifest(house, manifest)) {
        std::fprintf(stderr, "cannot write %s\n", manifest.c_str());
        return 1;
    }
    if (const char* picture = std::getenv("ZEL_BENCH_PICTURE"))
        engine->getOgreRenderWindow()->writeContentsToFile(picture);

    // ---- Frames along the path -----------------------------------------------------
    // What each flight drew is counted; the counts are printed per frame.
    zelbench::FrameCensus census;
    Ogre::RenderSystem* renderSystem = engine->getOgreRoot()->getRenderSystem();
    const int frames = static_cast<int>(path.size());
    double lastCpuMs = 0;   // the last flight's median processor time per frame
    const auto fly = [&](const std::function<void()>& draw) {
        census.listen(*renderSystem);   // targets made since the last flight too
        census.reset();
        shadowClock.reset();
        std::vector<double> each, cpu;
        for (const zelbench::CameraPose& p : path) {
            const auto begin = std::chrono::steady_clock::now();
            const double cpuBegin = cpuMsNow();
            pose(p);
            draw();
            each.push_back(msSince(begin));
            cpu.push_back(cpuMsNow() - cpuBegin);
            QCoreApplication::processEvents();
        }
        lastCpuMs = zelbench::median(cpu);
        return zelbench::median(each);
    };
    const auto render = [&] { widget->renderFrame(); };
    // Shadows brought up to date once, then kept.
    engine->setShadowUpdate(false);
    for (int i = 0; i < 4; ++i)
        widget->renderFrame();
    if (const char* picture = std::getenv("ZEL_BENCH_STEADY_PICTURE"))
        engine->getOgreRenderWindow()->writeContentsToFile(picture);
    const double frameMs = fly(render);
    const double frameCpuMs = lastCpuMs;
    census.print("frame", frames);
    std::printf("frame_shadow_ms=%.6f\n", shadowClock.ms / frames);
    if (std::getenv("ZEL_BENCH_TARGETS"))
        std::fprintf(stderr, "editor, targets along the path: %s\n", census.targetList().c_str());
    const double drawOnlyMs = fly([&] { widget->redrawScene(); });
    IZelEffectManager* effects = engine->getEffectsManager();
    Ogre::FrameEvent event{0.016f, 0.016f};
    const double effectsMs = effects ? fly([&] { effects->updateEffects(&event); }) : 0;
    engine->setShadowUpdate(true);
    const double liveMs = fly(render);
    census.print("live", frames);
    std::printf("live_shadow_ms=%.6f\n", shadowClock.ms / frames);
    // The shadow textures made anew, as the open's first frame makes them
    // (the programs are compiled by now): what making them costs.
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    double shadowMakeMs = 0;
    if (ZelCore::ZelSceneManager* zel = ZelCore::ZelSceneManager::from(scene)) {
        std::vector<double> remade;
        for (int i = 0; i < 3; ++i) {
            zel->releaseShadowTextures();
            const auto begin = std::chrono::steady_clock::now();
            widget->renderFrame();
            remade.push_back(msSince(begin));
        }
        shadowMakeMs = zelbench::median(remade) - liveMs;
    }

    // ---- Parts taken away, to see where the time goes ----------------------------
    // No shadow technique at all (the reference's --no-shadows).
    scene->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
    const double shadowsOffMs = fly(render);
    census.print("shadows_off", frames);
    // And the effects taken off: the materials as the file names them.
    if (effects)
        for (const zelbench::ManifestEntity& e : house.entities)
            if (scene->hasEntity(e.name))
                effects->removeAllEffects(scene->getEntity(e.name));
    for (int i = 0; i < 2; ++i)
        widget->renderFrame();   // the plain programs made before timing
    const double plainMs = fly(render);
    census.print("plain", frames);
    // And no overlay.
    engine->getViewPort()->setOverlaysEnabled(false);
    const double plainNoOverlayMs = fly(render);

    std::printf("frame_cpu_ms=%.6f\n", frameCpuMs);
    std::printf("loaded_ms=%.6f\nfirst_shadow_ms=%.6f\nshadow_make_ms=%.6f\n", loadedMs, firstShadowMs,
                shadowMakeMs);
    std::printf("open_ms=%.6f\nframe_ms=%.6f\nlive_ms=%.6f\ndraw_only_ms=%.6f\neffects_ms=%.6f\n"
                "shadows_off_ms=%.6f\nplain_ms=%.6f\nplain_no_overlay_ms=%.6f\n"
                "textures=%d\ntextures_twice=%d\nmeshes=%d\nmeshes_twice=%d\nscripts=%d\nscripts_twice=%d\n"
                "entities=%d\nlights=%d\n",
                openMs, frameMs, liveMs, drawOnlyMs, effectsMs, shadowsOffMs, plainMs, plainNoOverlayMs,
                counter.loaded("Texture"), counter.twice("Texture"),
                counter.loaded("Mesh"), counter.twice("Mesh"), counter.loaded("Script"), counter.twice("Script"),
                static_cast<int>(house.entities.size()), static_cast<int>(house.lights.size()));
    std::fflush(stdout);
    census.forget();
    scene->removeListener(&shadowClock);
    // OGRE goes while the load counter still listens to its log.
    view.widget.reset();
    view.session.reset();
    return 0;
}

// A house of `rooms` rooms (4 m x 3 m, ten to a row) drawn in the plan
// editor, generated and saved as "MyHouse" in `folder`, as the save-house
// dialog saves a generated house.
int makeHouse(const std::string& folder, int rooms)
{
    EditorView view;
    if (!view.start(320, 240))
        return 1;
    ZelCore::OgreEditorSystem* engine = &view.session->engine();
    auto plan = std::make_unique<Zel::DiagramScene>(engine, nullptr);
    plan->confirm = [](const QString&) { return true; };
    for (int k = 0; k < rooms; ++k) {
        const double x = 100 + 450.0 * (k % 10), y = 100 + 350.0 * (k / 10);
        plantest::drawRoom(*plan, {{x, y}, {x + 400, y}, {x + 400, y + 300}, {x, y + 300}});
    }
    plan->generationHouse();
    const QString zip = QString::fromStdString(folder) + "/MyHouse.zip";
    if (!plan->exportHouseModel("MyHouse", zip)
        || !view.session->document().writeSceneFile(folder + "/MyHouse.osm")) {
        std::fprintf(stderr, "the generated house was not saved in %s\n", folder.c_str());
        return 1;
    }
    plan.reset();
    return 0;
}

using Figures = std::map<std::string, double>;

// Runs a program and reads its name=value lines; false when it failed. With
// `picture`, the program writes its view there once the shadows are kept,
// before the camera path.
bool runOnce(const QString& program, const QStringList& args, Figures& figures, const QString& picture = QString())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!picture.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZEL_BENCH_STEADY_PICTURE", picture);
        process.setProcessEnvironment(environment);
    }
    process.start(program, args);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return false;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        bool ok = false;
        const double value = line.mid(eq + 1).toDouble(&ok);
        if (eq > 0 && ok)
            figures[line.left(eq).toStdString()] = value;
    }
    return figures.count("open_ms") && figures.count("frame_ms");
}

double medianOf(const std::vector<Figures>& runs, const std::string& key)
{
    std::vector<double> v;
    for (const Figures& f : runs)
        if (f.count(key))
            v.push_back(f.at(key));
    return zelbench::median(v);
}

std::unique_ptr<QTemporaryDir> g_work;

void compare(benchmark::State& state, const QString& osm)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString ours = QCoreApplication::applicationFilePath();
    const QString reference = dir + "/bench_house_reference";
    const QString manifest = g_work->filePath(QFileInfo(osm).completeBaseName() + ".manifest");
    // The view of our side and of the reference with the same programs, in
    // build/gallery.
    const QString gallery = QDir::cleanPath(dir + "/../gallery");
    QDir().mkpath(gallery);
    const QString oursPicture = gallery + "/house_bench_" + QFileInfo(osm).completeBaseName() + "_ours.png";
    const QString samePicture = gallery + "/house_bench_" + QFileInfo(osm).completeBaseName() + "_same_programs.png";
    Figures first;
    if (!runOnce(ours, {"--child", osm, manifest}, first, oursPicture)) {
        state.SkipWithError("the program's side failed (is the display there?)");
        return;
    }
    const QStringList referenceArgs{manifest, QString::number(kFrames), QString::number(kWidth),
                                    QString::number(kHeight)};
    // The reference that draws our view's look with the same GPU programs
    // (the effects library bound as our view binds it).
    const QStringList sameArgs = referenceArgs + QStringList{"--same-programs"};
    Figures sameFirst;
    if (!runOnce(reference, sameArgs, sameFirst, samePicture)) {
        state.SkipWithError("the reference with the same programs failed");
        return;
    }
    const zelbench::PictureDifference looks =
        zelbench::pictureDifference(QImage(oursPicture), QImage(samePicture));
    // The reference without shadows, and also with the view's texture
    // filtering: the yardsticks of the variants with parts taken away.
    const QStringList bareArgs = referenceArgs + QStringList{"--no-shadows"};
    const QStringList bareFilteredArgs = bareArgs + QStringList{"--anisotropic"};
    std::vector<Figures> mine, theirs, bare, bareFiltered, same;
    bool oursFirst = false;
    for (auto _ : state) {
        Figures a, b, c, d, e;
        const auto references = [&] {
            return runOnce(reference, referenceArgs, b) && runOnce(reference, bareArgs, c)
                   && runOnce(reference, bareFilteredArgs, d) && runOnce(reference, sameArgs, e);
        };
        const bool ok = oursFirst ? runOnce(ours, {"--child", osm, QString()}, a) && references()
                                  : references() && runOnce(ours, {"--child", osm, QString()}, a);
        oursFirst = !oursFirst;
        if (!ok) {
            state.SkipWithError("a run failed (is bench_house_reference built?)");
            return;
        }
        mine.push_back(a);
        theirs.push_back(b);
        bare.push_back(c);
        bareFiltered.push_back(d);
        same.push_back(e);
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    const double open = medianOf(mine, "open_ms"), refOpen = medianOf(theirs, "open_ms");
    const double frame = medianOf(mine, "frame_ms"), refFrame = medianOf(theirs, "frame_ms");
    const double live = medianOf(mine, "live_ms");
    const double bareFrame = medianOf(bare, "frame_ms"), bareFilteredFrame = medianOf(bareFiltered, "frame_ms");
    state.counters["ours_open_ms"] = open;
    state.counters["ref_open_ms"] = refOpen;
    state.counters["open_ratio"] = ratio(open, refOpen);
    // Of our open: the part until the scene is back in the view (the rest
    // is the first frame: programs compiled, textures sent), and of the
    // first frame the shadow textures; the reference's steps beside them.
    state.counters["ours_loaded_ms"] = medianOf(mine, "loaded_ms");
    state.counters["ours_first_shadow_ms"] = medianOf(mine, "first_shadow_ms");
    state.counters["ours_shadow_make_ms"] = medianOf(mine, "shadow_make_ms");
    state.counters["ref_read_ms"] = medianOf(theirs, "open_read_ms");
    state.counters["ref_build_ms"] = medianOf(theirs, "open_build_ms");
    state.counters["ref_first_frame_ms"] = medianOf(theirs, "open_first_frame_ms");
    state.counters["ref_first_shadow_ms"] = medianOf(theirs, "first_shadow_ms");
    state.counters["ours_frame_ms"] = frame;
    state.counters["ours_frame_cpu_ms"] = medianOf(mine, "frame_cpu_ms");
    state.counters["ref_frame_ms"] = refFrame;
    state.counters["frame_ratio"] = ratio(frame, refFrame);
    state.counters["live_ratio"] = ratio(live, refFrame);
    state.counters["draw_only_ms"] = medianOf(mine, "draw_only_ms");
    state.counters["effects_ms"] = medianOf(mine, "effects_ms");
    // Parts taken away on both sides.
    state.counters["ref_shadow_ms"] = medianOf(theirs, "frame_shadow_ms");
    state.counters["ref_noshadow_ms"] = bareFrame;
    state.counters["shadows_off_ratio"] = ratio(medianOf(mine, "shadows_off_ms"), bareFrame);
    state.counters["plain_ratio"] = ratio(medianOf(mine, "plain_ms"), bareFrame);
    state.counters["plain_filtered_ratio"] = ratio(medianOf(mine, "plain_ms"), bareFilteredFrame);
    state.counters["plain_no_overlay_ratio"] = ratio(medianOf(mine, "plain_no_overlay_ms"), bareFrame);
    for (const char* key : {"textures", "textures_twice", "meshes", "meshes_twice", "scripts", "scripts_twice",
                            "entities", "lights"})
        state.counters[key] = first.count(key) ? first.at(key) : -1;
    // What one frame draws, ours and the reference's (from the first run).
    for (const char* part : {"targets", "viewports", "batches", "triangles"}) {
        const std::string key = std::string("frame_") + part;
        state.counters["ours_" + key] = first.count(key) ? first.at(key) : -1;
        state.counters["ref_" + key] = medianOf(theirs, key);
    }
    state.counters["ours_live_targets"] = first.count("live_targets") ? first.at("live_targets") : -1;
    // Against the reference that draws the same look with the same GPU
    // programs: what our program adds around them. draw_only against it:
    // our scene drawn without the frame services.
    const double sameFrame = medianOf(same, "frame_ms");
    state.counters["ref_same_frame_ms"] = sameFrame;
    state.counters["ref_same_frame_cpu_ms"] = medianOf(same, "frame_cpu_ms");
    state.counters["ref_same_open_ms"] = medianOf(same, "open_ms");
    state.counters["same_programs_ratio"] = ratio(frame, sameFrame);
    state.counters["same_programs_cpu_ratio"] =
        ratio(medianOf(mine, "frame_cpu_ms"), medianOf(same, "frame_cpu_ms"));
    state.counters["same_programs_draw_only_ratio"] = ratio(medianOf(mine, "draw_only_ms"), sameFrame);
    for (const char* part : {"targets", "viewports", "batches", "triangles"}) {
        const std::string key = std::string("frame_") + part;
        state.counters["ref_same_" + key] = medianOf(same, key);
    }
    // The two views' pictures: -1 when they could not be compared.
    state.counters["same_programs_picture_mean_levels"] = looks.comparable ? looks.meanLevels : -1;
    state.counters["same_programs_picture_far_percent"] = looks.comparable ? 100 * looks.farFraction : -1;
}

void BM_DemoHouse(benchmark::State& state)
{
    compare(state, QCoreApplication::applicationDirPath() + "/Module/House/DemoHouse/DemoHouse.osm");
}
BENCHMARK(BM_DemoHouse)->Iterations(kRuns)->Unit(benchmark::kSecond);

void BM_GeneratedHouse50(benchmark::State& state)
{
    // Where the save-house dialog puts a generated house: its own folder in
    // the library, so that the open finds the package. Removed afterwards.
    const QString folder = QCoreApplication::applicationDirPath() + "/Module/House/BenchGenerated50";
    if (QFileInfo::exists(folder)) {
        state.SkipWithError("Module/House/BenchGenerated50 is in the way");
        return;
    }
    QDir().mkpath(folder);
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedChannels);
    make.start(QCoreApplication::applicationFilePath(), {"--make-house", folder, "50"});
    if (!make.waitForFinished(600000) || make.exitCode() != 0)
        state.SkipWithError("the 50-room house was not generated");
    else
        compare(state, folder + "/MyHouse.osm");
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_GeneratedHouse50)->Iterations(kRuns)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "--make-house") == 0)
        return makeHouse(argv[2], std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    g_work = std::make_unique<QTemporaryDir>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_work.reset();
    return 0;
}

// Reading and writing a generated scene of 1,000 and 10,000 placed objects
// (each with sub-entity records, every 50th a light, skins and a camera
// track), beside TinyXML alone loading the same file, and TinyXML alone
// printing the same document through the same safe save (temporary file,
// flush to disk, rename). Ours and TinyXML's runs alternate; the counters
// are the medians, and "ratio" is our median divided by TinyXML's: our
// overhead.
#include "BenchMedian.h"
#include "CHouseSkin.h"
#include "ZelAtomicFile.h"
#include "ZelFileAccess.h"

#include <tinyxml.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <sys/resource.h>

using namespace ZelCore;

namespace {

// A live scene in which every recorded object exists.
class WholeScene : public SceneProbe {
public:
    bool hasEntity(const std::string&) override { return true; }
    bool subEntityLook(const std::string&, int index, SubEntityLook& look) override
    {
        look = SubEntityLook();
        look.halo = index == 1;
        return true;
    }
    bool lightRecord(const std::string& name, ZelLight& light) override
    {
        light = ZelLight();
        setName(light.name, name);
        setName(light.nodeName, name.substr(0, 20) + "_node");
        light.type = 2;
        light.on = true;
        light.innerAngle = 30;
        light.outerAngle = 45;
        light.range = 100;
        light.constant = 1;
        light.diffuse = Ogre::ColourValue(1, 0.9f, 0.8f);
        return true;
    }
    float shadowParam() override { return 0.4f; }
    float shadowSoft() override { return 0.04f; }
};

std::string folder()
{
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / "zel-scenefile-bench";
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

// Builds the model of a scene of `objects` placed objects.
void fillScene(ZelFileAccess& access, CHouseSkin& skins, int objects)
{
    access.clear();
    access.setFileContent(CONTENT_ENTITIES | CONTENT_LIGHTS);
    ZelSceneInfo& info = access.records();
    info.sceneName = "bench_house";
    info.ambient = Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1);
    OwnedList<FloorWallSkin> skin;
    ZelSingleResource* product = nullptr;
    for (int i = 0; i < objects; ++i) {
        const bool light = i % 50 == 0;
        const std::string name = (light ? "light_" : "p" + std::to_string(i / 10) + "_") + std::to_string(i);
        if (i % 10 == 0) {
            product = new ZelSingleResource;
            setName(product->name, "p" + std::to_string(i / 10) + ".zip");
            setName(product->path, "Module/Mesh/");
            info.resources.adopt(product);
        }
        product->entityNames.push_back(name);
        product->meshNames.push_back("p" + std::to_string(i / 10) + ".mesh");

        auto* node = new ZelEntityNode;
        node->entity = std::make_unique<ZelEntityFix>();
        setName(node->entity->name, name);
        setName(node->entity->meshFile, light ? "scbLight_Direct.mesh" : "p.mesh");
        node->entity->visible = true;
        node->entity->castShadows = true;
        node->entity->position = Ogre::Vector3(i * 0.5f, 0, -i * 0.25f);
        node->entity->scale = Ogre::Vector3::UNIT_SCALE;
        info.entities.adopt(node);
        for (int s = 0; s < 2; ++s)
            info.addEffect(name, name + "_m" + std::to_string(s), s, s ? 3 : -1, s, 0.3f, 20, 1.2f, 4,
                           s ? 1 : -1, Ogre::ColourValue::ZERO, Ogre::ColourValue(0.5f, 0.4f, 0.3f, 1),
                           Ogre::ColourValue::ZERO, Ogre::ColourValue(1, 1, 1, 1));
        if (i % 10 == 0) {
            auto* rec = new FloorWallSkin;
            rec->subidx = 0;
            setName(rec->name, name);
            setName(rec->texture, "wall.jpg");
            rec->uscale = rec->vscale = 2;
            skin.adopt(rec);
        }
    }
    skins.clearHouseInfo();
    skins.writeSkinInfo("bench skin", std::move(skin));
    auto* track = new ZelCamera;
    setName(track->name, "CameraTrack");
    track->hasAnimation = true;
    track->animation = std::make_unique<ZelNodeAnimation>();
    setName(track->animation->name, "track");
    for (int k = 0; k < 100; ++k) {
        ZelNodeKey key;
        key.time = k * 0.5f;
        key.translate = Ogre::Vector3(k, 1.6f, 0);
        key.rotation = Ogre::Quaternion::IDENTITY;
        track->animation->keys.push_back(key);
    }
    info.cameras.adopt(track);
}

// Writes the generated scene once and returns its path.
std::string sceneFile(int objects)
{
    static std::map<int, std::string> made;
    auto it = made.find(objects);
    if (it != made.end())
        return it->second;
    SceneModel model;
    ZelFileAccess access(model);
    CHouseSkin skins;
    access.setHouseSkin(&skins);
    fillScene(access, skins, objects);
    WholeScene scene;
    const std::string path = folder() + "/bench_house_" + std::to_string(objects) + ".osm";
    access.writeXmlFile(path.c_str(), scene);
    made[objects] = path;
    return path;
}

using Clock = std::chrono::steady_clock;

long minorFaults()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Seconds `fn` takes; adds the page faults it caused to `faults`.
template <class Fn>
double secondsOf(Fn fn, long& faults)
{
    const long before = minorFaults();
    const auto start = Clock::now();
    fn();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    faults += minorFaults() - before;
    return s;
}

// Runs ours and the reference alternately (which goes first alternates
// too) once per benchmark iteration; the iteration time is ours. Two untimed
// rounds of each come first: the times are of a process that has read or
// written scenes before, not of the first touch of its fresh memory.
template <class Ours, class Reference>
void compare(benchmark::State& state, Ours ours, Reference reference)
{
    for (int round = 0; round < 2; ++round) {
        ours();
        reference();
    }
    std::vector<double> mine, theirs;
    long myFaults = 0, theirFaults = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = secondsOf(ours, myFaults);
            b = secondsOf(reference, theirFaults);
        } else {
            b = secondsOf(reference, theirFaults);
            a = secondsOf(ours, myFaults);
        }
        oursFirst = !oursFirst;
        mine.push_back(a);
        theirs.push_back(b);
        state.SetIterationTime(a);
    }
    const double m = zelbench::median(mine), t = zelbench::median(theirs);
    state.counters["ours_ms"] = m * 1e3;
    state.counters["tinyxml_ms"] = t * 1e3;
    state.counters["ratio"] = t > 0 ? m / t : 0;
    // Page faults per run: fresh memory is dear on some machines.
    const double runs = static_cast<double>(mine.size() ? mine.size() : 1);
    state.counters["ours_faults"] = static_cast<double>(myFaults) / runs;
    state.counters["tinyxml_faults"] = static_cast<double>(theirFaults) / runs;
}

void BM_ReadScene(benchmark::State& state)
{
    const std::string path = sceneFile(static_cast<int>(state.range(0)));
    SceneModel model;
    ZelFileAccess access(model);
    CHouseSkin skins;
    access.setHouseSkin(&skins);
    bool refused = false;
    compare(
        state,
        [&] {
            access.clear();
            refused = !access.readSceneFile(path) || refused;
            benchmark::DoNotOptimize(&access.records().entities);
        },
        [&] {
            TiXmlDocument doc;
            doc.LoadFile(path.c_str(), TIXML_ENCODING_LEGACY);
            benchmark::DoNotOptimize(doc.RootElement());
        });
    if (refused)
        state.SkipWithError("the generated scene was refused");
}

void BM_WriteScene(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    const std::string in = sceneFile(objects);
    const std::string out = folder() + "/bench_out_" + std::to_string(objects) + ".osm";
    const std::string printed = folder() + "/bench_tinyxml_" + std::to_string(objects) + ".osm";
    SceneModel model;
    ZelFileAccess access(model);
    CHouseSkin skins;
    access.setHouseSkin(&skins);
    fillScene(access, skins, objects);
    WholeScene scene;
    TiXmlDocument doc;
    doc.LoadFile(in.c_str(), TIXML_ENCODING_LEGACY);
    bool failed = false;
    compare(
        state, [&] { failed = !access.writeXmlFile(out.c_str(), scene) || failed; },
        [&] {
            std::string why;
            failed = !saveFileAtomically(printed, [&](std::FILE* fp) { return doc.SaveFile(fp); }, &why)
                  || failed;
        });
    if (failed)
        state.SkipWithError("a scene could not be written");
}

} // namespace

BENCHMARK(BM_ReadScene)->Arg(1000)->MinTime(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScene)->Arg(10000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteScene)->Arg(1000)->MinTime(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteScene)->Arg(10000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

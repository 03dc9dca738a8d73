// The scene reader, skins included: whatever the file, reading either
// refuses it or gives a model that the writer saves and that reads back. A
// saved file read back and saved again gives the same bytes. (The first save
// of a foreign file may still differ from the second: a document that
// contributed nothing is saved without the scene-wide values.)
#include "CHouseSkin.h"
#include "FuzzSupport.h"
#include "SceneTestSupport.h"
#include "ZelFileAccess.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

struct Loader {
    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess access{model};
    ZelCore::CHouseSkin skins;
    scenetest::FakeEffects* effects = new scenetest::FakeEffects;
    scenetest::FakeScene scene{effects};
    Loader()
    {
        access.setHouseSkin(&skins);
        access.setSceneEffects(std::unique_ptr<ZelCore::SceneEffects>(effects));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        const std::string f = zelfuzz::scratchFolder() + "/scene/";
        for (const char* sub : {"in", "a", "b", "c"})
            std::filesystem::create_directories(f + sub);
        return f;
    }();
    zelfuzz::writeFile(folder + "in/house.osm", reinterpret_cast<const char*>(data), size);
    Loader first;
    if (!first.access.readSceneFile(folder + "in/house.osm"))
        return 0;
    if (!first.access.writeXmlFile((folder + "a/house.osm").c_str(), first.scene))
        return 0;
    Loader second;
    if (!second.access.readSceneFile(folder + "a/house.osm")) {
        std::fprintf(stderr, "the saved scene does not read back: %s\n", second.access.lastError().c_str());
        std::abort();
    }
    if (!second.access.writeXmlFile((folder + "b/house.osm").c_str(), second.scene))
        std::abort();
    Loader third;
    if (!third.access.readSceneFile(folder + "b/house.osm")
        || !third.access.writeXmlFile((folder + "c/house.osm").c_str(), third.scene))
        std::abort();
    if (zelfuzz::readFile(folder + "b/house.osm") != zelfuzz::readFile(folder + "c/house.osm")) {
        std::fprintf(stderr, "saving the read-back scene changed its bytes\n");
        std::abort();
    }
    return 0;
}

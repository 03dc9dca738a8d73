// The dotScene reader on a live scene (OGRE's GL render system with a 1 by 1
// window: run under Xvfb). Whatever the document, reading it through the
// engine's document loader either refuses it and leaves the scene as it was,
// or builds it without an exception escaping; every named node it records
// is then in the scene.
#include "DotSceneLoader.h"
#include "FuzzSupport.h"
#include "OgreTestScene.h"
#include "ZelFileAccess.h"

#include <OgreMeshSerializer.h>

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The scene's own resource group, as the engine names it after the file.
const char* const kGroup = "room";

struct LiveScene {
    zeltest::OgreTestRoot ogre;
    Ogre::SceneManager* sm = nullptr;

    LiveScene()
    {
        std::string why;
        sm = ogre.start(zelfuzz::scratchFolder() + "/ogre.log", ZEL_OGRE_PLUGIN_DIR, {}, why);
        if (!sm) {
            std::fprintf(stderr, "dot_scene: %s\n", why.c_str());
            std::abort();
        }
        // A package of the scene's own: a mesh file and a material in the
        // scene's group, beside meshes that only exist in memory.
        const std::string package = zelfuzz::scratchFolder() + "/room";
        std::filesystem::create_directories(package);
        Ogre::MeshPtr chair = Ogre::MeshManager::getSingleton().getByName(zeltest::triangleMesh(2));
        Ogre::MeshSerializer().exportMesh(chair.get(), package + "/chair.mesh");
        zeltest::triangleMesh(1);
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(package, "FileSystem", kGroup);
        groups.initialiseResourceGroup(kGroup);
        Ogre::MaterialManager::getSingleton().create("Room/Wood", kGroup)->load();
    }

    // Back to an empty scene for the next document.
    void reset()
    {
        sm->clearScene();
        sm->destroyAllCameras();
        sm->setSkyBoxEnabled(false);
        sm->setSkyDomeEnabled(false);
        sm->setSkyPlaneEnabled(false);
        sm->setFog(Ogre::FOG_NONE);
        sm->setAmbientLight(Ogre::ColourValue::Black);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static LiveScene live;
    static const std::string path = zelfuzz::scratchFolder() + "/room.scene";
    zelfuzz::writeFile(path, reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    if (!ZelCore::loadSceneDocument(path, document, nullptr) || !document.RootElement())
        return 0;

    live.reset();
    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess records(model);
    ZelCore::DotSceneLoader loader(&records, [](const std::string& name) { return name == "chair.zip"; });
    Ogre::SceneNode* root = live.sm->getRootSceneNode();
    if (!loader.parseScene(path, kGroup, live.sm, document.RootElement())) {
        if (loader.lastError().empty() || root->numChildren() != 0 || !records.records().entities.empty()
            || live.sm->getCameras().size() != 0) {
            std::fprintf(stderr, "a refused document changed the scene (%s)\n", loader.lastError().c_str());
            std::abort();
        }
        return 0;
    }
    for (const ZelCore::ZelEntityNode* record : records.records().entities) {
        const std::string name = record->entity->name;
        if (!name.empty() && !live.sm->hasSceneNode(name)) {
            std::fprintf(stderr, "the recorded node \"%s\" is not in the scene\n", name.c_str());
            std::abort();
        }
    }
    return 0;
}

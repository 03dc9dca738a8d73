// The yardstick of the house benchmark: the least a Qt 5 + OGRE 1.12
// program does to show an opened house and fly through it. A native Qt
// window of the same size, OGRE with the GL render system, the program's
// media (resources.cfg), then, timed from here, the house as the manifest
// describes it (its archives, meshes, the materials the file gives them,
// its lights) in a plain scene manager with texture shadows of the same
// size and number, drawn with the same frame steps along the same camera
// path, over the program's sky dome and floor grid. No engine, no editing, no effects library. Run from the program
// folder:
//   bench_house_reference <manifest> [frames] [width] [height] [options]
// options (variants for finding where a difference goes):
//   --no-shadows        no shadow technique at all
//   --anisotropic       textures filtered as the program's view filters
//                       them (anisotropic by default)
// prints
//   open_ms=<from the first archive added to the first frame shown>
//   open_read_ms, open_build_ms, open_first_frame_ms=<its steps: archives
//       and scripts, objects and lights, the first frame>
//   first_shadow_ms=<of the first frame: the shadow textures drawn>
//   frame_ms=<median time of one frame along the camera path>
//   frame_targets, frame_viewports, frame_batches, frame_triangles,
//   frame_offscreen_ms=<per frame along the path: render targets updated,
//       viewports drawn, batches and triangles, time in targets other than
//       the window>
//   frame_shadow_ms=<per frame: time drawing shadow textures>
#include "BenchMedian.h"
#include "FrameCensus.h"
#include "HouseManifest.h"
#include "BareOgreWindow.h"
#include "ReferenceGrid.h"

#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>
#include <OgreViewport.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_house_reference <manifest> [frames]\n");
        return 2;
    }
    zelbench::HouseManifest house;
    std::string why;
    if (!zelbench::readManifest(argv[1], house, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const int frames = argc > 2 ? std::max(2, std::atoi(argv[2])) : 60;
    const int width = argc > 3 ? std::atoi(argv[3]) : 800;
    const int height = argc > 4 ? std::atoi(argv[4]) : 600;
    bool shadows = true, anisotropic = false;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-shadows") == 0) {
            shadows = false;
        } else if (std::strcmp(argv[i], "--anisotropic") == 0) {
            anisotropic = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }

    zelbench::BareOgreProgram program(width, height, "bench_house_reference.log");
    Ogre::RenderWindow* window = program.window();
    if (!window)
        return 1;
    Ogre::Root& root = program.root();

    Ogre::SceneManager* scene = root.createSceneManager();
    Ogre::Camera* camera = scene->createCamera("Camera");
    Ogre::SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode();
    cameraNode->attachObject(camera);
    Ogre::Viewport* viewport = window->addViewport(camera);

    // The program's empty scene: its sky dome and floor grid.
    if (anisotropic)
        Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_ANISOTROPIC);
    zelbench::loadMediaAndEmptyScene(scene);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();

    const auto frame = [&] { program.drawFrame(viewport); };
    const std::vector<zelbench::CameraPose> path = zelbench::cameraPath(house.bounds, frames);
    const auto pose = [&](const zelbench::CameraPose& p) {
        cameraNode->setPosition(p.position);
        cameraNode->setOrientation(p.orientation);
    };
    frame();   // the empty scene, as the program shows before the open

    // ---- The open: archives, meshes, materials, lights, first frame --------------
    const auto start = std::chrono::steady_clock::now();
    std::set<std::string> fresh;
    for (const zelbench::ManifestLocation& l : house.locations) {
        if (!groups.resourceGroupExists(l.group))
            fresh.insert(l.group);
        groups.addResourceLocation(l.archive, l.type, l.group);
    }
    for (const std::string& g : fresh)
        groups.initialiseResourceGroup(g);
    const double readMs = msSince(start);

    scene->setAmbientLight(house.ambient);
    bool casting = false;
    for (const zelbench::ManifestLight& l : house.lights)
        casting = casting || (l.castShadows && l.visible);
    if (shadows && casting && house.shadowCount > 0) {
        scene->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
        scene->setShadowTextureSettings(house.shadowSize, static_cast<unsigned short>(house.shadowCount),
                                        static_cast<Ogre::PixelFormat>(house.shadowFormat));
    }
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const zelbench::ManifestEntity& e : house.entities) {
        Ogre::Entity* entity = scene->createEntity(e.name, e.mesh, e.group);
        for (const auto& sub : e.materials)
            if (sub.first < entity->getNumSubEntities() && materials.resourceExists(sub.second, e.group))
                entity->getSubEntity(sub.first)->setMaterialName(sub.second, e.group);
        entity->setCastShadows(e.castShadows);
        entity->setVisible(e.visible);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(e.position, e.orientation);
        node->setScale(e.scale);
        node->attachObject(entity);
    }
    for (const zelbench::ManifestLight& l : house.lights) {
        Ogre::Light* light = scene->createLight();
        light->setType(static_cast<Ogre::Light::LightTypes>(l.type));
        light->setDiffuseColour(l.diffuse);
        light->setSpecularColour(l.specular);
        light->setAttenuation(l.range, l.constant, l.linear, l.quadratic);
        if (l.type == Ogre::Light::LT_SPOTLIGHT)
            light->setSpotlightRange(Ogre::Degree(l.inner), Ogre::Degree(l.outer), l.falloff);
        light->setCastShadows(l.castShadows);
        light->setVisible(l.visible);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(l.position);
        node->setDirection(l.direction, Ogre::Node::TS_WORLD);
        node->attachObject(light);
    }
    camera->setFOVy(Ogre::Degree(house.fovyDegrees));
    camera->setNearClipDistance(house.nearClip);
    camera->setFarClipDistance(house.farClip);
    camera->setAspectRatio(static_cast<Ogre::Real>(window->getWidth()) / static_cast<Ogre::Real>(window->getHeight()));
    pose(path.front());
    const double buildMs = msSince(start) - readMs;
    zelbench::FrameCensus census;
    zelbench::ShadowClock shadowClock;
    scene->addListener(&shadowClock);
    frame();
    const double openMs = msSince(start);
    const double firstShadowMs = shadowClock.ms;
    if (const char* picture = std::getenv("ZEL_BENCH_PICTURE"))
        window->writeContentsToFile(picture);

    // As the program's side: a few frames in place before the path.
    for (int i = 0; i < 4; ++i)
        frame();

    // ---- The camera path ---------------------------------------------------------
    census.listen(*root.getRenderSystem());
    census.reset();
    shadowClock.reset();
    std::vector<double> each;
    for (const zelbench::CameraPose& p : path) {
        const auto begin = std::chrono::steady_clock::now();
        pose(p);
        frame();
        each.push_back(msSince(begin));
        QCoreApplication::processEvents();
    }
    std::printf("open_ms=%.6f\nframe_ms=%.6f\n", openMs, zelbench::median(each));
    std::printf("open_read_ms=%.6f\nopen_build_ms=%.6f\nopen_first_frame_ms=%.6f\nfirst_shadow_ms=%.6f\n",
                readMs, buildMs, openMs - readMs - buildMs, firstShadowMs);
    census.print("frame", static_cast<int>(path.size()));
    std::printf("frame_shadow_ms=%.6f\n", shadowClock.ms / static_cast<double>(path.size()));
    if (std::getenv("ZEL_BENCH_TARGETS"))
        std::fprintf(stderr, "reference, targets along the path: %s\n", census.targetList().c_str());
    std::fflush(stdout);
    census.forget();
    scene->removeListener(&shadowClock);
    root.shutdown();
    return 0;
}

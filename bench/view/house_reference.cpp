// The yardstick of the house benchmark: the least a Qt 5 + OGRE 1.12
// program does to show an opened house and fly through it. A native Qt
// window of the same size, OGRE with the GL render system, the program's
// media (resources.cfg), then, timed from here, the house as the manifest
// describes it (its archives, meshes, the materials the file gives them,
// its lights) in a plain scene manager with texture shadows of the same
// size and number, drawn with the same frame steps along the same camera
// path, over the program's sky dome and floor grid. No engine, no
// editing, and no effects library but with --same-programs. Run from the
// program folder:
//   bench_house_reference <manifest> [frames] [width] [height] [options]
// options (variants for finding where a difference goes):
//   --no-shadows        no shadow technique at all
//   --anisotropic       textures filtered as the program's view filters
//                       them (anisotropic by default)
//   --same-programs     the look the program's view ended up with, drawn by
//                       the same GPU programs: the effects library
//                       (libZelEffect.so) loaded and bound to the scene as
//                       the program binds it, on the same scene manager
//                       type (cube shadow maps of the casting lights), each
//                       sub-entity given the effects and the material the
//                       manifest records (LookReplay.h), the pictures and
//                       texture filtering of the view, the light that
//                       follows the camera following it; the shadows drawn
//                       for the first frame and then kept, as the program
//                       keeps them, and the library's per-frame update run
//                       every frame. Still no engine, editing, panels,
//                       overlay or frame listeners of the program.
// prints
//   open_ms=<from the first archive added to the first frame shown>
//   open_read_ms, open_build_ms, open_first_frame_ms=<its steps: archives
//       and scripts, objects and lights, the first frame>
//   first_shadow_ms=<of the first frame: the shadow textures drawn>
//   frame_ms=<median time of one frame along the camera path>
//   frame_cpu_ms=<its median processor time, all the process's threads>
//   frame_targets, frame_viewports, frame_batches, frame_triangles,
//   frame_offscreen_ms=<per frame along the path: render targets updated,
//       viewports drawn, batches and triangles, time in targets other than
//       the window>
//   frame_shadow_ms=<per frame: time drawing shadow textures>
#include "BenchMedian.h"
#include "FrameCensus.h"
#include "HouseManifest.h"
#include "BareOgreWindow.h"
#include "LookReplay.h"
#include "ReferenceGrid.h"

#include <IZelEffectManager.h>
#include <ZelSceneManager.h>

#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreEntity.h>
#include <OgreFrameListener.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the whole process (the renderer's threads too).
double cpuMsNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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
    bool shadows = true, anisotropic = false, samePrograms = false;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-shadows") == 0) {
            shadows = false;
        } else if (std::strcmp(argv[i], "--anisotropic") == 0) {
            anisotropic = true;
        } else if (std::strcmp(argv[i], "--same-programs") == 0) {
            samePrograms = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }

    if (samePrograms && (!shadows || !house.effects)) {
        std::fprintf(stderr, "--same-programs needs the shadows and a manifest of a program with effects\n");
        return 2;
    }
    // Goes after the root, which destroys its scene managers.
    ZelCore::ZelSceneManagerFactory sceneManagers;
    zelbench::BareOgreProgram program(width, height, "bench_house_reference.log");
    Ogre::RenderWindow* window = program.window();
    if (!window)
        return 1;
    Ogre::Root& root = program.root();

    if (samePrograms)
        root.addSceneManagerFactory(&sceneManagers);
    Ogre::SceneManager* scene =
        samePrograms ? root.createSceneManager(ZelCore::ZelSceneManager::TYPE_NAME) : root.createSceneManager();
    Ogre::Camera* camera = scene->createCamera("Camera");
    Ogre::SceneNode* cameraNode = scene->getRootSceneNode()->createChildSceneNode();
    cameraNode->attachObject(camera);
    Ogre::Viewport* viewport = window->addViewport(camera);

    // The program's empty scene: its sky dome and floor grid.
    if (anisotropic || samePrograms)
        Ogre::MaterialManager::getSingleton().setDefaultTextureFiltering(Ogre::TFO_ANISOTROPIC);
    if (samePrograms)
        Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);   // as the program's view
    zelbench::loadMediaAndEmptyScene(scene);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();

    // The effects library bound to the scene and its texture shadows set up,
    // as the program's view does before it opens a house.
    zelbench::EffectsLibrary library;
    IZelEffectManager* effects = nullptr;
    if (samePrograms) {
        std::string why;
        effects = library.load(QCoreApplication::applicationDirPath().toStdString() + "/libZelEffect.so", &why);
        if (!effects || !effects->init(scene, viewport)) {
            std::fprintf(stderr, "the effects library did not start: %s\n", why.c_str());
            return 1;
        }
        effects->setupTextureShadows();
    }
    Ogre::FrameEvent frameEvent{0.016f, 0.016f};
    const auto frame = [&] {
        if (effects)
            effects->updateEffects(&frameEvent);
        program.drawFrame(viewport);
    };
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
    if (samePrograms)
        zelbench::addPictureLocations(house);
    const double readMs = msSince(start);

    scene->setAmbientLight(house.ambient);
    bool casting = false;
    for (const zelbench::ManifestLight& l : house.lights)
        casting = casting || (l.castShadows && l.visible);
    if (samePrograms) {
        effects->setShadowParam(house.shadowParam);
        effects->setShadowSoft(house.shadowSoft);
    } else if (shadows && casting && house.shadowCount > 0) {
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
        // The program hands the library every light of its scene file as
        // it makes it (still a point light then).
        if (effects && l.shadowLight)
            effects->addShadowLight(light);
        light->setType(static_cast<Ogre::Light::LightTypes>(l.type));
        light->setDiffuseColour(l.diffuse);
        light->setSpecularColour(l.specular);
        light->setAttenuation(l.range, l.constant, l.linear, l.quadratic);
        if (l.type == Ogre::Light::LT_SPOTLIGHT)
            light->setSpotlightRange(Ogre::Degree(l.inner), Ogre::Degree(l.outer), l.falloff);
        light->setCastShadows(l.castShadows);
        light->setVisible(l.visible);
        if (samePrograms && l.followsCamera) {
            cameraNode->createChildSceneNode()->attachObject(light);
            continue;
        }
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(l.position);
        node->setDirection(l.direction, Ogre::Node::TS_WORLD);
        node->attachObject(light);
    }
    if (samePrograms) {
        for (const zelbench::ManifestEntity& e : house.entities)
            for (const zelbench::ManifestLook& look : e.looks) {
                std::string why;
                if (!zelbench::applyLook(*effects, scene->getEntity(e.name), look, camera, &why)) {
                    std::fprintf(stderr, "not the view's look: %s\n", why.c_str());
                    return 1;
                }
            }
        if (scene->getShadowTextureConfigList().size() != house.shadowCount) {
            std::fprintf(stderr, "%zu shadow textures, the program's view has %u\n",
                         scene->getShadowTextureConfigList().size(), house.shadowCount);
            return 1;
        }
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

    // As the program's side: a few frames in place before the path, the
    // shadows kept from here as the program keeps them.
    if (effects)
        effects->refreshShadows(0);
    for (int i = 0; i < 4; ++i)
        frame();
    if (const char* picture = std::getenv("ZEL_BENCH_STEADY_PICTURE"))
        window->writeContentsToFile(picture);

    // ---- The camera path ---------------------------------------------------------
    census.listen(*root.getRenderSystem());
    census.reset();
    shadowClock.reset();
    std::vector<double> each, cpu;
    for (const zelbench::CameraPose& p : path) {
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = cpuMsNow();
        pose(p);
        frame();
        each.push_back(msSince(begin));
        cpu.push_back(cpuMsNow() - cpuBegin);
        QCoreApplication::processEvents();
    }
    std::printf("open_ms=%.6f\nframe_ms=%.6f\nframe_cpu_ms=%.6f\n", openMs, zelbench::median(each),
                zelbench::median(cpu));
    std::printf("open_read_ms=%.6f\nopen_build_ms=%.6f\nopen_first_frame_ms=%.6f\nfirst_shadow_ms=%.6f\n",
                readMs, buildMs, openMs - readMs - buildMs, firstShadowMs);
    census.print("frame", static_cast<int>(path.size()));
    std::printf("frame_shadow_ms=%.6f\n", shadowClock.ms / static_cast<double>(path.size()));
    if (std::getenv("ZEL_BENCH_TARGETS"))
        std::fprintf(stderr, "reference, targets along the path: %s\n", census.targetList().c_str());
    std::fflush(stdout);
    census.forget();
    scene->removeListener(&shadowClock);
    library.release();
    root.shutdown();
    return 0;
}

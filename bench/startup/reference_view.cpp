// The yardstick of the start-up benchmark: the least a Qt 5 + OGRE 1.12
// program does to show the empty scene's picture. A native Qt window of the
// same size, OGRE with the GL render system inside it, the program's media
// (resources.cfg), the same sky dome and the same floor grid under the same
// camera, drawn with the same frame steps. Nothing else: no engine,
// no editing, no effects. Run from the program folder; prints
//   first_frame_s=<seconds from process start to the first frame shown>
//   idle_frame_ms=<median time of one idle frame>
// Argument: the number of idle frames to time (default 60). With
// ZEL_BENCH_PICTURE set, the first frame is also written to that file.
#include "BareOgreWindow.h"
#include "ReferenceGrid.h"
#include "StartupTiming.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreViewport.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const int idleFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    zelbench::BareOgreProgram program(1024, 768, "bench_reference.log");
    Ogre::RenderWindow* window = program.window();
    if (!window)
        return 1;
    Ogre::Root& root = program.root();

    Ogre::SceneManager* scene = root.createSceneManager();
    Ogre::Camera* camera = scene->createCamera("Camera");
    camera->setNearClipDistance(0.01f);
    camera->setFOVy(Ogre::Degree(60));
    camera->setAspectRatio(static_cast<Ogre::Real>(window->getWidth()) / static_cast<Ogre::Real>(window->getHeight()));
    // The program's walking camera: at the origin, half a unit above the
    // floor, looking along -Z.
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0.5f, 0))->attachObject(camera);
    Ogre::Viewport* viewport = window->addViewport(camera);

    // The program's empty scene: its sky dome and floor grid.
    zelbench::loadMediaAndEmptyScene(scene);

    const auto frame = [&] { program.drawFrame(viewport); };
    frame();
    const double firstFrame = zelbench::secondsSinceProcessStart();
    if (const char* picture = std::getenv("ZEL_BENCH_PICTURE"))
        window->writeContentsToFile(picture);
    const double idle = zelbench::medianFrameMs(idleFrames, [&] {
        frame();
        QCoreApplication::processEvents();
    });
    std::printf("first_frame_s=%.6f\nidle_frame_ms=%.6f\n", firstFrame, idle);
    std::fflush(stdout);
    root.shutdown();
    return 0;
}

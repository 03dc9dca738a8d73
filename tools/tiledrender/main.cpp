// zeltiledrender: a high-resolution picture of a scene, rendered as n by n
// tiles of the view's size and joined (the shell's renderTiledScreenshot).
// Run from the program folder:
//
//   zeltiledrender <scene file> <n> <prefix> <suffix> [WIDTHxHEIGHT]
//
// writes prefix + suffix (suffix with the extension: ".png", ".jpg") seen
// from the scene's first recorded viewpoint; the view is 800 by 600 unless
// given.
#include "DefaultPorter.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "TiledScreenshot.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"

#include <OgreRenderWindow.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>

#include <filesystem>
#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: zeltiledrender <scene file> <n> <prefix> <suffix> [WIDTHxHEIGHT]\n";
        return 2;
    }
    const std::string sceneFile = argv[1];
    const int n = std::atoi(argv[2]);
    int width = 800, height = 600;
    if (argc == 6 && std::sscanf(argv[5], "%dx%d", &width, &height) != 2) {
        std::cerr << "zeltiledrender: the size is WIDTHxHEIGHT\n";
        return 2;
    }
    // The program folder is where the tool runs: the effects library, the
    // configuration, the media and the library are found there.
    ZelPlatform::setProgramFolder(QDir::currentPath().toStdString());

    ZelCore::DefaultPorter porter;
    auto scene = std::make_unique<Zel::SceneSession>(&porter);
    ZelCore::OgreEditorSystem* engine = &scene->engine();
    auto view = std::make_unique<Zel::EventHandlingOgreWidget>(*scene);
    view->resize(width, height);
    view->show();
    QElapsedTimer clock;
    clock.start();
    while (!(view->windowHandle() && view->windowHandle()->isExposed()) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!view->initOgre()) {
        std::cerr << "zeltiledrender: " << view->startError().toStdString() << "\n";
        return 1;
    }
    namespace fs = std::filesystem;
    for (const char* dir : {"Module/Pic", "Module/Mesh", "Module/House", "Module/Group"})
        if (fs::exists(dir))
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (entry.is_regular_file())
                    engine->addLocalResource(entry.path().filename().string());
    engine->setCurrentScene(fs::path(sceneFile).parent_path().filename().string());
    engine->createScene(sceneFile);
    if (!scene->controller() || engine->getSceneLoader()->records().filePath.empty()) {
        std::cerr << "zeltiledrender: the scene did not open\n";
        return 1;
    }
    scene->controller()->loader().loadSceneOsm();
    engine->setIsInitialised(true);
    view->resetInput();
    view->nextViewPoint();
    for (int i = 0; i < 3; ++i)
        view->renderFrame();
    if (!Zel::renderTiledScreenshot(engine->getOgreRenderWindow(), engine->getOgreCamera(), n, argv[3], argv[4], true)) {
        std::cerr << "zeltiledrender: the picture could not be made\n";
        return 1;
    }
    std::cout << argv[3] << argv[4] << "\n";
    view.reset();
    scene.reset();
    return 0;
}

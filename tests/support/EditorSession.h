// The editor as a test or benchmark drives it: the engine and its 3D view on
// an X display, the library folders scanned as at start-up, and scenes
// opened through the loading thread by repainting until the load is handed
// back.
#pragma once

#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "ViewTestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace zeltest {

struct EditorSession {
    TestPorter porter;
    std::unique_ptr<ZelCore::OgreEditorSystem> engine;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;

    ~EditorSession()
    {
        widget.reset();
        engine.reset();
    }

    // Starts the engine and a shown view of that size; empty when it runs,
    // else why not.
    std::string start(int width, int height)
    {
        engine = std::make_unique<ZelCore::OgreEditorSystem>(&porter);
        widget = std::make_unique<Zel::EventHandlingOgreWidget>();
        widget->resize(width, height);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget.get()))
            return "the view was never shown";
        if (!widget->initOgre())
            return "OGRE did not start: " + widget->startError().toStdString();
        return std::string();
    }

    // The main window's start-up scan of the library folders.
    void scanLibrary()
    {
        for (const char* dir : {"Module/Pic", "Module/Mesh", "Module/House", "Module/Group"}) {
            if (!std::filesystem::exists(dir))
                continue;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
                if (entry.is_regular_file())
                    engine->addLocalResource(entry.path().filename().string());
        }
    }

    // What an open command does, then repaints until the scene is handed
    // back; false when it is not within a minute.
    bool open(const std::string& path)
    {
        engine->setIsInitialised(false);
        engine->setFilePath(path);
        engine->setSceneState(SCENE_LOAD_REQUESTED);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            widget->checkSceneLoad();
            widget->renderFrame();
            QCoreApplication::processEvents();
            if (engine->getIsInitialised() && !widget->isLoadRunning() && engine->getSceneState() == SCENE_LOADED)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

} // namespace zeltest

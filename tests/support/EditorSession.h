// The editor as a test or benchmark drives it: the engine and its 3D view on
// an X display, the library folders scanned as at start-up, and scenes
// opened through the loading thread by repainting until the load is handed
// back.
#pragma once

#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "ViewTestSupport.h"
#include "PatientWait.h"

#include <QCoreApplication>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

namespace zeltest {

// Runs the event loop, with a frame now and then as the frame timer would
// give, until the session has handed a loaded scene back to the view; false
// when that does not happen within a minute.
inline bool waitForSceneLoaded(Zel::SceneSession& session, Zel::EventHandlingOgreWidget* widget = nullptr)
{
    return QTest::qWaitFor(
        [&] {
            if (widget)
                widget->renderFrame();
            return !session.isLoading() && session.engine().getIsInitialised()
                   && session.engine().getSceneState() == SCENE_LOADED;
        },
        60000);
}

struct EditorSession {
    TestPorter porter;
    std::unique_ptr<Zel::SceneSession> session;
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;

    ~EditorSession()
    {
        widget.reset();
        session.reset();
        engine = nullptr;
    }

    // Starts the engine and a shown view of that size; empty when it runs,
    // else why not.
    std::string start(int width, int height)
    {
        session = std::make_unique<Zel::SceneSession>(&porter);
        engine = &session->engine();
        widget = std::make_unique<Zel::EventHandlingOgreWidget>(*session);
        widget->resize(width, height);
        widget->show();
        if (!zeltest::waitExposed(widget.get()))
            return "the view was never shown";
        if (!widget->initOgre())
            return "OGRE did not start: " + widget->startError().toStdString();
        return std::string();
    }

    // The main window's start-up scan of the library folders.
    void scanLibrary() { scanLocalLibrary(*engine); }

    // Opens the scene through the session, then runs frames until it is
    // handed back; false when it is not within a minute.
    bool open(const std::string& path)
    {
        return session->open(QString::fromStdString(path)) && waitForSceneLoaded(*session, widget.get());
    }
};

} // namespace zeltest

// The bare OGRE programs the benchmarks compare against: a native Qt widget
// OGRE draws into (as the program's own view is set up) and the GL render
// system started inside it, with nothing of the program's own.
#pragma once

#include <OgreConfigFile.h>
#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreStringConverter.h>

#include "ReferenceGrid.h"

#include <QTest>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace zelbench {

class NativeView : public QWidget {
public:
    NativeView()
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }
};

// Starts the GL render system and makes a render window inside the shown
// view, at the view's size in device pixels; null (and says why) when the
// render system is missing.
inline Ogre::RenderWindow* createBareRenderWindow(Ogre::Root& root, const NativeView& view, const char* name)
{
    Ogre::RenderSystem* system = root.getRenderSystemByName("OpenGL Rendering Subsystem");
    if (!system) {
        std::fprintf(stderr, "no GL render system\n");
        return nullptr;
    }
    root.setRenderSystem(system);
    root.initialise(false);
    const qreal ratio = view.devicePixelRatioF();
    const unsigned width = static_cast<unsigned>(qRound(view.width() * ratio));
    const unsigned height = static_cast<unsigned>(qRound(view.height() * ratio));
    Ogre::NameValuePairList params;
    params["parentWindowHandle"] = Ogre::StringConverter::toString(static_cast<unsigned long>(view.winId()));
    return root.createRenderWindow(name, width, height, false, &params);
}

// A bare OGRE program's window: the native view shown at the given size,
// OGRE's log written to `logName`, the root read from plugins.cfg in the
// current folder and the render window "Reference" inside the view.
// window() is null (and stderr says why) when any step failed.
class BareOgreProgram {
public:
    BareOgreProgram(int width, int height, const char* logName)
    {
        m_view.resize(width, height);
        m_view.show();
        if (!QTest::qWaitForWindowExposed(&m_view)) {
            std::fprintf(stderr, "the window was never shown\n");
            return;
        }
        m_logs = std::make_unique<Ogre::LogManager>();
        m_logs->createLog(logName, true, false, true);
        m_root = std::make_unique<Ogre::Root>("plugins.cfg", "", "");
        m_window = createBareRenderWindow(*m_root, m_view, "Reference");
    }
    BareOgreProgram(const BareOgreProgram&) = delete;
    BareOgreProgram& operator=(const BareOgreProgram&) = delete;

    Ogre::Root& root() { return *m_root; }
    Ogre::RenderWindow* window() const { return m_window; }

    // One frame as the program draws it: the frame listeners told, the
    // viewport cleared and drawn, the buffers swapped.
    void drawFrame(Ogre::Viewport* viewport)
    {
        Ogre::RenderSystem* rs = m_root->getRenderSystem();
        m_root->_fireFrameStarted();
        rs->_setViewport(viewport);
        rs->clearFrameBuffer(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL, Ogre::ColourValue::Black,
                             1.0f, 0);
        m_window->update(false);
        m_window->swapBuffers();
        m_root->_fireFrameRenderingQueued();
        m_root->_fireFrameEnded();
    }

private:
    NativeView m_view;
    // Gone in reverse order: the root with its render window first, then the
    // log, then the view the window lay in.
    std::unique_ptr<Ogre::LogManager> m_logs;
    std::unique_ptr<Ogre::Root> m_root;
    Ogre::RenderWindow* m_window = nullptr;
};

// The program's media (resources.cfg in the program folder) and its empty
// scene: the sky dome and the floor grid.
inline void loadMediaAndEmptyScene(Ogre::SceneManager* scene)
{
    Ogre::ConfigFile config;
    config.load("resources.cfg", "\t:=", true);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& section : config.getSettingsBySection())
        for (const auto& setting : section.second)
            groups.addResourceLocation(setting.second, setting.first, section.first);
    groups.initialiseAllResourceGroups();
    scene->setSkyDome(true, "CloudySky", 5, 5, 4000, true, Ogre::Quaternion::IDENTITY, 16, 16, -1,
                      Ogre::RGN_DEFAULT);
    addGrid(scene);
}

} // namespace zelbench

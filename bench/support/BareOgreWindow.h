// The bare OGRE programs the benchmarks compare against: a native Qt widget
// OGRE draws into (as the program's own view is set up) and the GL render
// system started inside it, with nothing of the program's own.
#pragma once

#include <OgreConfigFile.h>
#include <OgreRenderSystem.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreStringConverter.h>

#include "ReferenceGrid.h"

#include <QWidget>

#include <cstdio>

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

// What the tests of the 3D view share: a porter that answers like a fresh
// settings file, and the one Qt application of a test program (on X, so
// OGRE can draw into real windows).
#pragma once

#include "OgreEditorSystem.h"
#include "DefaultPorter.h"

#include <QApplication>

#include <cstddef>
#include <filesystem>

namespace zeltest {

class TestPorter : public ZelCore::DefaultPorter
{
public:
    void setRenderOptions(Ogre::ConfigOptionMap options) override { optionCount = options.size(); }

    // How many render-system options the engine handed over.
    std::size_t optionCount = 0;
};

inline QApplication& guiApp()
{
    static int argc = 1;
    static char name[] = "zel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = nullptr;
    // A test program whose main made the application already (the web
    // pages' programs) keeps it.
    if (!instance)
        instance = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!instance) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The window's web pages share OpenGL contexts, as in the program.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        instance = new QApplication(argc, argv);
    }
    return *instance;
}

// A base that makes sure the Qt application exists before any member
// widget of a fixture is built.
struct WithGuiApp {
    WithGuiApp() { guiApp(); }
};

// The main window's start-up scan of the library folders (run from the
// program folder): every file name goes into the engine's local-resource map.
inline void scanLocalLibrary(ZelCore::OgreEditorSystem& engine)
{
    namespace fs = std::filesystem;
    for (const char* dir : {"Module/Pic", "Module/Mesh", "Module/House", "Module/Group"}) {
        if (!fs::exists(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file())
                engine.addLocalResource(entry.path().filename().string());
    }
}

} // namespace zeltest

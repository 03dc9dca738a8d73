// Binding of a run-time library by path: load, resolve the factory, call it.
#pragma once

#include "OgreEditorSystem.h"
#include "ZelPlatform.h"

#include <OgreLogManager.h>

#include <stdexcept>
#include <string>

namespace ZelCore {

struct LibraryErrors {
    const char* load;
    const char* resolve;
    const char* create;
};

template <class Interface>
void freeBinding(LibraryBinding<Interface>& binding)
{
    if (binding.module) {
        ZelPlatform::freeLibrary(binding.module);
        binding.module = nullptr;
    }
}

// Loads the library at path, resolves its factory and lets it fill the
// binding's interface. Returns the interface, or null with the reason in
// *error (also written to the OGRE log when one exists).
template <class Interface>
Interface* bindLibrary(LibraryBinding<Interface>& binding, const std::string& path,
                       const char* factoryName, const LibraryErrors& errors, std::string* error)
{
    typedef int (*Factory)(Interface**);
    freeBinding(binding);
    try {
        std::string why;
        binding.module = ZelPlatform::loadLibraryPath(path, &why);
        if (!binding.module)
            throw std::runtime_error(std::string(errors.load) + ": " + why);
        Factory factory = reinterpret_cast<Factory>(ZelPlatform::resolveSymbol(binding.module, factoryName, &why));
        if (!factory)
            throw std::runtime_error(errors.resolve);
        if (factory(&binding.object) == 0 || !binding.object)
            throw std::runtime_error(errors.create);
        if (error)
            error->clear();
        return binding.object;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logMessage(std::string("ERROR:") + e.what(), Ogre::LML_CRITICAL);
        return nullptr;
    }
}

} // namespace ZelCore

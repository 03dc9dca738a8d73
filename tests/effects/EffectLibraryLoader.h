// The effects library as the program binds it: libZelEffect.so from the
// program folder, loaded once per test program, its one C export resolved.
#pragma once

#include "IZelEffectManager.h"
#include "ZelPlatform.h"

#include <gtest/gtest.h>

#include <string>

namespace EffectTest {

// The library stays loaded for the whole test program, as in the editor.
inline CreateIGetZelEffectManagerFn libraryFactory()
{
    static void* library = nullptr;
    static CreateIGetZelEffectManagerFn fn = nullptr;
    if (!library) {
        std::string error;
        library = ZelPlatform::loadLibraryPath(std::string(ZEL_TEST_BIN_DIR) + "/libZelEffect.so", &error);
        EXPECT_NE(library, nullptr) << error;
        if (!library)
            return nullptr;
        fn = reinterpret_cast<CreateIGetZelEffectManagerFn>(
            ZelPlatform::resolveSymbol(library, ZEL_EFFECT_FACTORY_NAME, &error));
        EXPECT_NE(fn, nullptr) << error;
    }
    return fn;
}

// A manager made by the library's factory and released at the end.
struct LibraryManager {
    LibraryManager()
    {
        if (CreateIGetZelEffectManagerFn create = libraryFactory())
            create(&ptr);
    }
    ~LibraryManager() { reset(); }
    // Releases the manager now (before the scene it was bound to goes).
    void reset()
    {
        if (ptr)
            ptr->release();
        ptr = nullptr;
    }
    LibraryManager(const LibraryManager&) = delete;
    LibraryManager& operator=(const LibraryManager&) = delete;
    IZelEffectManager* operator->() const { return ptr; }
    IZelEffectManager* ptr = nullptr;
};

} // namespace EffectTest

// The catalogue library's factory, from the built library in the program
// folder, loaded with dlopen as the program loads it. Shared by the tests and
// the benchmarks.
#pragma once

#include "ZelDataInterface.h"
#include "ZelPlatform.h"

#include <string>

namespace CatalogTest {

// The factory, or null with the loader's reason in *error.
inline CreateZelDataInterfaceFunc loadCatalogFactory(std::string* error)
{
    void* library = ZelPlatform::loadLibraryPath(
        std::string(ZEL_TEST_BIN_DIR) + "/libZelDataInterface.so", error);
    if (!library)
        return nullptr;
    return reinterpret_cast<CreateZelDataInterfaceFunc>(
        ZelPlatform::resolveSymbol(library, "CreateZelDataInterface", error));
}

} // namespace CatalogTest

// The catalogue library through its factory and object table: the input is
// both cat_list/list.xml and cat_list/file.xml. Whatever it holds, loading,
// the queries and recording a number neither crash nor rewrite a file.xml
// that could not be read.
#include "FuzzSupport.h"
#include "ZelDataInterface.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        const std::string f = zelfuzz::scratchFolder() + "/catalog/";
        std::filesystem::create_directories(f + "cat_list");
        std::filesystem::create_directories(f + "User");
        ::setenv(ZEL_CATALOG_FOLDER_ENV, f.c_str(), 1);
        return f;
    }();
    const auto* bytes = reinterpret_cast<const char*>(data);
    zelfuzz::writeFile(folder + "cat_list/list.xml", bytes, size);
    zelfuzz::writeFile(folder + "cat_list/file.xml", bytes, size);

    Zel::ZelDataInterface* catalog = nullptr;
    if (!CreateZelDataInterface(&catalog) || !catalog)
        std::abort();
    catalog->init();
    const int loaded = catalog->loadCatalog();
    catalog->loadTags();
    for (char* level1 : catalog->getCategoryNames(nullptr, nullptr)) {
        for (char* level2 : catalog->getCategoryNames(level1, nullptr)) {
            for (char* level3 : catalog->getCategoryNames(level1, level2))
                catalog->getProducts(level1, level2, level3);
        }
    }
    catalog->searchProducts("a 1", 0.0f, 100.0f, 0);
    catalog->getHouses("a");
    catalog->findProduct("1");
    const int recorded = catalog->recordProduct("FUZZ-1");
    const std::string after = zelfuzz::readFile(folder + "cat_list/file.xml");
    // A file.xml the library refused to read stays byte for byte.
    if (!recorded && after != std::string(bytes, size))
        std::abort();
    (void)loaded;
    catalog->release();
    return 0;
}

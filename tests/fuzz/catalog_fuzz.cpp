// The catalogue library through its factory and object table: the input is
// both cat_list/list.xml and cat_list/file.xml. Whatever it holds, loading,
// the queries and recording a number neither crash nor rewrite a file.xml
// that could not be read. A file.xml that was read and saved reads back,
// still records the number, and saves again to the same bytes: nothing
// drifts from one save to the next. Read as list.xml, the saved file gives
// the very categories, products and tags the input gave.
#include "FuzzSupport.h"
#include "ZelDataInterface.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char* const kNumber = "FUZZ-1";

Zel::ZelDataInterface* newCatalog()
{
    Zel::ZelDataInterface* catalog = nullptr;
    if (!CreateZelDataInterface(&catalog) || !catalog)
        std::abort();
    catalog->init();
    return catalog;
}

void appendField(std::string& out, const char* text)
{
    out += text;
    out += '\x1f';
}

// Everything a loaded list.xml gives through the interface, in one text.
std::string listData(Zel::ZelDataInterface* catalog)
{
    std::string out;
    for (char* level1 : catalog->getCategoryNames(nullptr, nullptr)) {
        appendField(out, level1);
        for (char* level2 : catalog->getCategoryNames(level1, nullptr)) {
            appendField(out, level2);
            for (char* level3 : catalog->getCategoryNames(level1, level2)) {
                appendField(out, level3);
                for (CatalogProduct* p : catalog->getProducts(level1, level2, level3)) {
                    for (const char* field :
                         {p->FileName, p->ProductName, p->Levl_1, p->Levl_2, p->Levl_3, p->Supplier,
                          p->Numbers, p->Specifications, p->Thumbnail, p->Description, p->pinpai,
                          p->miancengcaizhi, p->leixing, p->fengge, p->shiyongfanwei, p->chandi,
                          p->xinghao, p->yanse, p->miancenggongyi, p->huawen})
                        appendField(out, field);
                    char numbers[64];
                    std::uint32_t priceBits = 0;
                    std::memcpy(&priceBits, &p->UnitPrice, sizeof priceBits);
                    std::snprintf(numbers, sizeof numbers, "%08x %d %d", priceBits, p->State, p->Attribute);
                    appendField(out, numbers);
                }
            }
        }
    }
    if (CatalogTags* tags = catalog->loadTags()) {
        for (const auto* group : {&tags->pinpai, &tags->fengge, &tags->fanwei, &tags->secai, &tags->huawen,
                                  &tags->miancengcaizhi, &tags->miancenggongyi, &tags->chandi, &tags->leixing,
                                  &tags->jiage, &tags->jiajuleixing, &tags->dengjuleixing,
                                  &tags->zhuangshipinleixing, &tags->qitaleixing, &tags->mudibanleixing,
                                  &tags->buliaoleixing, &tags->guahualeixing}) {
            for (const std::string& word : *group)
                appendField(out, word.c_str());
            out += '\x1e';
        }
    }
    return out;
}

[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "%s\n--- first save (%zu bytes)\n%s\n--- second save (%zu bytes)\n%s\n", what,
                 first.size(), first.c_str(), second.size(), second.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        const std::string f = zelfuzz::scratchFolder() + "/catalog/";
        std::filesystem::create_directories(f + "cat_list");
        std::filesystem::create_directories(f + "User");
        ::setenv(ZEL_CATALOG_FOLDER_ENV, f.c_str(), 1);
        return f;
    }();
    const std::string listPath = folder + "cat_list/list.xml";
    const std::string recordPath = folder + "cat_list/file.xml";
    const auto* bytes = reinterpret_cast<const char*>(data);
    zelfuzz::writeFile(listPath, bytes, size);
    zelfuzz::writeFile(recordPath, bytes, size);

    Zel::ZelDataInterface* catalog = newCatalog();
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
    const std::string firstData = loaded ? listData(catalog) : std::string();
    const int recorded = catalog->recordProduct(kNumber);
    const std::string firstSave = zelfuzz::readFile(recordPath);
    // A file.xml the library refused to read stays byte for byte.
    if (!recorded && firstSave != std::string(bytes, size))
        std::abort();
    catalog->release();
    if (!recorded)
        return 0;

    // Round trip: the saved file is read by a new object, which must find the
    // number recorded and save the very same bytes.
    // The saved file stands for list.xml too: the File element added is no
    // part of what a list gives.
    zelfuzz::writeFile(listPath, firstSave.data(), firstSave.size());
    Zel::ZelDataInterface* again = newCatalog();
    const int loadedAgain = again->loadCatalog();
    if (loaded && (!loadedAgain || listData(again) != firstData))
        fail("the saved file does not read as the list the input gave", std::string(bytes, size), firstSave);
    if (!again->isProductRecorded(kNumber))
        fail("the saved file.xml lost the recorded number", firstSave, firstSave);
    if (!again->recordProduct(kNumber))
        fail("the saved file.xml could not be read again", firstSave, firstSave);
    const std::string secondSave = zelfuzz::readFile(recordPath);
    again->release();
    if (secondSave != firstSave)
        fail("saving the read-back file.xml changed its bytes", firstSave, secondSave);
    return 0;
}

// The library's one implementation of Zel::ZelDataInterface.
#pragma once

#include "UserFolderScan.h"
#include "ZelDataInterface.h"

#include <memory>
#include <string>
#include <vector>

namespace ZelCatalog {

// A product record as the library keeps it: the record the host reads, and
// where its search text lies in the object's text pool (worked out once: the
// host never changes a record).
struct OwnedProduct {
    CatalogProduct record{};
    std::size_t textOffset = 0;
    std::size_t textLength = 0;
};

// What one pass of the search reads of a product, kept side by side.
struct SearchEntry {
    CatalogProduct* product;
    std::size_t textOffset;
    std::size_t textLength;
    float price;
    int sizeValue;
    bool sizeTextEmpty;
};

} // namespace ZelCatalog

namespace Zel {

class ZelDataManipulation : public ZelDataInterface {
public:
    // Reads cat_list/ and User/ from `folder` (ending in '/').
    explicit ZelDataManipulation(std::string folder);
    ~ZelDataManipulation() override;

    int init() override;
    int release() override;
    int loadCatalog() override;
    void clear() override;
    std::vector<char*> getCategoryNames(const char* level1, const char* level2) override;
    std::vector<CatalogProduct*> getProducts(const char* level1, const char* level2,
                                             const char* level3) override;
    CatalogProduct* findProduct(const char* number) override;
    std::vector<CatalogProduct*> searchProducts(const char* keywords, float minPrice,
                                                float maxPrice, int sizeClass) override;
    int recordProduct(const char* number) override;
    int isProductRecorded(const char* number) override;
    CatalogTags* loadTags() override;
    std::vector<CatalogHouse*> getHouses(const char* category) override;
    CatalogHouse* findHouse(const char* number) override;
    int scanUserResources() override;

    // Folder that holds cat_list/ and User/: the one named by the environment
    // variable ZEL_CATALOG_FOLDER_ENV when set, else the program folder.
    static std::string catalogFolder();

private:
    std::string listPath() const;
    std::string recordPath() const;
    void readRecordedNumbers();
    void rebuildProductList();
    // Appends the search texts of these products to a text pool and notes
    // where each lies.
    static void poolSearchTexts(const std::vector<std::unique_ptr<ZelCatalog::OwnedProduct>>& products,
                                std::string& texts);

    std::string m_folder;

    std::vector<std::string> m_recordedNumbers;
    std::vector<char*> m_categoryResults;
    std::vector<CatalogProduct*> m_productResults;
    // Every product query works on this list: list.xml products, then user files.
    std::vector<CatalogProduct*> m_products;
    // The search's view of m_products, in the same order.
    std::vector<ZelCatalog::SearchEntry> m_search;
    // The search texts side by side: list.xml products up to m_listTextsEnd,
    // then the user-file products of the last scan.
    std::string m_searchTexts;
    std::size_t m_listTextsEnd = 0;
    std::unique_ptr<CatalogTags> m_tags;
    std::vector<std::unique_ptr<CatalogHouse>> m_houses;
    // Houses of an earlier loadCatalog: out of the list, kept alive until clear
    // because the host may still hold them.
    std::vector<std::unique_ptr<CatalogHouse>> m_formerHouses;
    std::vector<CatalogHouse*> m_houseResults;
    // The owners of the product records.
    std::vector<std::unique_ptr<ZelCatalog::OwnedProduct>> m_userProducts;
    std::vector<std::unique_ptr<ZelCatalog::OwnedProduct>> m_listProducts;
    std::vector<ZelCatalog::ScanEntry> m_scanEntries;
};

} // namespace Zel

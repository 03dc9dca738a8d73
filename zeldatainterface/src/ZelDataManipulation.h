// The library's one implementation of Zel::ZelDataInterface.
#pragma once

#include "UserFolderScan.h"
#include "ZelDataInterface.h"

#include <memory>
#include <string>
#include <vector>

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

    std::string m_folder;

    std::vector<std::string> m_recordedNumbers;
    std::vector<char*> m_categoryResults;
    std::vector<CatalogProduct*> m_productResults;
    // Every product query works on this list: list.xml products, then user files.
    std::vector<CatalogProduct*> m_products;
    std::unique_ptr<CatalogTags> m_tags;
    std::vector<std::unique_ptr<CatalogHouse>> m_houses;
    // Houses of an earlier loadCatalog: out of the list, kept alive until clear
    // because the host may still hold them.
    std::vector<std::unique_ptr<CatalogHouse>> m_formerHouses;
    std::vector<CatalogHouse*> m_houseResults;
    // The owners of the product records.
    std::vector<std::unique_ptr<CatalogProduct>> m_userProducts;
    std::vector<std::unique_ptr<CatalogProduct>> m_listProducts;
    std::vector<ZelCatalog::ScanEntry> m_scanEntries;
};

} // namespace Zel

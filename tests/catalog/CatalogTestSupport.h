// Shared pieces of the catalogue library's tests: the library loaded as the
// program loads it, a fixture folder per test, and writers of small
// catalogue files.
#pragma once

#include "ZelDataInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace CatalogTest {

namespace fs = std::filesystem;

// The factory of libZelDataInterface.so in the tests' program folder, loaded once with dlopen.
CreateZelDataInterfaceFunc factory();
// A new catalogue object from the factory (fails the test when none).
Zel::ZelDataInterface* createCatalog();

using Attrs = std::vector<std::pair<std::string, std::string>>;

// How a test file is stored.
enum class Storage {
    Gb2312,           // GB2312 bytes with encoding="GB2312" in the declaration
    Gb2312NoDecl,     // GB2312 bytes and no declaration
    Utf8,             // UTF-8 with encoding="UTF-8"
};

struct CatalogProductEntry {
    std::string level1, level2, level3;
    Attrs attrs;
};

// A list.xml in the making. Consecutive products of the same levels share
// their Levl_1 / Levl_2 / Levl_3 elements.
struct CatalogBuilder {
    std::vector<CatalogProductEntry> products;
    std::vector<Attrs> houses;
    std::vector<std::pair<std::string, std::vector<std::string>>> tags;
    bool withHouse = true;
    bool withTags = true;

    CatalogBuilder& product(const std::string& l1, const std::string& l2, const std::string& l3,
                            Attrs attrs);
    CatalogBuilder& house(Attrs attrs);
    std::string xml() const;
};

// A product with a number and a name, the rest empty.
Attrs named(const std::string& number, const std::string& name, Attrs more = {});

std::string escapeXml(const std::string& text);
std::string declaration(Storage storage);
// Writes UTF-8 text to a file in the given storage's encoding.
void writeText(const fs::path& path, const std::string& utf8, Storage storage);
void writeBytes(const fs::path& path, const std::string& bytes);
std::string readBytes(const fs::path& path);

// Names of products of a list, in order.
std::vector<std::string> numbersOf(const std::vector<CatalogProduct*>& products);

// Each test gets its own folder holding cat_list/ and User/, named to the
// library through the environment, and a fresh catalogue object.
class CatalogFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes cat_list/list.xml.
    void writeList(const CatalogBuilder& builder, Storage storage = Storage::Gb2312);
    void writeRecords(const std::vector<std::string>& numbers, Storage storage = Storage::Gb2312);
    // Creates an empty file under User/ (folders made as needed).
    fs::path userFile(const std::string& relative);

    fs::path listPath() const { return m_folder / "cat_list" / "list.xml"; }
    fs::path recordPath() const { return m_folder / "cat_list" / "file.xml"; }
    const fs::path& folder() const { return m_folder; }

    // A second object over the same folder (released by the fixture).
    Zel::ZelDataInterface* another();

    Zel::ZelDataInterface* catalog = nullptr;

private:
    fs::path m_folder;
    std::vector<Zel::ZelDataInterface*> m_others;
};

} // namespace CatalogTest

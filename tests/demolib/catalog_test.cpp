// The demo catalogue as the catalogue library reads it from the program
// folder: every product package, surface picture and the house are listed,
// and what each entry names is on disk.
#include "CatalogLibrary.h"
#include "DemoLibrary.h"
#include "DemoTestSupport.h"

#include "ZelDataInterface.h"
#include "ZelPlatform.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace demotest;

namespace {

// A path of the catalogue (".\Module\Mesh\20001.zip") as a path relative to
// the program folder.
std::string catalogPath(std::string path)
{
    // Only a leading ".\" is cut, so ".\Module\Mesh\20001.zip" becomes "Module/Mesh/20001.zip" and
    // can be appended to programFolder().
    if (path.rfind(".\\", 0) == 0)
        path.erase(0, 2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// "AxB" with two positive numbers.
bool isSize(const std::string& text)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    // atof gives 0 where no number starts, so "x600" and "600x" both fail while "600x600" passes.
    // Text after the second number is not looked at.
    return std::atof(text.substr(0, x).c_str()) > 0 && std::atof(text.substr(x + 1).c_str()) > 0;
}

// Gives each test a freshly loaded catalogue over the program folder. The environment variable is
// set before the interface is created, so creation and loading already run with it. A failed
// assertion in SetUp skips the test body, but TearDown still runs.
class DemoCatalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv(ZEL_CATALOG_FOLDER_ENV, programFolder().c_str(), 1);
        std::string error;
        CreateZelDataInterfaceFunc create = CatalogTest::loadCatalogFactory(&error);
        ASSERT_NE(create, nullptr) << error;
        ASSERT_EQ(create(&catalog), 1);
        ASSERT_EQ(catalog->init(), 1);
        ASSERT_EQ(catalog->loadCatalog(), 1);
    }
    void TearDown() override
    {
        // Null when SetUp stopped before an interface was created. The variable is removed in
        // either case, so later tests in the process do not inherit the folder.
        if (catalog)
            catalog->release();
        ::unsetenv(ZEL_CATALOG_FOLDER_ENV);
    }

    // Belongs to the fixture and is given back through release(), not delete. Products, houses and
    // tags found through it are used only while it is alive.
    Zel::ZelDataInterface* catalog = nullptr;
};

// Compares addresses, not contents: a category listing must hold the very record that findProduct
// returned, and an equal copy would not count.
bool listed(const std::vector<CatalogProduct*>& list, const CatalogProduct* product)
{
    return std::find(list.begin(), list.end(), product) != list.end();
}

} // namespace

TEST(DemoCatalogFile, IsStoredInGb2312)
{
    const std::string bytes = readBytes(programFolder() + ZelDemo::kCatalogPath);
    // A missing file reads as empty, and the check below that no UTF-8 text occurs would then pass
    // without having seen anything.
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.find("encoding=\"GB2312\""), std::string::npos);
    // The same word is searched in both encodings. The header alone proves little, since a file
    // could declare GB2312 and still hold UTF-8 bytes.
    EXPECT_NE(bytes.find(ZelPlatform::utf8ToGb("在售")), std::string::npos);
    EXPECT_EQ(bytes.find("在售"), std::string::npos) << "UTF-8 text in a GB2312 file";
    EXPECT_TRUE(fileExists(programFolder() + ZelDemo::kRecordListPath));
}

TEST_F(DemoCatalog, ListsEveryProductPackageAsAModelOnSale)
{
    for (const std::string& number : ZelDemo::demoProductNumbers()) {
        SCOPED_TRACE(number);
        // Stops the whole test at the first number not found, because the checks after it read the
        // record; the trace names the number concerned.
        CatalogProduct* p = catalog->findProduct(number.c_str());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Attribute, 1);
        EXPECT_EQ(p->State, 1);
        EXPECT_GT(p->UnitPrice, 0.0f);
        // For packages the size text is in this field, whereas the surface pictures carry theirs
        // in Specifications.
        EXPECT_TRUE(isSize(p->miancengcaizhi)) << p->miancengcaizhi;
        const std::string name = p->ProductName;
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(ZelPlatform::isValidUtf8(name));
        // The package the entry names is the product's own, on disk.
        EXPECT_EQ(catalogPath(p->FileName), std::string(ZelDemo::kProductFolder) + number + ".zip");
        EXPECT_TRUE(fileExists(programFolder() + catalogPath(p->FileName))) << p->FileName;
        const std::string thumb = programFolder() + ZelDemo::kThumbnailFolder + p->Thumbnail;
        // A QImage is null when the file is missing as well as when it cannot be decoded, so this
        // covers both.
        EXPECT_FALSE(QImage(QString::fromStdString(thumb)).isNull()) << thumb;
        // It is found under its own categories.
        EXPECT_TRUE(listed(catalog->getProducts(p->Levl_1, p->Levl_2, p->Levl_3), p));
    }
}

TEST_F(DemoCatalog, ListsTheSurfacePicturesAsMaterials)
{
    for (const std::string& file : ZelDemo::demoPictureNames()) {
        SCOPED_TRACE(file);
        // The title is everything before the first dot, so "oak.jpg" would be looked up as "oak".
        // It serves as the product number in the lookup that follows.
        const std::string title = file.substr(0, file.find('.'));
        CatalogProduct* p = catalog->findProduct(title.c_str());
        ASSERT_NE(p, nullptr);
        // Pictures are told from product packages by this value, which is 1 for the packages.
        EXPECT_EQ(p->Attribute, 2);
        EXPECT_EQ(catalogPath(p->FileName), std::string(ZelDemo::kPictureFolder) + file);
        const std::string picture = programFolder() + catalogPath(p->FileName);
        EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull()) << picture;
        // The picture's laid size comes from its specification.
        EXPECT_TRUE(isSize(p->Specifications)) << p->Specifications;
        const std::string thumb = programFolder() + ZelDemo::kThumbnailFolder + p->Thumbnail;
        EXPECT_FALSE(QImage(QString::fromStdString(thumb)).isNull()) << thumb;
        EXPECT_TRUE(listed(catalog->getProducts(p->Levl_1, p->Levl_2, p->Levl_3), p));
    }
}

TEST_F(DemoCatalog, ListsTheDemoHouseAndTagVocabularies)
{
    CatalogHouse* house = catalog->findHouse(ZelDemo::kHouseName);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(catalogPath(house->FilePath), ZelDemo::kScenePath);
    EXPECT_TRUE(fileExists(programFolder() + catalogPath(house->FilePath)));
    // Asking by the house's own category must lead back to the same record, again compared by
    // address.
    const std::vector<CatalogHouse*> sameKind = catalog->getHouses(house->Category);
    EXPECT_NE(std::find(sameKind.begin(), sameKind.end(), house), sameKind.end());

    CatalogTags* tags = catalog->loadTags();
    ASSERT_NE(tags, nullptr);
    for (const std::string& number : ZelDemo::demoProductNumbers()) {
        const CatalogProduct* p = catalog->findProduct(number.c_str());
        ASSERT_NE(p, nullptr);
        // Ties the products to the tag lists: each product's third category must occur among the
        // type words and its fengge among the style words. A new demo product with a new word
        // therefore needs that word in the tags as well.
        EXPECT_NE(std::find(tags->leixing.begin(), tags->leixing.end(), p->Levl_3), tags->leixing.end())
            << p->Levl_3 << " is not a type word";
        EXPECT_NE(std::find(tags->fengge.begin(), tags->fengge.end(), p->fengge), tags->fengge.end())
            << p->fengge << " is not a style word";
    }
}

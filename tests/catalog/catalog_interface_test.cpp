// The factory, the object's life and the folder it reads from.
#include "CatalogTestSupport.h"

#include "ZelPlatform.h"

#include <cstdlib>

using namespace CatalogTest;

namespace {

// Three products, each in a category path of its own, one house and one tag group. Several tests
// rely on the order of insertion: S-1, T-1, L-1 is the order in which the search returns them
// after a load.
CatalogBuilder smallCatalog()
{
    CatalogBuilder b;
    b.product("家具", "客厅", "沙发", named("S-1", "布艺沙发", {{"UnitPrice", "1200"}, {"Attribute", "模型"}}));
    b.product("家具", "客厅", "茶几", named("T-1", "玻璃茶几", {{"State", "在售"}}));
    b.product("灯具", "吊灯", "水晶灯", named("L-1", "水晶吊灯"));
    b.house({{"Numbers", "H1"}, {"Name", "两室一厅"}, {"Category", "公寓"}});
    b.tags.push_back({"pinpai", {"甲牌", "乙牌"}});
    return b;
}

// Everything a host can see of the catalogue, as text.
std::string snapshot(Zel::ZelDataInterface* c)
{
    // Walks the category tree from the top: two nulls ask for the first level, one name for the
    // second, two names for the third. An emptied catalogue gives "" because none of the loops
    // takes a turn, and the clear test relies on that.
    std::string out;
    for (char* l1 : c->getCategoryNames(nullptr, nullptr)) {
        for (char* l2 : c->getCategoryNames(l1, nullptr)) {
            for (char* l3 : c->getCategoryNames(l1, l2)) {
                out += std::string(l1) + ">" + l2 + ">" + l3 + ":";
                for (CatalogProduct* p : c->getProducts(l1, l2, l3))
                    out += std::string(p->Numbers) + "|" + p->ProductName + "|" + p->FileName + ";";
                out += "\n";
            }
        }
    }
    // Houses are asked for by category, so the text holds only those filed under one of these two
    // names. H1 of smallCatalog shows up because its category is 公寓.
    for (const char* category : {"公寓", "别墅"}) {
        for (CatalogHouse* h : c->getHouses(category))
            out += std::string("house ") + h->Numbers + " " + h->Name + "\n";
    }
    return out;
}

} // namespace

TEST(CatalogFactory, CreatesOnlyIntoAnEmptyPointer)
{
    CreateZelDataInterfaceFunc create = factory();
    ASSERT_NE(create, nullptr);

    Zel::ZelDataInterface* first = nullptr;
    ASSERT_EQ(create(&first), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->init(), 1);

    Zel::ZelDataInterface* kept = first;
    // The pointer already holds an object, so the call must report 0 and leave it alone.
    // Overwriting it would lose the only handle through which the first object can be released.
    EXPECT_EQ(create(&first), 0);
    EXPECT_EQ(first, kept);

    EXPECT_EQ(create(nullptr), 0);
    EXPECT_EQ(first->release(), 1);
}

TEST_F(CatalogFixture, FreshObjectAnswersEmpty)
{
    // Only init has run here, and no load. Each query must cope with having no data: lists come
    // back empty, look-ups give null and the record check gives 0.
    EXPECT_EQ(catalog->init(), 1);
    EXPECT_TRUE(catalog->getCategoryNames(nullptr, nullptr).empty());
    EXPECT_TRUE(catalog->getProducts("家具", "客厅", "沙发").empty());
    EXPECT_TRUE(catalog->searchProducts("", 0, 0, 0).empty());
    EXPECT_TRUE(catalog->getHouses("公寓").empty());
    EXPECT_EQ(catalog->findProduct("S-1"), nullptr);
    EXPECT_EQ(catalog->findHouse("H1"), nullptr);
    EXPECT_EQ(catalog->isProductRecorded(""), 0);
}

TEST_F(CatalogFixture, ClearEmptiesEverythingAndReloadGivesTheSameCatalogue)
{
    writeList(smallCatalog());
    writeRecords({"R-1"});
    userFile("椅子.zip");

    ASSERT_EQ(catalog->loadCatalog(), 1);
    // The tags have a load call of their own. Nothing in snapshot() covers them, so the
    // comparisons below speak for products and houses only.
    ASSERT_NE(catalog->loadTags(), nullptr);
    const std::string first = snapshot(catalog);
    // These three checks keep the later comparison meaningful: two empty snapshots would also be
    // equal. They cover a list product, a product made from a user file and a house.
    ASSERT_NE(first.find("S-1|布艺沙发"), std::string::npos) << first;
    // A file in the user folder becomes a product named after the file without its extension, and
    // its FileName is a relative path written with backslashes even on this platform.
    ASSERT_NE(first.find("椅子|.\\User\\椅子.zip"), std::string::npos) << first;
    ASSERT_NE(first.find("house H1 两室一厅"), std::string::npos) << first;

    catalog->clear();
    EXPECT_EQ(snapshot(catalog), "");
    EXPECT_TRUE(catalog->searchProducts("", 0, 0, 0).empty());
    EXPECT_EQ(catalog->findProduct("S-1"), nullptr);
    EXPECT_EQ(catalog->findHouse("H1"), nullptr);
    // One number from the record file, the name of the user file and one number from the list:
    // after clear none of them may count as recorded.
    for (const char* number : {"R-1", "椅子.zip", "S-1"})
        EXPECT_EQ(catalog->isProductRecorded(number), 0) << number;

    ASSERT_EQ(catalog->loadCatalog(), 1);
    EXPECT_EQ(snapshot(catalog), first);
    EXPECT_EQ(catalog->isProductRecorded("R-1"), 1);
}

TEST_F(CatalogFixture, ASecondLoadAddsTheListProductsAgain)
{
    writeList(smallCatalog());
    userFile("凳子.zip");
    ASSERT_EQ(catalog->loadCatalog(), 1);
    ASSERT_EQ(catalog->loadCatalog(), 1);
    // The list's three products are there twice and the user file's product once, 3 + 3 + 1 = 7
    // entries, with the user product after both copies of the list.
    EXPECT_EQ(numbersOf(catalog->searchProducts("", 0, 0, 0)),
              (std::vector<std::string>{"S-1", "T-1", "L-1", "S-1", "T-1", "L-1", "凳子"}));
    EXPECT_EQ(numbersOf(catalog->searchProducts("茶几", 0, 0, 0)), (std::vector<std::string>{"T-1", "T-1"}));
    EXPECT_EQ(numbersOf(catalog->searchProducts("凳子", 0, 0, 0)), (std::vector<std::string>{"凳子"}));
    // Houses are read afresh, not added.
    EXPECT_EQ(catalog->getHouses("公寓").size(), 1u);
}

TEST_F(CatalogFixture, ReleaseReturnsOne)
{
    writeList(smallCatalog());
    ASSERT_EQ(catalog->loadCatalog(), 1);
    Zel::ZelDataInterface* object = catalog;
    catalog = nullptr; // the fixture must not release it again
    EXPECT_EQ(object->release(), 1);
}

// Without the folder override the library reads next to the running program
// (here the test executable in build/tests), not next to itself in the tests'
// program folder build/tests-bin and not in the working folder.
TEST(CatalogFolder, IsTheRunningProgramsFolder)
{
    namespace fs = std::filesystem;
    const fs::path programFolder = ZelPlatform::programFolder();
    // If both folders were the same, the test could not tell which of them the library had read
    // from, so it stops here.
    ASSERT_NE(fs::canonical(programFolder), fs::canonical(ZEL_TEST_BIN_DIR));
    const fs::path list = programFolder / "cat_list" / "list.xml";
    // The test writes this file and at the end removes the whole cat_list folder, so it must not
    // start when a list is already there.
    if (fs::exists(list))
        GTEST_SKIP() << list << " belongs to someone else";

    CatalogBuilder b;
    b.product("测试", "目录", "位置", named("HERE-1", "程序目录"));
    writeText(list, declaration(Storage::Gb2312) + b.xml(), Storage::Gb2312);

    ::unsetenv(ZEL_CATALOG_FOLDER_ENV);
    // The object is created only after the override has left the environment, so neither its
    // creation nor its load can see the test folder.
    Zel::ZelDataInterface* c = createCatalog();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->loadCatalog(), 1);
    CatalogProduct* p = c->findProduct("HERE-1");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->ProductName, "程序目录");
    // p points into the catalogue's own data and must not be used after this call.
    c->release();
    fs::remove_all(programFolder / "cat_list");
}

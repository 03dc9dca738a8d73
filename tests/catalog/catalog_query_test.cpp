// Category names, product lists, the product search and house look-ups.
#include "CatalogTestSupport.h"

using namespace CatalogTest;

using Numbers = std::vector<std::string>;

TEST_F(CatalogFixture, CategoryNamesOfEachLevel)
{
    CatalogBuilder b;
    // The products of one branch are deliberately not adjacent: number 4 returns to A/B after F
    // has appeared. Names must still come out once each, in order of first appearance, so A, F and
    // not A, F, A.
    b.product("A", "B", "C", named("1", "p1"));
    b.product("A", "D", "E", named("2", "p2"));
    b.product("F", "G", "H", named("3", "p3"));
    b.product("A", "B", "C2", named("4", "p4"));
    b.product("A", "D", "E", named("5", "p5"));
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);

    struct Case {
        const char* level1;
        const char* level2;
        std::vector<std::string> names;
    };
    // The last three cases look for names that do not match: Z is unknown, G exists but under F
    // and not under A, and a differs from A in case. Each gives an empty list, not an error.
    const Case cases[] = {
        {nullptr, nullptr, {"A", "F"}},
        {"A", nullptr, {"B", "D"}},
        {"A", "B", {"C", "C2"}},
        {"A", "D", {"E"}},
        {"F", "G", {"H"}},
        {"Z", nullptr, {}},
        {"A", "G", {}},
        {"a", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level1 ? c.level1 : "-") + "/" + (c.level2 ? c.level2 : "-"));
        std::vector<std::string> names;
        // Copied into strings so that the comparison is by text. Comparing the returned pointers
        // themselves would compare addresses.
        for (const char* name : catalog->getCategoryNames(c.level1, c.level2))
            names.emplace_back(name);
        EXPECT_EQ(names, c.names);
    }

    // A name several products carry points into the first of them.
    std::vector<char*> level3 = catalog->getCategoryNames("A", "D");
    ASSERT_EQ(level3.size(), 1u);
    // Here the addresses are compared on purpose. Products 2 and 5 both carry E, and the returned
    // pointer must lead into product 2, the first loaded.
    EXPECT_EQ(level3[0], catalog->findProduct("2")->Levl_3);
    std::vector<char*> level1 = catalog->getCategoryNames(nullptr, nullptr);
    EXPECT_EQ(level1[0], catalog->findProduct("1")->Levl_1);
    EXPECT_EQ(level1[1], catalog->findProduct("3")->Levl_1);

    EXPECT_EQ(numbersOf(catalog->getProducts("A", "D", "E")), (Numbers{"2", "5"}));
    // C exists under A/B only, so the whole path has to match and not just the last name.
    EXPECT_TRUE(catalog->getProducts("A", "D", "C").empty());
}

TEST_F(CatalogFixture, SearchBySizeClass)
{
    // number, size text
    const std::pair<const char*, const char*> sizes[] = {
        {"s60x40", "60x40"},     {"s40x60", "40x60"},   {"s100", "100 x 100"},
        {"sX", "120X60"},        {"sEmpty", ""},        {"s101", "101x1"},
        {"s40x90", "40x90"},     {"s30", "30x10"},      {"s31", "31x2"},
        {"sNeg", "-5x-3"},       {"sWord", "abc"},      {"sPlain", "50"},
        {"s50", "+50x 7"},       {"s80", "x80"},        {"s81", "81x"},
        {"sHuge", "99999999999x1"},
    };
    CatalogBuilder b;
    // All products share one category path, and miancengcaizhi carries the size text. That leaves
    // the size as the only thing that tells them apart.
    for (const auto& s : sizes)
        b.product("家具", "尺寸", "测试", {{"Numbers", s.first}, {"miancengcaizhi", s.second}});
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);

    struct Case {
        int sizeClass;
        Numbers expected;
    };
    // The larger side decides, and a class is an upper bound that starts above the previous one:
    // 30 takes up to 30, 50 takes 31 to 50, 80 takes 51 to 80, 100 takes 81 to 100 and 1000 the
    // rest. So 60x40 and 40x60 both fall in 80, and 101x1 in 1000. Text without a small x, such as
    // 120X60 or 50, lands in 30. Class 0 takes everything, -1 only empty texts, and an unknown
    // class nothing.
    const Case cases[] = {
        {0, {"s60x40", "s40x60", "s100", "sX", "sEmpty", "s101", "s40x90", "s30", "s31", "sNeg",
             "sWord", "sPlain", "s50", "s80", "s81", "sHuge"}},
        {-1, {"sEmpty"}},
        {30, {"sX", "sEmpty", "s30", "sNeg", "sWord", "sPlain"}},
        {50, {"s31", "s50"}},
        {80, {"s60x40", "s40x60", "s80"}},
        {100, {"s100", "s40x90", "s81"}},
        {1000, {"s101", "sHuge"}},
        {25, {}},
        {-2, {}},
        {200, {}},
    };
    // An empty search text and a maximum price of 0 switch the other two tests off, so only the
    // size class selects.
    for (const Case& c : cases)
        EXPECT_EQ(numbersOf(catalog->searchProducts("", 0, 0, c.sizeClass)), c.expected) << c.sizeClass;
}

TEST_F(CatalogFixture, SearchByPrice)
{
    const std::pair<const char*, const char*> prices[] = {
        {"p0", "0"}, {"p50", "50"}, {"p99", "99.5"}, {"p100", "100"},
        {"p150", "150.25"}, {"p200", "200"}, {"p201", "200.5"}, {"pNeg", "-10"},
    };
    CatalogBuilder b;
    for (const auto& p : prices)
        b.product("家具", "价格", "测试", {{"Numbers", p.first}, {"UnitPrice", p.second}});
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);

    struct Case {
        float minPrice, maxPrice;
        Numbers expected;
    };
    // The expected lists follow the order of the catalogue, not the price, which is why pNeg
    // stands last although it is the cheapest.
    const Numbers all = {"p0", "p50", "p99", "p100", "p150", "p200", "p201", "pNeg"};
    // Both ends belong to the range: 100 to 200 takes p100 and p200 but neither 99.5 nor 200.5.
    // The single-value range works because 99.5 has an exact float representation. A minimum above
    // the maximum finds nothing; the two are not swapped.
    const Case cases[] = {
        {0, 0, all},
        {100, 0, all},    // no maximum: the minimum is not looked at
        {500, -1, all},
        {100, 200, {"p100", "p150", "p200"}},
        {99.5f, 99.5f, {"p99"}},
        {0, 50, {"p0", "p50"}},
        {-20, 10, {"p0", "pNeg"}},
        {300, 400, {}},
        {200, 100, {}},
    };
    // The minimum comes before the maximum in the call, and size class 0 keeps the size out of the
    // result.
    for (const Case& c : cases)
        EXPECT_EQ(numbersOf(catalog->searchProducts("", c.minPrice, c.maxPrice, 0)), c.expected)
            << c.minPrice << ".." << c.maxPrice;
}

TEST_F(CatalogFixture, SearchByKeywords)
{
    CatalogBuilder b;
    b.product("家具", "客厅", "沙发",
              named("K1", "真皮沙发", {{"Description", "意大利进口"}, {"pinpai", "甲牌"}, {"yanse", "棕色"}}));
    b.product("家具", "卧室", "床",
              named("K2", "实木床", {{"Supplier", "林场"}, {"huawen", "木纹"}, {"chandi", "云南"}}));
    b.product("灯具", "吊灯", "水晶灯",
              named("K3", "Crystal", {{"Specifications", "E27"}, {"xinghao", "CL-9"},
                                       {"FileName", "hidden.zip"}, {"Thumbnail", "thumb.jpg"},
                                       {"miancengcaizhi", "60x60"}, {"leixing", "现代"},
                                       {"fengge", "简约"}, {"shiyongfanwei", "客厅"},
                                       {"miancenggongyi", "抛光"}}));
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);

    struct Case {
        const char* keywords;
        Numbers expected;
    };
    // The search text is split at blanks, and each word must occur somewhere in the product's
    // joined fields. The fields are joined without a separator, so 沙发家具 matches K1, where the name
    // 真皮沙发 runs straight into the first level 家具. Repeating a word asks for nothing more: 床 床 床
    // still finds K2. Adding a field to the joined text or changing its order changes these
    // results.
    const Case cases[] = {
        {"", {"K1", "K2", "K3"}},
        {" ", {"K1", "K2", "K3"}},
        {"沙发", {"K1"}},
        {"沙发 意大利", {"K1"}},          // name and description
        {"沙发  意大利", {"K1"}},         // the empty word matches everything
        {" 沙发 ", {"K1"}},
        {"沙发 木纹", {}},                // every word must occur
        {"家具", {"K1", "K2"}},           // first level
        {"客厅", {"K1", "K3"}},           // second level of K1, shiyongfanwei of K3
        {"水晶灯", {"K3"}},
        {"林场", {"K2"}},
        {"K2", {"K2"}},                   // number
        {"E27", {"K3"}},
        {"甲牌", {"K1"}},
        {"棕色", {"K1"}},
        {"云南", {"K2"}},
        {"CL-9", {"K3"}},
        {"现代 简约 抛光", {"K3"}},
        {"crystal", {}},                  // with case
        {"hidden", {}},                   // FileName is not searched
        {"thumb", {}},                    // nor Thumbnail
        {"60x60", {}},                    // nor the size text
        {"沙发家具", {"K1"}},             // across the name and the first level
        {"进口甲牌", {"K1"}},             // across description and brand
        {"木床家", {"K2"}},
        {"床 床 床", {"K2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbersOf(catalog->searchProducts(c.keywords, 0, 0, 0)), c.expected)
            << "[" << c.keywords << "]";

    // The three tests together.
    EXPECT_EQ(numbersOf(catalog->searchProducts("灯", 0, 0, 80)), (Numbers{"K3"}));
    // K3 has the size 60x60, so it belongs to class 80, and -1 rejects it because its size text is
    // not empty.
    EXPECT_TRUE(catalog->searchProducts("灯", 0, 0, -1).empty());
    // The word 灯 matches K3, but K3 was given no UnitPrice, and a range from 1 to 10 leaves it
    // out.
    EXPECT_TRUE(catalog->searchProducts("灯", 1, 10, 0).empty());
}

TEST_F(CatalogFixture, ALongSearchTextIsSearchedWhole)
{
    // Every field nearly full: a word at the very end of the last field counts.
    Attrs attrs = {{"Numbers", "FULL"}};
    // Twelve fields of 250 letters make 3000 bytes before huawen is even counted, so a search text
    // cut at a smaller size would lose its end.
    for (const char* f : {"ProductName", "Supplier", "Specifications", "Description", "pinpai",
                          "leixing", "fengge", "shiyongfanwei", "chandi", "xinghao", "yanse",
                          "miancenggongyi"})
        attrs.push_back({f, std::string(250, 'a')});
    // Ten letters fewer than in the other fields make room for the two Chinese characters, which
    // take six bytes in UTF-8: 246 in all.
    attrs.push_back({"huawen", std::string(240, 'a') + "终点"});
    CatalogBuilder b;
    b.product("一", "二", "三", attrs);
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);
    EXPECT_EQ(numbersOf(catalog->searchProducts("终点", 0, 0, 0)), (Numbers{"FULL"}));
    // The letter a does occur in long runs, but 三 is preceded by 二 and never by such a run, so
    // this long word must not match.
    EXPECT_EQ(numbersOf(catalog->searchProducts((std::string(240, 'a') + "三" + "a").c_str(), 0, 0, 0)),
              (Numbers{}));
    // The second and third level are followed directly by a field full of a, so a word reaching
    // across all three is found.
    EXPECT_EQ(numbersOf(catalog->searchProducts(("二三" + std::string(200, 'a')).c_str(), 0, 0, 0)),
              (Numbers{"FULL"}));
}

TEST_F(CatalogFixture, LookUpsReturnTheFirstOfEqualNumbers)
{
    CatalogBuilder b;
    b.product("家具", "客厅", "沙发", named("SAME", "第一"));
    b.product("家具", "客厅", "茶几", named("SAME", "第二"));
    b.house({{"Numbers", "H"}, {"Name", "一号"}, {"Category", "公寓"}});
    b.house({{"Numbers", "H"}, {"Name", "二号"}, {"Category", "别墅"}});
    writeList(b);
    // A user file's number is its name without the extension, so this adds a third product
    // numbered SAME. It must not come before the ones from the list.
    userFile("SAME.zip");
    ASSERT_EQ(catalog->loadCatalog(), 1);

    CatalogProduct* p = catalog->findProduct("SAME");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->ProductName, "第一");
    // The two houses are in different categories, and findHouse takes no category, so the order in
    // the list alone decides.
    CatalogHouse* h = catalog->findHouse("H");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->Name, "一号");
    EXPECT_EQ(catalog->findProduct("same"), nullptr);
    EXPECT_EQ(catalog->findHouse("h"), nullptr);
    EXPECT_EQ(catalog->findHouse(""), nullptr);
}

TEST_F(CatalogFixture, ListsAlreadyReturnedDoNotChange)
{
    CatalogBuilder b;
    b.product("家具", "客厅", "沙发", named("1", "沙发"));
    b.product("家具", "卧室", "床", named("2", "床"));
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);
    // This list and the two after it are held while further queries run. If the library handed out
    // one shared buffer, the sofa list would now show the bed.
    std::vector<CatalogProduct*> sofas = catalog->getProducts("家具", "客厅", "沙发");
    std::vector<CatalogProduct*> beds = catalog->searchProducts("床", 0, 0, 0);
    std::vector<char*> levels = catalog->getCategoryNames("家具", nullptr);
    // The result is dropped on purpose: the call is made only to see whether it disturbs the
    // second-level names fetched just before.
    catalog->getCategoryNames(nullptr, nullptr);
    EXPECT_EQ(numbersOf(sofas), (Numbers{"1"}));
    EXPECT_EQ(numbersOf(beds), (Numbers{"2"}));
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_STREQ(levels[1], "卧室");
}

// Reading list.xml: products, houses, tags, encodings and bad files.
#include "CatalogTestSupport.h"

#include "ZelPlatform.h"

#include <cstring>

using namespace CatalogTest;

namespace {

// UnitPrice, State and Attribute are left out because they are converted to numbers and not kept
// as text. Each name here must also stand in productField, which gives null for a name it does not
// know.
const char* const kProductTextAttributes[] = {
    "FileName", "ProductName", "Supplier", "Numbers", "Specifications", "Thumbnail",
    "Description", "pinpai", "miancengcaizhi", "leixing", "fengge", "shiyongfanwei",
    "chandi", "xinghao", "yanse", "miancenggongyi", "huawen"};

// Finds a text field by its attribute name, so that tests can loop over kProductTextAttributes.
// The pointer comes from p itself and is no copy.
const char* productField(const CatalogProduct& p, const std::string& name)
{
    const std::pair<const char*, const char*> fields[] = {
        {"FileName", p.FileName}, {"ProductName", p.ProductName}, {"Supplier", p.Supplier},
        {"Numbers", p.Numbers}, {"Specifications", p.Specifications}, {"Thumbnail", p.Thumbnail},
        {"Description", p.Description}, {"pinpai", p.pinpai}, {"miancengcaizhi", p.miancengcaizhi},
        {"leixing", p.leixing}, {"fengge", p.fengge}, {"shiyongfanwei", p.shiyongfanwei},
        {"chandi", p.chandi}, {"xinghao", p.xinghao}, {"yanse", p.yanse},
        {"miancenggongyi", p.miancenggongyi}, {"huawen", p.huawen}};
    for (const auto& f : fields) {
        if (name == f.first)
            return f.second;
    }
    return nullptr;
}

// One text field of a house: its attribute name, its size in bytes with the closing NUL, and a way
// to read it. A lambda without captures converts to the plain function pointer get.
struct HouseField {
    const char* name;
    std::size_t width;
    const char* (*get)(const CatalogHouse&);
};

// Name, size and getter all come from the one word f, so the three cannot drift apart in the
// table. This works only while the XML attribute is spelled exactly like the member.
#define ZEL_HOUSE_FIELD(f) {#f, sizeof(CatalogHouse::f), [](const CatalogHouse& h) -> const char* { return h.f; }}
const HouseField kHouseFields[] = {
    ZEL_HOUSE_FIELD(Numbers), ZEL_HOUSE_FIELD(FilePath), ZEL_HOUSE_FIELD(Name),
    ZEL_HOUSE_FIELD(Category), ZEL_HOUSE_FIELD(SerialNumber), ZEL_HOUSE_FIELD(BuildingArea),
    ZEL_HOUSE_FIELD(SetInsideArea), ZEL_HOUSE_FIELD(Village), ZEL_HOUSE_FIELD(City),
    ZEL_HOUSE_FIELD(Area), ZEL_HOUSE_FIELD(Price), ZEL_HOUSE_FIELD(Address),
    ZEL_HOUSE_FIELD(OpeninTime), ZEL_HOUSE_FIELD(Download), ZEL_HOUSE_FIELD(Developers),
    ZEL_HOUSE_FIELD(Url), ZEL_HOUSE_FIELD(Note)};
#undef ZEL_HOUSE_FIELD

// Counts pieces, not bytes: ten times a Chinese character is 30 bytes in UTF-8.
std::string repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST_F(CatalogFixture, ProductTextsLandInTheirOwnFields)
{
    // Each attribute gets a value naming it, so a swapped field shows.
    Attrs attrs;
    for (const char* name : kProductTextAttributes)
        attrs.push_back({name, std::string("值-") + name});
    CatalogBuilder b;
    b.product("一级", "二级", "三级", attrs);
    writeList(b);

    ASSERT_EQ(catalog->loadCatalog(), 1);
    // The product's number is itself one of the marked values, so it is looked up by that.
    CatalogProduct* p = catalog->findProduct("值-Numbers");
    ASSERT_NE(p, nullptr);
    for (const char* name : kProductTextAttributes)
        EXPECT_STREQ(productField(*p, name), (std::string("值-") + name).c_str()) << name;
    // The level names are not attributes of the product; they come from the elements around it.
    EXPECT_STREQ(p->Levl_1, "一级");
    EXPECT_STREQ(p->Levl_2, "二级");
    EXPECT_STREQ(p->Levl_3, "三级");
}

// Each case becomes a product with a number and at most one more attribute. All three converted
// fields are checked each time, so a value that lands in the wrong one shows as well.
TEST_F(CatalogFixture, StateAttributeAndPriceConversions)
{
    struct Case {
        const char* attribute;
        const char* text; // nullptr: attribute left out
        float price;
        int state;
        int kind;
    };
    // The words for State and Attribute must match whole: one trailing space already gives 0. A
    // price is read from the start of the text, after blanks, as far as it is a number, so "88元"
    // gives 88; text without a number, and "nan", give 0.
    const Case cases[] = {
        {"State", "在售", 0, 1, 0},
        {"State", "在售 ", 0, 0, 0},
        {"State", "停售", 0, 0, 0},
        {"State", "", 0, 0, 0},
        {"State", nullptr, 0, 0, 0},
        {"Attribute", "模型", 0, 0, 1},
        {"Attribute", "材质", 0, 0, 2},
        {"Attribute", "模块", 0, 0, 3},
        {"Attribute", "模型 ", 0, 0, 0},
        {"Attribute", "model", 0, 0, 0},
        {"Attribute", nullptr, 0, 0, 0},
        {"UnitPrice", "12.50", 12.5f, 0, 0},
        {"UnitPrice", "  7", 7.0f, 0, 0},
        {"UnitPrice", "-3.25", -3.25f, 0, 0},
        {"UnitPrice", "1e2", 100.0f, 0, 0},
        {"UnitPrice", "88元", 88.0f, 0, 0},
        {"UnitPrice", "价格面议", 0.0f, 0, 0},
        {"UnitPrice", "", 0.0f, 0, 0},
        {"UnitPrice", "nan", 0.0f, 0, 0},
    };
    CatalogBuilder b;
    int i = 0;
    for (const Case& c : cases) {
        Attrs attrs = {{"Numbers", "C" + std::to_string(i++)}};
        // A null text leaves the attribute out, while an empty one writes it with an empty value;
        // both must end as 0.
        if (c.text)
            attrs.push_back({c.attribute, c.text});
        b.product("分类", "分类", "分类", attrs);
    }
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);

    // Counting starts again so that the numbers C0, C1 and so on meet the same cases as when the
    // file was written.
    i = 0;
    for (const Case& c : cases) {
        const std::string number = "C" + std::to_string(i++);
        CatalogProduct* p = catalog->findProduct(number.c_str());
        ASSERT_NE(p, nullptr) << number;
        SCOPED_TRACE(std::string(c.attribute) + "=" + (c.text ? c.text : "(missing)"));
        EXPECT_EQ(p->State, c.state);
        EXPECT_EQ(p->Attribute, c.kind);
        EXPECT_FLOAT_EQ(p->UnitPrice, c.price);
    }
}

// The GB2312 bytes are written out here by hand, so the reading is checked
// against the real code page and not against our own converter.
TEST_F(CatalogFixture, ReadsHandWrittenGb2312Bytes)
{
    const std::string zaishou = "\xD4\xDA\xCA\xDB";  // 在售
    const std::string moxing = "\xC4\xA3\xD0\xCD";   // 模型
    const std::string local = "\xB1\xBE\xB5\xD8";    // 本地
    // writeBytes and not writeText, which would send these bytes through the converter. The
    // expected texts below are UTF-8, so this also checks that the library hands out UTF-8
    // whatever the file's encoding.
    writeBytes(listPath(),
               "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Zel><Levl_1 Name=\"" + local +
               "\"><Levl_2 Name=\"b\"><Levl_3 Name=\"c\"><Product Numbers=\"N1\" State=\"" + zaishou +
               "\" Attribute=\"" + moxing + "\" ProductName=\"" + moxing + "\"/></Levl_3></Levl_2></Levl_1></Zel>");
    ASSERT_EQ(catalog->loadCatalog(), 1);
    CatalogProduct* p = catalog->findProduct("N1");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->State, 1);
    EXPECT_EQ(p->Attribute, 1);
    EXPECT_STREQ(p->ProductName, "模型");
    EXPECT_STREQ(p->Levl_1, "本地");
}

TEST_F(CatalogFixture, EncodingFollowsTheDeclaration)
{
    struct Case {
        const char* label;
        std::string bytes;
    };
    // Has no declaration of its own, so that each case can put a different one, or none, in front
    // of the same content.
    const std::string body = "<Zel><Levl_1 Name=\"家具\"><Levl_2 Name=\"卧室\"><Levl_3 Name=\"床\">"
                             "<Product Numbers=\"B1\" ProductName=\"实木床\" State=\"在售\"/>"
                             "</Levl_3></Levl_2></Levl_1></Zel>";
    // Covers other spellings of a declaration too: single quotes, lower case and blanks around the
    // equals sign. Without a named encoding the bytes are expected to be read as GB, unless a byte
    // order mark shows that they are UTF-8.
    const Case cases[] = {
        {"GB2312", ZelPlatform::utf8ToGb("<?xml version=\"1.0\" encoding=\"GB2312\"?>" + body)},
        {"gbk", ZelPlatform::utf8ToGb("<?xml version='1.0' encoding='gbk'?>" + body)},
        {"GB18030", ZelPlatform::utf8ToGb("<?xml version=\"1.0\" encoding = \"GB18030\" ?>" + body)},
        {"no declaration", ZelPlatform::utf8ToGb(body)},
        {"declaration without encoding", ZelPlatform::utf8ToGb("<?xml version=\"1.0\"?>" + body)},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body},
        {"utf-8 lower case", "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body},
        {"byte order mark", "\xEF\xBB\xBF" + body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(listPath(), c.bytes);
        // Drops the product of the case before; otherwise findProduct could still find B1 after a
        // load that read nothing.
        catalog->clear();
        ASSERT_EQ(catalog->loadCatalog(), 1);
        CatalogProduct* p = catalog->findProduct("B1");
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->ProductName, "实木床");
        EXPECT_STREQ(p->Levl_3, "床");
        EXPECT_EQ(p->State, 1);
    }
}

TEST_F(CatalogFixture, LongTextsAreCutAtACharacterAndMissingOnesAreEmpty)
{
    const std::string ascii300 = repeat("a", 300);
    const std::string chinese200 = repeat("长", 200); // 600 bytes in UTF-8
    CatalogBuilder b;
    // Texts are expected to keep at most 255 bytes, counted in UTF-8 and not in the file's GB2312.
    // The character used takes three bytes, so 85 of them fill the 255 exactly. With the "x" in
    // front only 84 fit: 1 + 84 * 3 = 253, and one more would need 256.
    b.product(chinese200, "二", "三",
              {{"Numbers", "LONG"}, {"ProductName", chinese200}, {"Description", ascii300},
               {"FileName", "x" + chinese200}});
    b.product("一", "二", "三", {{"Numbers", "BARE"}});
    Attrs house;
    // 120 characters are 360 bytes. The check below expects (width - 1) / 3 characters, which this
    // value can supply for fields of up to 363 bytes; a wider field needs a longer text here.
    for (const HouseField& f : kHouseFields)
        house.push_back({f.name, repeat("房", 120)});
    b.house(house);
    b.house({{"Numbers", "H-short"}, {"OpeninTime", "2024-01-01 10:00"}});
    writeList(b);

    ASSERT_EQ(catalog->loadCatalog(), 1);
    CatalogProduct* p = catalog->findProduct("LONG");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->ProductName), repeat("长", 85)); // 255 bytes
    EXPECT_EQ(std::string(p->Levl_1), repeat("长", 85));
    EXPECT_EQ(std::string(p->Description), repeat("a", 255));
    EXPECT_EQ(std::string(p->FileName), "x" + repeat("长", 84)); // 253 bytes: no half character
    EXPECT_TRUE(ZelPlatform::isValidUtf8(p->FileName));

    CatalogProduct* bare = catalog->findProduct("BARE");
    ASSERT_NE(bare, nullptr);
    for (const char* name : kProductTextAttributes) {
        if (std::strcmp(name, "Numbers") != 0) {
            EXPECT_STREQ(productField(*bare, name), "") << name;
        }
    }
    EXPECT_EQ(bare->UnitPrice, 0.0f);

    // The category is asked for in its cut form, ten characters, not the 120 that were written.
    std::vector<CatalogHouse*> houses = catalog->getHouses(repeat("房", 10).c_str());
    ASSERT_EQ(houses.size(), 1u);
    for (const HouseField& f : kHouseFields) {
        const std::string value = f.get(*houses[0]);
        // One byte is kept for the closing NUL and only whole characters count: a width of 10
        // leaves 9 bytes and so 3 characters.
        EXPECT_EQ(value, repeat("房", static_cast<int>((f.width - 1) / 3))) << f.name;
    }
    CatalogHouse* shortHouse = catalog->findHouse("H-short");
    ASSERT_NE(shortHouse, nullptr);
    // Nine ASCII bytes are left of the sixteen written. Such a text may be cut anywhere, since
    // each character is a single byte.
    EXPECT_STREQ(shortHouse->OpeninTime, "2024-01-0");
    EXPECT_STREQ(shortHouse->Name, "");
}

TEST_F(CatalogFixture, HouseAttributesLandInTheirOwnFields)
{
    Attrs attrs;
    // Six letters and one three-byte character make at most nine bytes, which fits even the short
    // OpeninTime. The first six letters differ between all the fields, so a swapped field still
    // shows.
    for (const HouseField& f : kHouseFields)
        attrs.push_back({f.name, std::string(f.name).substr(0, 6) + "值"});
    CatalogBuilder b;
    b.house(attrs);
    b.house({{"Numbers", "2"}, {"Category", "Catego值"}});
    b.house({{"Numbers", "3"}, {"Category", "别墅"}});
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);

    // The second house shares this category, so the result also shows that houses come back in
    // file order. The third must not appear.
    std::vector<CatalogHouse*> houses = catalog->getHouses("Catego值");
    ASSERT_EQ(houses.size(), 2u);
    for (const HouseField& f : kHouseFields)
        EXPECT_EQ(std::string(f.get(*houses[0])), std::string(f.name).substr(0, 6) + "值") << f.name;
    EXPECT_STREQ(houses[1]->Numbers, "2");
    EXPECT_EQ(catalog->getHouses("别墅").size(), 1u);
    EXPECT_TRUE(catalog->getHouses("公寓").empty());
}

TEST_F(CatalogFixture, SameLevelNamesTwiceAreOneCategoryInFileOrder)
{
    // Two separate Levl_3 elements of the same name under the same parents.
    writeText(listPath(),
              declaration(Storage::Gb2312) +
              "<Zel><Levl_1 Name=\"家具\"><Levl_2 Name=\"客厅\">"
              "<Levl_3 Name=\"沙发\"><Product Numbers=\"A\"/></Levl_3>"
              "<Levl_3 Name=\"茶几\"><Product Numbers=\"B\"/></Levl_3>"
              "<Levl_3 Name=\"沙发\"><Product Numbers=\"C\"/><Other Numbers=\"X\"/></Levl_3>"
              "<Product Numbers=\"Y\"/>"
              "</Levl_2></Levl_1><Levl_9 Name=\"忽略\"/></Zel>",
              Storage::Gb2312);
    // A and C come from two elements of the same name and are expected in one category, which
    // keeps the place of its first element in the list of names. X sits in an element that is not
    // a Product and Y directly under Levl_2, so neither may be found; the unknown Levl_9 must not
    // make the load fail.
    ASSERT_EQ(catalog->loadCatalog(), 1);
    std::vector<char*> names = catalog->getCategoryNames("家具", "客厅");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0], "沙发");
    EXPECT_STREQ(names[1], "茶几");
    EXPECT_EQ(numbersOf(catalog->getProducts("家具", "客厅", "沙发")), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(catalog->findProduct("X"), nullptr);
    EXPECT_EQ(catalog->findProduct("Y"), nullptr);
}

TEST_F(CatalogFixture, BadListFilesFailAndKeepWhatWasLoaded)
{
    CatalogBuilder good;
    good.product("家具", "客厅", "沙发", named("OLD", "旧沙发"));
    good.house({{"Numbers", "H-OLD"}, {"Category", "公寓"}});
    writeList(good);
    ASSERT_EQ(catalog->loadCatalog(), 1);

    // Uses the same categories as the good file but other numbers, so a load that took in part of
    // a damaged file would show NEW beside OLD or in its place.
    const std::string whole = ZelPlatform::utf8ToGb(declaration(Storage::Gb2312) + [] {
        CatalogBuilder b;
        b.product("家具", "客厅", "沙发", named("NEW", "新沙发"));
        b.house({{"Numbers", "H-NEW"}, {"Category", "公寓"}});
        return b.xml();
    }());
    struct Case {
        const char* label;
        std::string bytes; // "-" : no file at all
    };
    // The cases cut from whole hold readable content, and the one before the end tag even holds
    // all of it, yet each must be refused. The binary case gives its length of 9 because it begins
    // with a NUL, where a plain C string would end. The inserted NUL falls at byte 60: 41 bytes of
    // declaration, 6 of the root line and 13 of the first Levl_1 tag, just after the equals sign.
    const Case cases[] = {
        {"missing", "-"},
        {"empty", ""},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"truncated before the end tag", whole.substr(0, whole.rfind("</Zel>"))},
        {"not XML", "this is no catalogue\n"},
        {"binary", std::string("\x00\x01\x02\xFF<Zel>", 9)},
        {"NUL inside", whole.substr(0, 60) + std::string(1, '\0') + whole.substr(60)},
        {"declaration only", "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"},
        {"other root", "<Catalogue><Levl_1 Name=\"a\"/></Catalogue>"},
        {"mismatched tags", "<Zel><Levl_1 Name=\"a\"></Levl_2></Zel>"},
    };
    userFile("new.zip"); // not scanned when the load fails
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the file of the case before, so that "missing" does not depend on its place in
        // the table.
        std::filesystem::remove(listPath());
        if (c.bytes != "-")
            writeBytes(listPath(), c.bytes);
        EXPECT_EQ(catalog->loadCatalog(), 0);
        EXPECT_EQ(catalog->loadTags(), nullptr);
        // An empty search text with zeros is used here to get all loaded products, so exactly OLD
        // means that nothing was lost and nothing added.
        EXPECT_EQ(numbersOf(catalog->searchProducts("", 0, 0, 0)), (std::vector<std::string>{"OLD"}));
        EXPECT_NE(catalog->findHouse("H-OLD"), nullptr);
        EXPECT_EQ(catalog->isProductRecorded("new.zip"), 0);
    }

    // A fresh object on a broken file holds nothing and scans nothing.
    writeBytes(listPath(), "<Catalogue/>");
    // A new object is needed because the fixture's own still holds OLD from the good file.
    Zel::ZelDataInterface* fresh = another();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->loadCatalog(), 0);
    EXPECT_TRUE(fresh->searchProducts("", 0, 0, 0).empty());
}

// The file holds just the empty root element. The load must return 1, which sets an empty
// catalogue apart from a broken one, and loadTags must give an object with empty lists where a bad
// file gives null.
TEST_F(CatalogFixture, ARootWithoutLevelsOrHousesIsNoFailure)
{
    CatalogBuilder b;
    b.withHouse = false;
    b.withTags = false;
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);
    EXPECT_TRUE(catalog->searchProducts("", 0, 0, 0).empty());
    EXPECT_TRUE(catalog->getHouses("").empty());
    CatalogTags* tags = catalog->loadTags();
    ASSERT_NE(tags, nullptr);
    EXPECT_TRUE(tags->pinpai.empty());
    EXPECT_TRUE(tags->guahualeixing.empty());
}

TEST_F(CatalogFixture, TagGroupsAreReadInto17Lists)
{
    using Group = std::vector<std::string> CatalogTags::*;
    // Pairs each element name with a pointer to the member that should receive its words, so one
    // loop can check all the lists. The order matters: the last entry is the group left out of the
    // file.
    const std::pair<const char*, Group> groups[] = {
        {"pinpai", &CatalogTags::pinpai}, {"fengge", &CatalogTags::fengge},
        {"fanwei", &CatalogTags::fanwei}, {"secai", &CatalogTags::secai},
        {"huawen", &CatalogTags::huawen}, {"miancengcaizhi", &CatalogTags::miancengcaizhi},
        {"miancenggongyi", &CatalogTags::miancenggongyi}, {"chandi", &CatalogTags::chandi},
        {"leixing", &CatalogTags::leixing}, {"jiage", &CatalogTags::jiage},
        {"jiajuleixing", &CatalogTags::jiajuleixing}, {"dengjuleixing", &CatalogTags::dengjuleixing},
        {"zhuangshipinleixing", &CatalogTags::zhuangshipinleixing},
        {"qitaleixing", &CatalogTags::qitaleixing}, {"mudibanleixing", &CatalogTags::mudibanleixing},
        {"buliaoleixing", &CatalogTags::buliaoleixing}, {"guahualeixing", &CatalogTags::guahualeixing}};
    CatalogBuilder b;
    // Every group but the last gets words naming it; the last stays missing.
    for (std::size_t i = 0; i + 1 < std::size(groups); ++i)
        b.tags.push_back({groups[i].first, {std::string(groups[i].first) + "一", std::string(groups[i].first) + "二"}});
    // A second element of a group's name does not count.
    b.tags.push_back({"pinpai", {"不算"}});
    writeList(b);

    // loadCatalog is not called in this test, so loadTags must read the list file by itself. The
    // second call must give another object, and only that one's lists are checked, which shows
    // that a repeated call neither loses words nor doubles them.
    CatalogTags* first = catalog->loadTags();
    ASSERT_NE(first, nullptr);
    CatalogTags* tags = catalog->loadTags();
    ASSERT_NE(tags, nullptr);
    EXPECT_NE(tags, first);
    for (std::size_t i = 0; i + 1 < std::size(groups); ++i) {
        const std::string name = groups[i].first;
        // An exact comparison: for pinpai it also fails if the word of the second element was
        // added or took the place of the first two.
        EXPECT_EQ(tags->*groups[i].second, (std::vector<std::string>{name + "一", name + "二"})) << name;
    }
    EXPECT_TRUE((tags->*groups[std::size(groups) - 1].second).empty());
}

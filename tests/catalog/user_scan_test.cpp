// The scan of the user's own files under User/.
#include "CatalogTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace CatalogTest;
namespace fs = std::filesystem;

namespace {

// Rows with product false leave the attribute at 0 and the texts null, because the test stops
// checking such a row before it reads them. The recorded field is filled in every row: for a
// non-product it is the name that must not be in the list.
struct Expected {
    const char* relative; // below User/, with '/'
    bool product;
    int attribute;
    const char* level2;
    const char* level3;
    const char* title;
    const char* recorded; // name added to the recorded-number list
};

// The ending is what follows the last dot, so "a.b.zip" is a product titled "a.b" and
// "archive.zip.bak" is none. Endings count in all lower or all upper case, though "y.ZIP" is
// refused and no row accepts a mixed spelling. The tiff rows are recorded without their dot:
// "wall.tiff" becomes "walltiff" while the title stays "wall". Pairs such as p.bmp and p.BMP need
// a file system that tells case apart.
const Expected kFiles[] = {
    {"a/b/seat.zip", true, 1, "本地模型库", "常用模型", "seat", "seat.zip"},
    {"x.PNG", true, 2, "本地图库", "常用图片", "x", "x.PNG"},
    {"room.OSM", true, 3, "本地模块库", "常用模块", "room", "room.OSM"},
    {"room2.osm", true, 3, "本地模块库", "常用模块", "room2", "room2.osm"},
    {"a.b.zip", true, 1, "本地模型库", "常用模型", "a.b", "a.b.zip"},
    {"wall.tiff", true, 2, "本地图库", "常用图片", "wall", "walltiff"},
    {"WALL2.TIFF", true, 2, "本地图库", "常用图片", "WALL2", "WALL2TIFF"},
    {"图片/瓷砖.jpg", true, 2, "本地图库", "常用图片", "瓷砖", "瓷砖.jpg"},
    {"p.JPG", true, 2, "本地图库", "常用图片", "p", "p.JPG"},
    {"p.bmp", true, 2, "本地图库", "常用图片", "p", "p.bmp"},
    {"p.BMP", true, 2, "本地图库", "常用图片", "p", "p.BMP"},
    {"p.tga", true, 2, "本地图库", "常用图片", "p", "p.tga"},
    {"p.TGA", true, 2, "本地图库", "常用图片", "p", "p.TGA"},
    {"p.png", true, 2, "本地图库", "常用图片", "p", "p.png"},
    {"p.dds", true, 2, "本地图库", "常用图片", "p", "p.dds"},
    {"p.DDS", true, 2, "本地图库", "常用图片", "p", "p.DDS"},
    {"p.gif", true, 2, "本地图库", "常用图片", "p", "p.gif"},
    {"p.GIF", true, 2, "本地图库", "常用图片", "p", "p.GIF"},
    {"with space.zip", true, 1, "本地模型库", "常用模型", "with space", "with space.zip"},
    {"x.Png", false, 0, nullptr, nullptr, nullptr, "x.Png"},
    {"y.ZIP", false, 0, nullptr, nullptr, nullptr, "y.ZIP"},
    {"z.Zip", false, 0, nullptr, nullptr, nullptr, "z.Zip"},
    {"pic.jpeg", false, 0, nullptr, nullptr, nullptr, "pic.jpeg"},
    {"pic.Jpg", false, 0, nullptr, nullptr, nullptr, "pic.Jpg"},
    {"notes.txt", false, 0, nullptr, nullptr, nullptr, "notes.txt"},
    {"zip", false, 0, nullptr, nullptr, nullptr, "zip"},
    {"archive.zip.bak", false, 0, nullptr, nullptr, nullptr, "archive.zip.bak"},
};

// Gives the form a product's FileName has: "a/b/seat.zip" becomes ".\User\a\b\seat.zip". Replacing
// single bytes cannot damage the Chinese names, since no byte of a multi-byte UTF-8 character
// equals '/'.
std::string backslashed(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return ".\\User\\" + path;
}

// Looks up by whole path because titles repeat: ten rows of kFiles share the title "p". Null means
// not listed, which is the expected answer for the non-product rows.
const CatalogProduct* byFileName(const std::vector<CatalogProduct*>& products, const std::string& fileName)
{
    for (const CatalogProduct* p : products) {
        if (fileName == p->FileName)
            return p;
    }
    return nullptr;
}

} // namespace

TEST_F(CatalogFixture, UserFilesBecomeProductsByTheirEnding)
{
    for (const Expected& e : kFiles)
        userFile(e.relative);
    ASSERT_EQ(catalog->scanUserResources(), 1);
    const std::vector<CatalogProduct*> all = catalog->searchProducts("", 0, 0, 0);

    std::size_t products = 0;
    for (const Expected& e : kFiles) {
        SCOPED_TRACE(e.relative);
        const CatalogProduct* p = byFileName(all, backslashed(e.relative));
        // Checked ahead of the early continue, so that refused files are also shown to leave no
        // recorded name.
        EXPECT_EQ(catalog->isProductRecorded(e.recorded), e.product ? 1 : 0);
        if (!e.product) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ++products;
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->ProductName, e.title);
        EXPECT_STREQ(p->Numbers, e.title);
        // The thumbnail name is built from the title and ends in .jpg whatever the file's own
        // ending, so "p.dds" expects "p.jpg".
        EXPECT_EQ(std::string(p->Thumbnail), std::string(e.title) + ".jpg");
        EXPECT_STREQ(p->Description, "无");
        EXPECT_EQ(p->Attribute, e.attribute);
        EXPECT_STREQ(p->Levl_1, "本地资源库");
        EXPECT_STREQ(p->Levl_2, e.level2);
        EXPECT_STREQ(p->Levl_3, e.level3);
        EXPECT_EQ(p->State, 0);
        EXPECT_EQ(p->UnitPrice, 0.0f);
        EXPECT_STREQ(p->Supplier, "");
        EXPECT_STREQ(p->Specifications, "");
        EXPECT_STREQ(p->miancengcaizhi, "");
        EXPECT_STREQ(p->huawen, "");
    }
    // The lookups above cannot notice a surplus entry. Comparing the totals does: 19 of the 27
    // rows are products, so a file listed twice or an unexpected extra one fails here.
    EXPECT_EQ(all.size(), products);
}

TEST_F(CatalogFixture, ScanWalksDepthFirstInNameOrder)
{
    // Created out of order on purpose, so that the expected sequence cannot come from the order of
    // creation.
    for (const char* f : {"b.zip", "a/z.zip", "a/c/d.zip", "a/b.zip", "c.zip", "0.zip"})
        userFile(f);
    ASSERT_EQ(catalog->scanUserResources(), 1);
    std::vector<std::string> paths;
    for (const CatalogProduct* p : catalog->searchProducts("", 0, 0, 0))
        paths.push_back(p->FileName);
    // Folders are sorted among the files beside them instead of before or after them: "a" comes
    // between 0.zip and b.zip, and inside it "c" comes between b.zip and z.zip.
    EXPECT_EQ(paths, (std::vector<std::string>{
                         ".\\User\\0.zip", ".\\User\\a\\b.zip", ".\\User\\a\\c\\d.zip",
                         ".\\User\\a\\z.zip", ".\\User\\b.zip", ".\\User\\c.zip"}));
}

TEST_F(CatalogFixture, ListProductsComeFirstAndRescansRepeatTheList)
{
    CatalogBuilder b;
    b.product("家具", "客厅", "沙发", named("S-1", "沙发"));
    b.product("家具", "客厅", "沙发", named("S-2", "沙发二"));
    writeList(b);
    userFile("0first.zip");
    userFile("图/a.png");
    // Loading the list also scans User/, so the two user files are expected before any explicit
    // scan.
    ASSERT_EQ(catalog->loadCatalog(), 1);
    const std::vector<std::string> expected = {"S-1", "S-2", "0first", "a"};
    EXPECT_EQ(numbersOf(catalog->searchProducts("", 0, 0, 0)), expected);

    // A rescan replaces the user part and keeps the list part. If it appended instead, "0first"
    // and "a" would appear twice.
    ASSERT_EQ(catalog->scanUserResources(), 1);
    EXPECT_EQ(numbersOf(catalog->searchProducts("", 0, 0, 0)), expected);

    // A new file shows at the next scan, a removed one goes.
    userFile("图/b.png");
    fs::remove(folder() / "User" / "0first.zip");
    ASSERT_EQ(catalog->scanUserResources(), 1);
    EXPECT_EQ(numbersOf(catalog->searchProducts("", 0, 0, 0)), (std::vector<std::string>{"S-1", "S-2", "a", "b"}));
    // Keywords find list and user products alike after the rescan.
    EXPECT_EQ(numbersOf(catalog->searchProducts("沙发二", 0, 0, 0)), (std::vector<std::string>{"S-2"}));
    EXPECT_EQ(numbersOf(catalog->searchProducts("常用图片", 0, 0, 0)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(numbersOf(catalog->searchProducts("本地资源库b", 0, 0, 0)), (std::vector<std::string>{}));
    // The level 3 word, the title and the description match when run together as one keyword. The
    // level 1 word followed directly by the title, in the check before, does not.
    EXPECT_EQ(numbersOf(catalog->searchProducts("常用图片b无", 0, 0, 0)), (std::vector<std::string>{"b"}));
    // Names recorded by earlier scans stay recorded.
    EXPECT_EQ(catalog->isProductRecorded("0first.zip"), 1);
}

TEST_F(CatalogFixture, NoUserFolderLeavesTheListProductsAlone)
{
    CatalogBuilder b;
    b.product("家具", "客厅", "沙发", named("S-1", "沙发"));
    writeList(b);
    ASSERT_EQ(catalog->loadCatalog(), 1);
    // A missing User/ folder counts as a successful scan with nothing found, so callers get 1 and
    // not an error.
    EXPECT_EQ(catalog->scanUserResources(), 1);
    EXPECT_EQ(numbersOf(catalog->searchProducts("", 0, 0, 0)), (std::vector<std::string>{"S-1"}));

    // User/ is a plain file: the same.
    writeBytes(folder() / "User", "not a folder");
    EXPECT_EQ(catalog->scanUserResources(), 1);
    EXPECT_EQ(numbersOf(catalog->searchProducts("", 0, 0, 0)), (std::vector<std::string>{"S-1"}));
}

TEST_F(CatalogFixture, UserNamesAreRecordedWithoutAFileXml)
{
    userFile("m/chair.zip");
    EXPECT_EQ(catalog->loadCatalog(), 0); // no list.xml: nothing scanned
    EXPECT_EQ(catalog->isProductRecorded("chair.zip"), 0);
    ASSERT_EQ(catalog->scanUserResources(), 1);
    // This call returns 0 here, and the name recorded by the scan must survive it. That name is
    // the bare "chair.zip", without its folder "m".
    EXPECT_EQ(catalog->recordProduct("other"), 0);
    EXPECT_EQ(catalog->isProductRecorded("chair.zip"), 1);
}

// Links, loops, unreadable folders and names no record can hold: the scan
// ends, stays inside User/ and lists only what a record can name.
TEST_F(CatalogFixture, OddTreesAreScannedSafely)
{
    const fs::path user = folder() / "User";
    userFile("keep/one.zip");
    userFile("locked/hidden.zip");
    fs::create_directories(folder() / "outside");
    writeBytes(folder() / "outside" / "far.zip", "");
    // Both this link and "up" lead back to User/, as ".." is resolved from the folder holding the
    // link. A scan that followed them would go round in circles.
    fs::create_directory_symlink(user, user / "keep" / "loop");
    fs::create_directory_symlink("..", user / "keep" / "up");
    fs::create_directory_symlink(folder() / "outside", user / "out");
    // A link to a regular file is listed under its own name, although its target lies elsewhere.
    // The folder link "out" is not followed, and the dangling link is left out because its target
    // is never created.
    fs::create_symlink(folder() / "outside" / "far.zip", user / "linked.zip");
    fs::create_symlink(folder() / "outside" / "gone.zip", user / "dangling.zip");
    // Has a product's ending but is no regular file. Opening a pipe for reading would block until
    // a writer came.
    ASSERT_EQ(::mkfifo((user / "pipe.zip").c_str(), 0600), 0);
    writeBytes(user / std::string("\xB0\xA1.zip"), "");       // GB2312 bytes, not UTF-8
    // A backslash is an ordinary character in a POSIX file name, but in FileName it separates
    // folders, so this file could not be told from "slash.zip" in a folder "back".
    writeBytes(user / std::string("back\\slash.zip"), "");
    // A path too long for a 256-byte field, beside one that just fits.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
    // The sum is 7 bytes for ".\User\", 242 for the two folders with their slashes and 4 for
    // ".zip". That leaves 2 for the name, making 255 plus the terminating zero. The next file has
    // 3 letters, comes to 256 and must be skipped.
    userFile(deep + "/" + std::string(255 - 7 - 242 - 4, 'f') + ".zip");
    userFile(deep + "/" + std::string(255 - 7 - 242 - 4 + 1, 'g') + ".zip");
    ::chmod((user / "locked").c_str(), 0);

    ASSERT_EQ(catalog->scanUserResources(), 1);
    std::vector<std::string> paths;
    for (const CatalogProduct* p : catalog->searchProducts("", 0, 0, 0))
        paths.push_back(p->FileName);

    std::vector<std::string> expected = {
        backslashed(deep + "/" + std::string(2, 'f') + ".zip"),
        backslashed("keep/one.zip"),
        backslashed("linked.zip"),
    };
    // Appending at the end keeps the name order, since "locked" sorts after "linked.zip".
    if (::geteuid() == 0) // the superuser reads the locked folder all the same
        expected.push_back(backslashed("locked/hidden.zip"));
    EXPECT_EQ(paths, expected);
    for (const std::string& path : paths)
        EXPECT_LE(path.size(), 255u);
}

/*
 * Builds the files that the catalogue tests read, and loads the library under test. A
 * CatalogBuilder collects products, houses and tag words and renders them as one UTF-8 XML string;
 * writeList puts a declaration in front, and writeText turns the whole into the bytes of the
 * chosen storage. SetUp names a new folder in the environment before it creates the catalogue
 * object, and tests then fill that folder before they ask the object to load. TearDown releases
 * the objects first and removes the folder last.
 */
#include "CatalogTestSupport.h"

#include "CatalogLibrary.h"

#include "ZelPlatform.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace CatalogTest {

CreateZelDataInterfaceFunc factory()
{
    // The lambda runs on the first call only, and its result is kept even when it is null. A
    // failed load is therefore not tried again, and the loader's reason appears just in the test
    // that called first; createCatalog reports a failure of its own for the later ones.
    static CreateZelDataInterfaceFunc create = [] {
        std::string error;
        CreateZelDataInterfaceFunc found = loadCatalogFactory(&error);
        if (!found)
            ADD_FAILURE() << error;
        return found;
    }();
    return create;
}

Zel::ZelDataInterface* createCatalog()
{
    CreateZelDataInterfaceFunc create = factory();
    if (!create) {
        ADD_FAILURE() << "no factory";
        return nullptr;
    }
    Zel::ZelDataInterface* object = nullptr;
    // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void. After a
    // wrong result the object is still returned, and callers check it for null.
    EXPECT_EQ(create(&object), 1);
    return object;
}

// Goes through the text once, so the ampersand of an entity just written is not escaped again:
// a<b&c becomes a&lt;b&amp;c. Bytes of multi-byte UTF-8 characters are all above 0x7F and pass
// unchanged. An apostrophe can stay because element() puts values in double quotes.
std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

std::string element(const std::string& name, const Attrs& attrs, bool empty)
{
    std::string out = "<" + name;
    for (const auto& a : attrs)
        out += " " + a.first + "=\"" + escapeXml(a.second) + "\"";
    return out + (empty ? " />" : ">");
}

} // namespace

CatalogBuilder& CatalogBuilder::product(const std::string& l1, const std::string& l2,
                                        const std::string& l3, Attrs attrs)
{
    products.push_back({l1, l2, l3, std::move(attrs)});
    return *this;
}

CatalogBuilder& CatalogBuilder::house(Attrs attrs)
{
    houses.push_back(std::move(attrs));
    return *this;
}

std::string CatalogBuilder::xml() const
{
    std::string out = "<Zel>\n";
    const CatalogProductEntry* open = nullptr;
    for (const CatalogProductEntry& p : products) {
        int keep = 0; // levels still open that this product shares
        if (open) {
            // Finds the first level that differs. After A/B/C, a product in A/D/C gives keep = 1:
            // Levl_3 and Levl_2 are closed, then both are opened again although the third name is
            // the same, since it now has another parent.
            keep = open->level1 != p.level1 ? 0 : open->level2 != p.level2 ? 1
                 : open->level3 != p.level3 ? 2 : 3;
            for (int level = 3; level > keep; --level)
                out += "</Levl_" + std::to_string(level) + ">\n";
        }
        const std::string* names[] = {&p.level1, &p.level2, &p.level3};
        // Here level counts from 0 while the element names count from 1, so keep = 1 starts with
        // Levl_2 and names[1]. With keep = 3 nothing is opened.
        for (int level = keep; level < 3; ++level)
            out += element("Levl_" + std::to_string(level + 1), {{"Name", *names[level]}}, false) + "\n";
        out += element("Product", p.attrs, true) + "\n";
        open = &p;
    }
    // Each product leaves its three levels open for the next one, so the last set is closed here.
    // Without products none was opened.
    if (open)
        out += "</Levl_3>\n</Levl_2>\n</Levl_1>\n";
    if (withHouse) {
        out += "<House>\n";
        for (const Attrs& h : houses)
            out += element("Product", h, true) + "\n";
        out += "</House>\n";
    }
    if (withTags) {
        out += "<Tags>\n";
        for (const auto& group : tags) {
            out += "<" + group.first + ">";
            for (const std::string& word : group.second)
                out += element("Product", {{"Name", word}}, true);
            out += "</" + group.first + ">\n";
        }
        out += "</Tags>\n";
    }
    return out + "</Zel>\n";
}

Attrs named(const std::string& number, const std::string& name, Attrs more)
{
    Attrs attrs = {{"Numbers", number}, {"ProductName", name}};
    // Appended without a check for repeats: more must not name Numbers or ProductName again, as
    // XML allows an attribute once per element.
    attrs.insert(attrs.end(), more.begin(), more.end());
    return attrs;
}

std::string declaration(Storage storage)
{
    switch (storage) {
    case Storage::Gb2312: return "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n";
    case Storage::Utf8: return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    case Storage::Gb2312NoDecl: break;
    }
    return std::string();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT leaves only this function; the caller carries on with its test marked as
    // failed.
    ASSERT_TRUE(out.good()) << path;
}

void writeText(const fs::path& path, const std::string& utf8, Storage storage)
{
    // Both GB2312 storages give the same bytes here; they differ only in what declaration()
    // returns.
    writeBytes(path, storage == Storage::Utf8 ? utf8 : ZelPlatform::utf8ToGb(utf8));
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, just like an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> numbersOf(const std::vector<CatalogProduct*>& products)
{
    std::vector<std::string> numbers;
    for (const CatalogProduct* p : products)
        numbers.emplace_back(p->Numbers);
    return numbers;
}

void CatalogFixture::SetUp()
{
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter separates the
    // tests within one process.
    m_folder = fs::temp_directory_path()
        / ("zel_catalog_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "cat_list");
    ::setenv(ZEL_CATALOG_FOLDER_ENV, m_folder.c_str(), 1);
    catalog = createCatalog();
    ASSERT_NE(catalog, nullptr);
}

void CatalogFixture::TearDown()
{
    for (Zel::ZelDataInterface* other : m_others)
        other->release();
    // Null when SetUp failed; GoogleTest calls TearDown even then.
    if (catalog)
        catalog->release();
    ::unsetenv(ZEL_CATALOG_FOLDER_ENV);
    // Folders a test made unreadable are opened again so they can go.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator enters a folder on the next increment, so the rights must be added before
        // that. Links are skipped because permissions() would follow them and change their
        // targets.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(m_folder, ec);
}

void CatalogFixture::writeList(const CatalogBuilder& builder, Storage storage)
{
    writeText(listPath(), declaration(storage) + builder.xml(), storage);
}

void CatalogFixture::writeRecords(const std::vector<std::string>& numbers, Storage storage)
{
    std::string xml = declaration(storage) + "<Zel>\n";
    for (const std::string& n : numbers)
        xml += "<File Numbers=\"" + escapeXml(n) + "\" />\n";
    writeText(recordPath(), xml + "</Zel>\n", storage);
}

fs::path CatalogFixture::userFile(const std::string& relative)
{
    fs::path path = m_folder / "User" / relative;
    writeBytes(path, "");
    return path;
}

Zel::ZelDataInterface* CatalogFixture::another()
{
    Zel::ZelDataInterface* object = createCatalog();
    if (object)
        m_others.push_back(object);
    return object;
}

} // namespace CatalogTest

/*
 * Builds the in-memory catalogue from three sources: cat_list/list.xml with products, houses and
 * tags, cat_list/file.xml with recorded numbers, and the files under User/. loadCatalog reads the
 * XML and then runs scanUserResources, which can also be called alone and ends in
 * rebuildProductList; loadTags parses list.xml separately. The owning lists hold the records,
 * while m_products and m_search are views that have to be rebuilt when an owning list changes. New
 * records and their search texts are prepared in local variables and then moved in together, so
 * that text offsets keep matching the shared text pool.
 */
#include "ZelDataManipulation.h"

#include "CatalogText.h"
#include "CatalogXml.h"
#include "ZelPlatform.h"

#include <cstdlib>
#include <cstring>
#include <new>

using ZelCatalog::setField;

namespace Zel {

namespace {

const char* const kLocalLibrary = "本地资源库";

// Levels of the user's files by kind.
struct UserCategory {
    const char* kind;
    int attribute;
    const char* level2;
    const char* level3;
};

// Rows are matched by kind text, so their order does not matter. A file wall.tiff has the kind
// kKindMaterial and gets Attribute 2 with the levels 本地图库 and 常用图片.
const UserCategory kUserCategories[] = {
    {ZelCatalog::kKindModel, 1, "本地模型库", "常用模型"},
    {ZelCatalog::kKindModule, 3, "本地模块库", "常用模块"},
    {ZelCatalog::kKindMaterial, 2, "本地图库", "常用图片"},
};

using ZelCatalog::OwnedProduct;

// The levels come from the enclosing Levl elements, not from the product element itself. TinyXML
// returns null for an absent attribute, so each helper called here, and each level argument, may
// receive null. The text offset and length stay 0 until poolSearchTexts sets them.
std::unique_ptr<OwnedProduct> productFromElement(const TiXmlElement* e, const char* level1,
                                                 const char* level2, const char* level3)
{
    auto owned = std::make_unique<OwnedProduct>();
    CatalogProduct* p = &owned->record;
    setField(p->FileName, e->Attribute("FileName"));
    setField(p->ProductName, e->Attribute("ProductName"));
    setField(p->Levl_1, level1);
    setField(p->Levl_2, level2);
    setField(p->Levl_3, level3);
    setField(p->Supplier, e->Attribute("Supplier"));
    setField(p->Numbers, e->Attribute("Numbers"));
    setField(p->Specifications, e->Attribute("Specifications"));
    p->UnitPrice = ZelCatalog::parsePrice(e->Attribute("UnitPrice"));
    setField(p->Thumbnail, e->Attribute("Thumbnail"));
    setField(p->Description, e->Attribute("Description"));
    p->State = ZelCatalog::stateFromText(e->Attribute("State"));
    p->Attribute = ZelCatalog::attributeFromText(e->Attribute("Attribute"));
    setField(p->pinpai, e->Attribute("pinpai"));
    setField(p->miancengcaizhi, e->Attribute("miancengcaizhi"));
    setField(p->leixing, e->Attribute("leixing"));
    setField(p->fengge, e->Attribute("fengge"));
    setField(p->shiyongfanwei, e->Attribute("shiyongfanwei"));
    setField(p->chandi, e->Attribute("chandi"));
    setField(p->xinghao, e->Attribute("xinghao"));
    setField(p->yanse, e->Attribute("yanse"));
    setField(p->miancenggongyi, e->Attribute("miancenggongyi"));
    setField(p->huawen, e->Attribute("huawen"));
    return owned;
}

std::unique_ptr<CatalogHouse> houseFromElement(const TiXmlElement* e)
{
    auto h = std::make_unique<CatalogHouse>();
    setField(h->Numbers, e->Attribute("Numbers"));
    setField(h->FilePath, e->Attribute("FilePath"));
    setField(h->Name, e->Attribute("Name"));
    setField(h->Category, e->Attribute("Category"));
    setField(h->SerialNumber, e->Attribute("SerialNumber"));
    setField(h->BuildingArea, e->Attribute("BuildingArea"));
    setField(h->SetInsideArea, e->Attribute("SetInsideArea"));
    setField(h->Village, e->Attribute("Village"));
    setField(h->City, e->Attribute("City"));
    setField(h->Area, e->Attribute("Area"));
    setField(h->Price, e->Attribute("Price"));
    setField(h->Address, e->Attribute("Address"));
    setField(h->OpeninTime, e->Attribute("OpeninTime"));
    setField(h->Download, e->Attribute("Download"));
    setField(h->Developers, e->Attribute("Developers"));
    setField(h->Url, e->Attribute("Url"));
    setField(h->Note, e->Attribute("Note"));
    return h;
}

// The title serves as both name and number, so files with equal titles in different folders share
// a number. For .\User\a\chair.zip the name and number are "chair" and the thumbnail is
// "chair.jpg".
std::unique_ptr<OwnedProduct> productFromUserFile(const ZelCatalog::ScanEntry& entry)
{
    auto owned = std::make_unique<OwnedProduct>();
    CatalogProduct* p = &owned->record;
    setField(p->FileName, entry.relativePath.c_str());
    setField(p->ProductName, entry.title.c_str());
    setField(p->Numbers, entry.title.c_str());
    setField(p->Thumbnail, (entry.title + ".jpg").c_str());
    setField(p->Description, "无");
    p->UnitPrice = 0.0f;
    p->State = 0;
    // The scan drops files without a kind, so entry.kind is not null here and matches exactly one
    // row.
    for (const UserCategory& category : kUserCategories) {
        if (std::strcmp(category.kind, entry.kind) == 0) {
            p->Attribute = category.attribute;
            setField(p->Levl_1, kLocalLibrary);
            setField(p->Levl_2, category.level2);
            setField(p->Levl_3, category.level3);
        }
    }
    return owned;
}

// The catalogue's root: the document's first element named "Zel".
const TiXmlElement* rootElement(const ZelCatalog::XmlFile& file)
{
    // The result points into file.document and is valid only while that XmlFile lives.
    return file.document.FirstChildElement("Zel");
}

} // namespace

ZelDataManipulation::ZelDataManipulation(std::string folder)
    : m_folder(std::move(folder))
{
}

ZelDataManipulation::~ZelDataManipulation()
{
    // Records not yet released by clear go with the object.
    clear();
}

std::string ZelDataManipulation::catalogFolder()
{
    const char* chosen = std::getenv(ZEL_CATALOG_FOLDER_ENV);
    // A variable that is set but empty counts as not set.
    std::string folder = chosen && *chosen ? std::string(chosen) : ZelPlatform::programFolder();
    // The other paths are made by plain concatenation, so the slash must be there: /opt/zel
    // becomes /opt/zel/ and then /opt/zel/cat_list/list.xml.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ZelDataManipulation::listPath() const
{
    return m_folder + "cat_list/list.xml";
}

std::string ZelDataManipulation::recordPath() const
{
    return m_folder + "cat_list/file.xml";
}

int ZelDataManipulation::init()
{
    return 1;
}

int ZelDataManipulation::release()
{
    // The destructor calls clear again, which then finds empty containers. After the delete no
    // member may be touched, so the result is a constant.
    clear();
    delete this;
    return 1;
}

void ZelDataManipulation::clear()
{
    // This ends the life of every record, house and tag list handed out so far, so the host must
    // drop its pointers first. m_folder is kept, so loadCatalog can fill the object again.
    m_tags.reset();
    m_categoryResults.clear();
    m_productResults.clear();
    m_products.clear();
    m_search.clear();
    m_searchTexts.clear();
    m_listTextsEnd = 0;
    m_houseResults.clear();
    m_houses.clear();
    m_formerHouses.clear();
    m_userProducts.clear();
    m_listProducts.clear();
    m_scanEntries.clear();
    m_recordedNumbers.clear();
}

// ---- Catalogue file ----------------------------------------------------------

int ZelDataManipulation::loadCatalog()
{
    try {
        // This runs first and reports nothing: without a readable file.xml the load goes on, and
        // the numbers it adds stay even if list.xml then fails.
        readRecordedNumbers();

        ZelCatalog::XmlFile file;
        if (!ZelCatalog::readXmlFile(listPath(), file))
            return 0;
        const TiXmlElement* root = rootElement(file);
        if (!root)
            return 0;

        std::vector<std::unique_ptr<OwnedProduct>> products;
        for (const TiXmlElement* l1 = root->FirstChildElement("Levl_1"); l1;
             l1 = l1->NextSiblingElement("Levl_1")) {
            for (const TiXmlElement* l2 = l1->FirstChildElement("Levl_2"); l2;
                 l2 = l2->NextSiblingElement("Levl_2")) {
                for (const TiXmlElement* l3 = l2->FirstChildElement("Levl_3"); l3;
                     l3 = l3->NextSiblingElement("Levl_3")) {
                    for (const TiXmlElement* e = l3->FirstChildElement("Product"); e;
                         e = e->NextSiblingElement("Product"))
                        products.push_back(productFromElement(e, l1->Attribute("Name"),
                                                              l2->Attribute("Name"),
                                                              l3->Attribute("Name")));
                }
            }
        }

        std::vector<std::unique_ptr<CatalogHouse>> houses;
        // Houses have no levels: their Product elements lie directly under the first House
        // element.
        if (const TiXmlElement* house = root->FirstChildElement("House")) {
            for (const TiXmlElement* e = house->FirstChildElement("Product"); e;
                 e = e->NextSiblingElement("Product"))
                houses.push_back(houseFromElement(e));
        }

        // The new products' search texts go after the list.xml texts held so far.
        std::string texts = m_searchTexts.substr(0, m_listTextsEnd);
        // The substr above cuts off the user-file texts, which scanUserResources appends afresh
        // later. If the list.xml texts take 100 bytes, the first new product gets offset 100,
        // which stays right once the pools are swapped.
        poolSearchTexts(products, texts);
        // Reserving here means the push_backs below cannot reallocate, and moving a unique_ptr
        // does not throw, so no exception can leave the lists half changed.
        m_listProducts.reserve(m_listProducts.size() + products.size());
        m_formerHouses.reserve(m_formerHouses.size() + m_houses.size());

        // Everything is read: only now does the object change.
        for (auto& p : products)
            m_listProducts.push_back(std::move(p));
        // Houses are replaced by each load, whereas list.xml products add up until clear.
        for (auto& h : m_houses)
            m_formerHouses.push_back(std::move(h));
        m_houses = std::move(houses);
        m_houseResults.clear();
        m_searchTexts.swap(texts);
        // At this point the pool holds list.xml texts only, so its size is the boundary that the
        // next scan cuts back to.
        m_listTextsEnd = m_searchTexts.size();
    } catch (const std::exception&) {
        return 0;
    }
    // The new list.xml products reach m_products and m_search only through the rebuild at the end
    // of this scan.
    return scanUserResources() != 0 ? 1 : 0;
}

CatalogTags* ZelDataManipulation::loadTags()
{
    // Each row ties a child element of Tags to the list it fills, so a new group needs a member in
    // CatalogTags and a row here.
    static const std::pair<const char*, std::vector<std::string> CatalogTags::*> groups[] = {
        {"pinpai", &CatalogTags::pinpai},
        {"fengge", &CatalogTags::fengge},
        {"fanwei", &CatalogTags::fanwei},
        {"secai", &CatalogTags::secai},
        {"huawen", &CatalogTags::huawen},
        {"miancengcaizhi", &CatalogTags::miancengcaizhi},
        {"miancenggongyi", &CatalogTags::miancenggongyi},
        {"chandi", &CatalogTags::chandi},
        {"leixing", &CatalogTags::leixing},
        {"jiage", &CatalogTags::jiage},
        {"jiajuleixing", &CatalogTags::jiajuleixing},
        {"dengjuleixing", &CatalogTags::dengjuleixing},
        {"zhuangshipinleixing", &CatalogTags::zhuangshipinleixing},
        {"qitaleixing", &CatalogTags::qitaleixing},
        {"mudibanleixing", &CatalogTags::mudibanleixing},
        {"buliaoleixing", &CatalogTags::buliaoleixing},
        {"guahualeixing", &CatalogTags::guahualeixing},
    };
    try {
        ZelCatalog::XmlFile file;
        if (!ZelCatalog::readXmlFile(listPath(), file))
            return nullptr;
        const TiXmlElement* root = rootElement(file);
        if (!root)
            return nullptr;
        // The new record is made before the old one goes, so the two differ.
        auto tags = std::make_unique<CatalogTags>();
        // Without a Tags element the caller gets a record with empty lists, not null; a missing
        // group likewise leaves just its own list empty.
        if (const TiXmlElement* tagsElement = root->FirstChildElement("Tags")) {
            for (const auto& group : groups) {
                const TiXmlElement* g = tagsElement->FirstChildElement(group.first);
                for (const TiXmlElement* e = g ? g->FirstChildElement("Product") : nullptr; e;
                     e = e->NextSiblingElement("Product")) {
                    // A Product without a Name still adds an empty text, so list positions match
                    // the element order.
                    const char* name = e->Attribute("Name");
                    ((*tags).*group.second).emplace_back(name ? name : "");
                }
            }
        }
        // The record returned by an earlier call is destroyed here. When the call fails before
        // this, the earlier one stays valid.
        m_tags = std::move(tags);
    } catch (const std::exception&) {
        return nullptr;
    }
    return m_tags.get();
}

// ---- Recorded numbers -----------------------------------------------------------

void ZelDataManipulation::readRecordedNumbers()
{
    ZelCatalog::XmlFile file;
    if (!ZelCatalog::readXmlFile(recordPath(), file))
        return;
    const TiXmlElement* root = rootElement(file);
    if (!root)
        return;
    // The numbers are collected apart first, so an exception while reading them leaves
    // m_recordedNumbers as it was.
    std::vector<std::string> numbers;
    for (const TiXmlElement* e = root->FirstChildElement("File"); e;
         e = e->NextSiblingElement("File")) {
        if (const char* number = e->Attribute("Numbers"))
            numbers.emplace_back(number);
    }
    m_recordedNumbers.insert(m_recordedNumbers.end(), numbers.begin(), numbers.end());
}

int ZelDataManipulation::recordProduct(const char* number)
{
    if (!number || !ZelPlatform::isValidUtf8(number))
        return 0;
    try {
        ZelCatalog::XmlFile file;
        // The file has to exist already: a missing or unreadable file.xml gives 0 and is not
        // created here.
        if (!ZelCatalog::readXmlFile(recordPath(), file))
            return 0;
        TiXmlElement* root = file.document.FirstChildElement("Zel");
        if (!root) {
            // A document of another kind is left as it is.
            if (file.document.RootElement())
                return 0;
            // The document takes ownership of the new element and deletes it with itself.
            root = file.document.LinkEndChild(new TiXmlElement("Zel"))->ToElement();
        }
        bool added = false;
        // The check covers names added by the user-folder scan too, so such a number gets no File
        // element. The file is still written back and the call returns 1.
        if (!isProductRecorded(number)) {
            auto* element = new TiXmlElement("File");
            element->SetAttribute("Numbers", number);
            root->LinkEndChild(element);
            added = true;
        }
        if (!ZelCatalog::writeXmlFile(recordPath(), file))
            return 0;
        // Memory follows the file: the number counts as recorded only after the write has
        // succeeded.
        if (added)
            m_recordedNumbers.emplace_back(number);
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

int ZelDataManipulation::isProductRecorded(const char* number)
{
    if (!number)
        return 0;
    // The comparison is exact, case included, and stops at the first match, so duplicates in the
    // list do no harm.
    for (const std::string& recorded : m_recordedNumbers) {
        if (recorded == number)
            return 1;
    }
    return 0;
}

// ---- User folder ----------------------------------------------------------------

int ZelDataManipulation::scanUserResources()
{
    std::vector<ZelCatalog::ScanEntry> entries = ZelCatalog::scanUserFolder(m_folder);
    std::vector<std::unique_ptr<OwnedProduct>> products;
    products.reserve(entries.size());
    for (const ZelCatalog::ScanEntry& entry : entries)
        products.push_back(productFromUserFile(entry));
    std::string texts = m_searchTexts.substr(0, m_listTextsEnd);
    poolSearchTexts(products, texts);
    // Room is made before the old records go, so the appends below do not reallocate the list.
    m_recordedNumbers.reserve(m_recordedNumbers.size() + entries.size());

    // The records of the previous scan go; results that pointed at them too.
    m_productResults.clear();
    m_categoryResults.clear();
    // The old user records die here while m_products and m_search still point at them, so
    // rebuildProductList must run before the next query.
    m_userProducts = std::move(products);
    m_scanEntries = std::move(entries);
    m_searchTexts.swap(texts);
    for (const ZelCatalog::ScanEntry& entry : m_scanEntries) {
        // The name is recorded as the title and the last four characters of
        // the path: chair.zip stays chair.zip, wall.tiff becomes walltiff.
        const std::string& path = entry.relativePath;
        m_recordedNumbers.push_back(entry.title + path.substr(path.size() - 4));
    }
    rebuildProductList();
    return 1;
}

void ZelDataManipulation::rebuildProductList()
{
    m_products.clear();
    m_search.clear();
    m_products.reserve(m_listProducts.size() + m_userProducts.size());
    m_search.reserve(m_products.capacity());
    // The order sets the result order, list.xml products before user files, and pushing to both
    // lists in one pass keeps their indexes equal.
    for (const auto* owners : {&m_listProducts, &m_userProducts}) {
        for (const auto& owned : *owners) {
            CatalogProduct* p = &owned->record;
            m_products.push_back(p);
            // The entry stores a position in m_searchTexts and not a pointer, because the pool's
            // buffer is replaced on every load and scan.
            m_search.push_back({p, owned->textOffset, owned->textLength, p->UnitPrice,
                                ZelCatalog::sizeValue(p->miancengcaizhi), p->miancengcaizhi[0] == '\0'});
        }
    }
}

void ZelDataManipulation::poolSearchTexts(
    const std::vector<std::unique_ptr<ZelCatalog::OwnedProduct>>& products, std::string& texts)
{
    for (const auto& owned : products) {
        // Offsets count from the start of the whole pool, not from this batch. With 100 bytes
        // present and a first text of 30, the first product gets offset 100 and length 30, the
        // next one offset 130.
        owned->textOffset = texts.size();
        ZelCatalog::appendSearchText(owned->record, texts);
        owned->textLength = texts.size() - owned->textOffset;
    }
}

} // namespace Zel

extern "C" ZEL_DATAINTERFACE_EXPORT int CreateZelDataInterface(Zel::ZelDataInterface** out)
{
    // The caller must pass a pointer that is set to null; one already in use is refused, so an
    // existing object is not overwritten.
    if (!out || *out)
        return 0;
    try {
        *out = new Zel::ZelDataManipulation(Zel::ZelDataManipulation::catalogFolder());
    } catch (...) {
        // Exceptions must not cross the C boundary. *out is assigned only after construction
        // succeeds, so it is still null here.
        return 0;
    }
    return 1;
}

// Category, product, search and house queries: each one linear pass over its
// list, keeping the list's order.
#include "CatalogText.h"
#include "ZelDataManipulation.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace Zel {

namespace {

// Compares byte for byte, so case matters. Neither text may be null; the callers test their
// arguments first.
bool same(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

} // namespace

std::vector<char*> ZelDataManipulation::getCategoryNames(const char* level1, const char* level2)
{
    m_categoryResults.clear();
    // The views point into the product records instead of copying names. That holds because the
    // set lives only for this call, while the records stay in place.
    std::unordered_set<std::string_view> seen;
    for (CatalogProduct* p : m_products) {
        char* name = nullptr;
        if (level1 && level2) {
            if (same(p->Levl_1, level1) && same(p->Levl_2, level2))
                name = p->Levl_3;
        } else if (level1) {
            if (same(p->Levl_1, level1))
                name = p->Levl_2;
        } else {
            // Reached whenever level1 is null, even if level2 is given.
            name = p->Levl_1;
        }
        // insert reports true only for the first occurrence: the names A, B, A give A, B. An empty
        // name counts like any other.
        if (name && seen.insert(std::string_view(name)).second)
            m_categoryResults.push_back(name);
    }
    return m_categoryResults;
}

std::vector<CatalogProduct*> ZelDataManipulation::getProducts(const char* level1, const char* level2,
                                                              const char* level3)
{
    // searchProducts fills the same member list. Callers get a copy of the list, so a later query
    // does not change a result they hold, though the products it points to are shared.
    m_productResults.clear();
    if (level1 && level2 && level3) {
        for (CatalogProduct* p : m_products) {
            if (same(p->Levl_1, level1) && same(p->Levl_2, level2) && same(p->Levl_3, level3))
                m_productResults.push_back(p);
        }
    }
    return m_productResults;
}

CatalogProduct* ZelDataManipulation::findProduct(const char* number)
{
    if (!number)
        return nullptr;
    // When several products carry the number, the earliest in the list wins.
    for (CatalogProduct* p : m_products) {
        if (same(p->Numbers, number))
            return p;
    }
    return nullptr;
}

std::vector<CatalogProduct*> ZelDataManipulation::searchProducts(const char* keywords, float minPrice,
                                                                 float maxPrice, int sizeClass)
{
    m_productResults.clear();
    // An empty word occurs in every text, so only the others need looking for.
    std::vector<std::string> words;
    // Two blanks in a row, as in "oak  table", give "oak", "" and "table"; the empty word is
    // dropped. With no words left, the text test passes for every entry.
    for (std::string& word : ZelCatalog::splitKeywords(keywords)) {
        if (!word.empty())
            words.push_back(std::move(word));
    }
    // The number tests come first because they are cheap; the text is searched only for entries
    // that pass both.
    for (const ZelCatalog::SearchEntry& entry : m_search) {
        if (!ZelCatalog::passesSizeClass(sizeClass, entry.sizeValue, entry.sizeTextEmpty))
            continue;
        // A maxPrice of 0 or less switches off the lower bound as well: with minPrice 100 and
        // maxPrice 0, a price of 20 passes. Otherwise both bounds are inclusive.
        if (!(maxPrice <= 0.0f || (minPrice <= entry.price && entry.price <= maxPrice)))
            continue;
        // An entry locates its text in the shared buffer by offset and length. The search is
        // bounded by that length, not by a NUL, so a match cannot run past the entry's text.
        const char* text = m_searchTexts.data() + entry.textOffset;
        bool all = true;
        for (const std::string& word : words) {
            if (!::memmem(text, entry.textLength, word.data(), word.size())) {
                all = false;
                break;
            }
        }
        if (all)
            m_productResults.push_back(entry.product);
    }
    return m_productResults;
}

std::vector<CatalogHouse*> ZelDataManipulation::getHouses(const char* category)
{
    m_houseResults.clear();
    if (category) {
        for (const auto& h : m_houses) {
            // The result holds plain pointers; m_houses keeps ownership.
            if (same(h->Category, category))
                m_houseResults.push_back(h.get());
        }
    }
    return m_houseResults;
}

CatalogHouse* ZelDataManipulation::findHouse(const char* number)
{
    if (!number)
        return nullptr;
    for (const auto& h : m_houses) {
        if (same(h->Numbers, number))
            return h.get();
    }
    return nullptr;
}

} // namespace Zel

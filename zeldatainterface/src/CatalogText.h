// Conversions of catalogue texts into record fields and the small parsers
// the product search uses.
#pragma once

#include "ZelDataInterface.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ZelCatalog {

// Copies a UTF-8 text into a char field of the given width: at most
// width - 1 bytes, cut at a character boundary, always NUL-terminated.
// A null text gives an empty field.
void copyField(char* field, std::size_t width, const char* text);

template <std::size_t N>
inline void setField(char (&field)[N], const char* text)
{
    copyField(field, N, text);
}

// Decimal number at the start of the text (leading white space skipped);
// 0 when the text starts with no number or the number is not finite.
float parsePrice(const char* text);

// Size value of a size text such as "60x40": the larger of the integer at its
// start and the integer right after its first lower-case 'x'; 0 without 'x'.
int sizeValue(const char* sizeText);

// Whether a product passes the size class of a search, from its size value
// and whether its size text is empty. Inline: a search asks it per product.
inline bool passesSizeClass(int sizeClass, int value, bool sizeTextEmpty)
{
    switch (sizeClass) {
    case 0:
        return true;
    case -1:
        return sizeTextEmpty;
    case 30:
        return value <= 30;
    case 50:
        return value > 30 && value <= 50;
    case 80:
        return value > 50 && value <= 80;
    case 100:
        return value > 80 && value <= 100;
    case 1000:
        return value > 100;
    default:
        return false;
    }
}

// Appends the texts of a product that keywords are looked for in, joined
// without separators: name, the three levels, supplier, number,
// specifications, description and the tag texts other than the size.
void appendSearchText(const CatalogProduct& product, std::string& text);

// Keywords cut at every single space; an empty text gives one empty word.
std::vector<std::string> splitKeywords(const char* keywords);

// "在售" -> 1, anything else 0.
int stateFromText(const char* text);
// "模型" -> 1, "材质" -> 2, "模块" -> 3, anything else 0.
int attributeFromText(const char* text);

} // namespace ZelCatalog

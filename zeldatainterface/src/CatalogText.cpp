/*
 * Turns catalogue texts into fixed-width fields, numbers and codes, and prepares both sides of a
 * keyword search. appendSearchText builds the text to search in, and splitKeywords cuts the words
 * to look for. Bad input raises no error: null or unreadable text ends as an empty field, a 0 or
 * an empty word, so callers cannot tell a missing number from a real zero.
 */
#include "CatalogText.h"

#include "ZelPlatform.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace ZelCatalog {

void copyField(char* field, std::size_t width, const char* text)
{
    if (width == 0)
        return;
    std::size_t length = text ? std::strlen(text) : 0;
    // The last byte is reserved for the NUL. For a width of 32, twelve 3-byte characters (36
    // bytes) are cut to ten, 30 bytes, since 31 would split one.
    if (length >= width) {
        std::string cut = ZelPlatform::truncateUtf8(std::string(text, length), width - 1);
        length = cut.size();
        std::memcpy(field, cut.data(), length);
    } else if (length > 0) {
        std::memcpy(field, text, length);
    }
    field[length] = '\0';
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skipBlanks(const char* p)
{
    while (isBlank(*p))
        ++p;
    return p;
}

// Decimal integer with optional blanks and sign; 0 without digits, held to
// the range of int.
int leadingInt(const char* p)
{
    p = skipBlanks(p);
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // Stops growing once the value exceeds INT_MAX, so it stays below 21474836480 and cannot
        // overflow long long. The remaining digits are still stepped over.
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

float parsePrice(const char* text)
{
    if (!text)
        return 0.0f;
    const char* p = skipBlanks(text);
    // from_chars accepts a minus but no plus, so the plus is skipped here. In "+-5" it stays, and
    // the text gives 0.
    if (*p == '+' && p[1] != '-')
        ++p;
    double value = 0.0;
    auto result = std::from_chars(p, p + std::strlen(p), value);
    if (result.ec != std::errc())
        return 0.0f;
    float price = static_cast<float>(value);
    // from_chars reads "inf" and "nan" without an error, so they are turned into 0 here.
    return std::isfinite(price) ? price : 0.0f;
}

int sizeValue(const char* sizeText)
{
    if (!sizeText)
        return 0;
    const char* x = std::strchr(sizeText, 'x');
    if (!x)
        return 0;
    // "60x40" gives 60 and 40, so 60. "x75" has no digits before the x, which counts as 0, so 75.
    int first = leadingInt(sizeText);
    int second = leadingInt(x + 1);
    return first > second ? first : second;
}

void appendSearchText(const CatalogProduct& p, std::string& text)
{
    // The order matters: with no separator, a keyword can match across the end of one field and
    // the start of the next.
    const char* const fields[] = {
        p.ProductName, p.Levl_1, p.Levl_2, p.Levl_3, p.Supplier, p.Numbers,
        p.Specifications, p.Description, p.pinpai, p.leixing, p.fengge,
        p.shiyongfanwei, p.chandi, p.xinghao, p.yanse, p.miancenggongyi, p.huawen};
    for (const char* field : fields)
        text.append(field);
}

std::vector<std::string> splitKeywords(const char* keywords)
{
    std::vector<std::string> words;
    const char* p = keywords ? keywords : "";
    for (;;) {
        const char* space = std::strchr(p, ' ');
        if (!space) {
            words.emplace_back(p);
            return words;
        }
        // A blank at the end leaves p at the NUL, so the next round adds a final empty word.
        words.emplace_back(p, static_cast<std::size_t>(space - p));
        p = space + 1;
    }
}

int stateFromText(const char* text)
{
    return text && std::strcmp(text, "在售") == 0 ? 1 : 0;
}

int attributeFromText(const char* text)
{
    if (!text)
        return 0;
    if (std::strcmp(text, "模型") == 0)
        return 1;
    if (std::strcmp(text, "材质") == 0)
        return 2;
    if (std::strcmp(text, "模块") == 0)
        return 3;
    return 0;
}

} // namespace ZelCatalog

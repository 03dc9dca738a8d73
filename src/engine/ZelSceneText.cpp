/*
 * Converts names and numbers between file text and memory, and tests names. The parsers share one
 * lazily created locale object, while formatting goes through to_chars and needs none. The
 * name-fitting functions build on each other: cutNameToFit shortens until nameFits agrees, and
 * nameFits converts to the stored form only when the name is not plain ASCII.
 */
#include "ZelSceneText.h"

#include "ZelPlatform.h"

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace ZelCore {

namespace {

locale_t cLocale()
{
    // Built on the first call and kept for the life of the process, so parsing a number neither
    // creates a locale nor switches the current one.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool onlyBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return *p == '\0';
}

} // namespace

bool isAscii(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

std::string storedToUtf8(const std::string& stored)
{
    if (isAscii(stored.data(), stored.size()))
        return stored;
    return ZelPlatform::gbToUtf8(stored);
}

std::string utf8ToStored(const std::string& utf8)
{
    if (isAscii(utf8.data(), utf8.size()))
        return utf8;
    return ZelPlatform::utf8ToGb(utf8);
}

bool isFiniteReal(double value)
{
    return std::isfinite(value);
}

std::size_t formatRealInto(char (&buf)[kRealTextRoom], double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // Fixed notation with six decimals, exactly rounded: the bytes "%f"
    // gives in the C locale.
    const std::to_chars_result r = std::to_chars(buf, buf + kRealTextRoom, value,
                                                 std::chars_format::fixed, 6);
    // to_chars writes no terminating zero, so callers must use this length. The longest text,
    // -DBL_MAX, takes 1 + 309 + 1 + 6 = 317 of the 320 bytes.
    return static_cast<std::size_t>(r.ptr - buf);
}

std::string formatReal(double value)
{
    char buf[kRealTextRoom];
    return std::string(buf, formatRealInto(buf, value));
}

bool parseReal(const char* text, float& out)
{
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = strtod_l(text, &end, cLocale());
    // An empty text leaves end at text. "1.5 " passes, "1.5x" does not. The range test must
    // precede the cast, as "1e39" fits a double but no float.
    if (end == text || !onlyBlanks(end) || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return false;
    out = static_cast<float>(v);
    return true;
}

bool parseInt(const char* text, int& out)
{
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = strtol_l(text, &end, 10, cLocale());
    // On overflow strtol_l returns the limit of long, which passes the int comparisons where long
    // has 32 bits; only ERANGE, with errno cleared beforehand, tells it apart.
    if (end == text || !onlyBlanks(end) || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

double leadingReal(const std::string& text)
{
    const char* p = text.c_str();
    char* end = nullptr;
    const double v = strtod_l(p, &end, cLocale());
    // Trailing text is ignored: "12abc" gives 12, while "1e999" overflows to infinity and gives 0.
    if (end == p || !std::isfinite(v))
        return 0.0;
    return v;
}

bool nameFits(const std::string& utf8, std::size_t storedCapacity)
{
    if (utf8.find('\0') != std::string::npos)
        return false;
    if (isAscii(utf8.data(), utf8.size()))
        return utf8.size() + 1 <= storedCapacity;
    // Both limits matter: for capacity 32 the UTF-8 form may have 46 bytes and the stored form 31.
    // The cheap size test runs first and can spare the conversion.
    return utf8.size() + 1 <= nameRoom(storedCapacity)
        && ZelPlatform::utf8ToGb(utf8).size() + 1 <= storedCapacity;
}

std::string cutNameToFit(const std::string& utf8, std::size_t storedCapacity)
{
    std::string cut = utf8.substr(0, utf8.find('\0'));
    cut = ZelPlatform::truncateUtf8(cut, nameRoom(storedCapacity) - 1);
    // The first cut only meets the UTF-8 limit. A 40-letter ASCII name for capacity 32 passes it
    // whole, then shrinks here to 31.
    while (!cut.empty() && !nameFits(cut, storedCapacity))
        cut = ZelPlatform::truncateUtf8(cut, cut.size() - 1);
    return cut;
}

bool isReservedGroupName(const std::string& group)
{
    static const char* const reserved[] = {
        "General", "Internal", "OgreInternal", "Autodetect", "OgreAutodetect",
        "EditorResources", "tempPic", "ProjectResources",
    };
    if (group.empty())
        return true;
    const std::string lower = ZelPlatform::toLowerAscii(group);
    for (const char* r : reserved)
        if (lower == ZelPlatform::toLowerAscii(r))
            return true;
    return false;
}

bool isZipName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    // The comparison is case-sensitive: "a.zip" passes, "a.ZIP" does not.
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "zip") == 0;
}

std::string besideSceneFile(const std::string& sceneFile, const std::string& name)
{
    const std::size_t slash = sceneFile.rfind('/');
    return slash == std::string::npos ? name : sceneFile.substr(0, slash + 1) + name;
}

} // namespace ZelCore

/*
 * Shifts picture bytes by a repeating key and back again, behind a marker that identifies such
 * content. Settings begin as the built-in defaults, and a profile value replaces its default only
 * if valid() accepts it. unscramble() relies on hasScrambleMarker(), so content without the marker
 * is left as it is; with the same valid settings it undoes scramble().
 */
#include "ZelScrambler.h"

#include "ZelPlatform.h"
#include "ZelSceneText.h"

#include <cstring>

namespace ZelCore {

namespace {

// "TIRNAVEL-SCRAMBLED" followed by "加密图片" in GB2312: 18 + 8 bytes.
const char kDefaultMarker[] = "TIRNAVEL-SCRAMBLED\xBC\xD3\xC3\xDC\xCD\xBC\xC6\xAC";
const char kDefaultKey[] = "Qv7#pLw2Zr9!kT4mXe8sN";

static_assert(sizeof(kDefaultMarker) - 1 == kScrambleMarkerBytes, "marker size");
static_assert(sizeof(kDefaultKey) - 1 == kScrambleKeyChars, "key size");

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool ScramblerSettings::valid() const
{
    if (marker.size() != kScrambleMarkerBytes || key.size() != kScrambleKeyChars)
        return false;
    for (char c : key)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

ScramblerSettings defaultScramblerSettings()
{
    return ScramblerSettings{kDefaultMarker, kDefaultKey};
}

ScramblerSettings scramblerSettingsFromProfile(const std::string& iniPath)
{
    const ScramblerSettings defaults = defaultScramblerSettings();
    ScramblerSettings s = defaults;
    const std::string marker = ZelPlatform::getProfileString("Scrambler", "marker", "", iniPath);
    const std::string key = ZelPlatform::getProfileString("Scrambler", "key", "", iniPath);
    // The conversion comes before the size check, so the 26 bytes are counted in the stored code
    // page and not in UTF-8.
    if (!marker.empty())
        s.marker = utf8ToStored(marker);
    if (!key.empty())
        s.key = key;
    // Marker and key are tested separately, each beside a default partner. A 10-byte marker
    // therefore falls back to its default while a good key from the same profile is kept.
    ScramblerSettings check = defaults;
    check.marker = s.marker;
    if (!check.valid())
        s.marker = defaults.marker;
    check = defaults;
    check.key = s.key;
    if (!check.valid())
        s.key = defaults.key;
    return s;
}

bool hasScrambleMarker(const char* data, std::size_t length, const ScramblerSettings& s)
{
    if (!data || s.marker.empty() || length < s.marker.size())
        return false;
    // Folding touches A to Z alone, so marker bytes above 0x7F must match exactly.
    for (std::size_t i = 0; i < s.marker.size(); ++i)
        if (lowerAscii(data[i]) != lowerAscii(s.marker[i]))
            return false;
    return true;
}

void unscramble(std::vector<char>& bytes, const ScramblerSettings& s)
{
    if (s.key.empty() || !hasScrambleMarker(bytes.data(), bytes.size(), s))
        return;
    const std::size_t m = s.marker.size();
    const std::size_t k = s.key.size();
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(m));
    // The key starts at the first byte after the marker, so the erase has to come first. The
    // result wraps at 256: 0x10 less key byte 0x30 gives 0xE0, and scramble() turns 0xE0 plus 0x30
    // back into 0x10.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i])
                                     - static_cast<unsigned char>(s.key[i % k]));
}

std::vector<char> scramble(const std::vector<char>& picture, const ScramblerSettings& s)
{
    std::vector<char> out(s.marker.begin(), s.marker.end());
    out.reserve(out.size() + picture.size());
    const std::size_t k = s.key.size();
    for (std::size_t i = 0; i < picture.size(); ++i)
        out.push_back(static_cast<char>(static_cast<unsigned char>(picture[i])
                                        + (k ? static_cast<unsigned char>(s.key[i % k]) : 0)));
    return out;
}

} // namespace ZelCore

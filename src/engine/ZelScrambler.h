// The scrambler of picture files in the product library: a scrambled file
// starts with a fixed 26-byte marker, after which every byte of the picture
// is raised by one byte of a repeating 21-character key. Marker and key are
// settings; their default values live in ZelScrambler.cpp and nowhere else.
#pragma once

#include <string>
#include <vector>

namespace ZelCore {

constexpr std::size_t kScrambleMarkerBytes = 26;
constexpr std::size_t kScrambleKeyChars = 21;

struct ScramblerSettings {
    std::string marker;   // 26 bytes, text in the stored code page
    std::string key;      // 21 ASCII characters

    // Both have their fixed sizes and the key is printable ASCII.
    bool valid() const;
};

ScramblerSettings defaultScramblerSettings();
// Reads [Scrambler] "marker" (UTF-8 text) and "key" from an ini file; any
// missing or unusable value keeps its default.
ScramblerSettings scramblerSettingsFromProfile(const std::string& iniPath);

// True when the bytes begin with the marker (ASCII letters compared
// without case).
bool hasScrambleMarker(const char* data, std::size_t length, const ScramblerSettings& s);
// The picture bytes of a file's content: unscrambled when it carries the
// marker, else unchanged. Works in place.
void unscramble(std::vector<char>& bytes, const ScramblerSettings& s);
// A scrambled file's content for the picture bytes.
std::vector<char> scramble(const std::vector<char>& picture, const ScramblerSettings& s);

} // namespace ZelCore

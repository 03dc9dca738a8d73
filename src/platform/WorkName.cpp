#include "WorkName.h"

namespace ZelPlatform {

namespace {

// The code point starting at `at` (moving `at` past it), or -1 when the
// bytes there are no well-formed UTF-8: a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate or a value past U+10FFFF.
long nextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    long value = 0;
    long smallest = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return -1;
    }
    if (at + length > text.size())
        return -1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return -1;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    at += length;
    return value;
}

bool isControl(long c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Unicode's White_Space characters (the controls among them are refused
// before this is asked).
bool isWhiteSpace(long c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
        || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The marks that set or turn the direction of the text around them (the
// Arabic letter mark, the left-to-right and right-to-left marks, the
// embeddings, overrides and isolates and their ends).
bool isDirectionControl(long c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Unicode's Default_Ignorable_Code_Point characters: drawn as nothing (the
// zero-width space and joiners, the word joiner, the byte order mark, the
// soft hyphen, variation selectors, fillers, tags).
bool isInvisible(long c)
{
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5
        || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF
        || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3)
        || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

} // namespace

WorkNameFault workNameFault(std::string_view utf8)
{
    std::size_t characters = 0;
    bool onlySpace = true;
    bool nothingShows = true;
    bool turnsDirection = false;
    for (std::size_t at = 0; at < utf8.size();) {
        const long c = nextCodePoint(utf8, at);
        if (c < 0 || isControl(c))
            return WorkNameFault::BadCharacter;
        turnsDirection = turnsDirection || isDirectionControl(c);
        onlySpace = onlySpace && isWhiteSpace(c);
        nothingShows = nothingShows && (isWhiteSpace(c) || isInvisible(c));
        ++characters;
    }
    if (turnsDirection)
        return WorkNameFault::DirectionControl;
    if (onlySpace)
        return WorkNameFault::Empty;
    if (nothingShows)
        return WorkNameFault::Invisible;
    if (characters > kWorkNameMaxChars)
        return WorkNameFault::TooLong;
    return WorkNameFault::None;
}

} // namespace ZelPlatform

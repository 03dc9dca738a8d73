// The one rule for the name a work is listed under on the service: the
// add-my-work page takes a name only by it, and the program shows a name the
// service reports as a house's title only by it. The name is a title and
// nothing else: it is never joined to a folder, so quotes, "<", "/" and the
// like are all allowed in it.
#pragma once

#include <cstddef>
#include <string_view>

namespace ZelPlatform {

// The longest work name, in characters (Unicode code points, not bytes).
constexpr std::size_t kWorkNameMaxChars = 100;

// Why a text is no work name.
enum class WorkNameFault {
    None,             // a work name
    Empty,            // empty, or white space only
    Invisible,        // nothing of it shows: white space and invisible characters only
    TooLong,          // more than kWorkNameMaxChars characters
    BadCharacter,     // not valid UTF-8, or a control character in it
    DirectionControl, // a character that turns the direction of the text shown
};

// What is wrong with `utf8` as a work name (None when nothing is), asked in
// this order: a text that is not valid UTF-8 or holds a control character
// (U+0000 to U+001F, U+007F to U+009F) is BadCharacter; one that holds a
// direction control (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069), which makes "abc" U+202E "gpj.exe" show as "abcexe.jpg", is
// DirectionControl; one of white space only (Unicode's, U+3000 included) is
// Empty; one that shows nothing else (white space and Unicode's default
// ignorable characters: U+200B, U+2060, U+FEFF, U+00AD, variation selectors
// and the like) is Invisible; then TooLong.
WorkNameFault workNameFault(std::string_view utf8);

// True when `utf8` is a work name: valid UTF-8 without control or direction
// characters, at least one character that shows, at most kWorkNameMaxChars
// characters.
inline bool isWorkName(std::string_view utf8)
{
    return workNameFault(utf8) == WorkNameFault::None;
}

} // namespace ZelPlatform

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
    None,         // a work name
    Empty,        // empty, or white space only
    TooLong,      // more than kWorkNameMaxChars characters
    BadCharacter, // not valid UTF-8, or a control character in it
};

// What is wrong with `utf8` as a work name (None when nothing is). A text
// that is not valid UTF-8 or holds a control character (U+0000 to U+001F,
// U+007F to U+009F) is BadCharacter whatever its length; white space is
// Unicode's (U+3000 included).
WorkNameFault workNameFault(std::string_view utf8);

// True when `utf8` is a work name: not empty or white space only, at most
// kWorkNameMaxChars characters, valid UTF-8, no control characters.
inline bool isWorkName(std::string_view utf8)
{
    return workNameFault(utf8) == WorkNameFault::None;
}

} // namespace ZelPlatform

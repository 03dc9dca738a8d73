// The rule for a work's name, shared by the service's add-my-work form and
// the program's titles.
#include "WorkName.h"

#include <gtest/gtest.h>

#include <string>

using ZelPlatform::WorkNameFault;

namespace {

// Repeats a whole UTF-8 sequence, which std::string(n, c) cannot do because it repeats a single
// byte.
std::string repeated(const std::string& piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// Several rows break two rules at once and so fix which fault is reported. A bad character wins
// over a direction control, over excess length and over a blank name; a direction control wins
// over excess length and over an invisible name. Reordering the checks in workNameFault can
// therefore fail rows whose names are still refused.
TEST(WorkName, ATitleOfAtMostAHundredCharactersThatShowsWithoutControlOrDirectionCharacters)
{
    using namespace std::string_literals;
    // Length counts code points, not bytes: 100 times 中 is 300 bytes and passes, 101 times is 303
    // bytes and is too long. Markup, quotes and slashes are accepted, so a valid work name is not
    // necessarily a plain file name.
    const struct {
        const char* what;
        // A std::string keeps the NUL row whole. Where a hex escape is followed by a or b, the
        // literal is split in two, because the letter would otherwise be read as a further hex
        // digit.
        std::string name;
        // Empty means nothing but white space, including U+3000 and U+00A0. Invisible means that
        // zero-width characters are present too but nothing shows; one visible character is enough
        // for None, as in a, U+200B, b.
        WorkNameFault fault;
    } cases[] = {
        {"plain", "Flat 1", WorkNameFault::None},
        {"Chinese", "我的 家", WorkNameFault::None},
        {"quotes", "\"home\" 'sweet'", WorkNameFault::None},
        {"markup", "<b>bold</b>", WorkNameFault::None},
        {"a slash", "a/b", WorkNameFault::None},
        {"a backslash and dots", "..\\..", WorkNameFault::None},
        {"an ampersand and a hash", "a&b #c", WorkNameFault::None},
        {"white space around it", "  家  ", WorkNameFault::None},
        {"one character", "x", WorkNameFault::None},
        {"four-byte characters", "\xF0\x9F\x8F\xA0 house", WorkNameFault::None},
        {"100 Chinese characters (300 bytes)", repeated("中", 100), WorkNameFault::None},
        {"100 four-byte characters (400 bytes)", repeated("\xF0\x9F\x8F\xA0", 100), WorkNameFault::None},
        {"100 ASCII characters", std::string(100, 'a'), WorkNameFault::None},
        {"empty", "", WorkNameFault::Empty},
        {"spaces only", "   ", WorkNameFault::Empty},
        {"ideographic spaces only", "\xE3\x80\x80\xE3\x80\x80", WorkNameFault::Empty},
        {"a no-break space only", "\xC2\xA0", WorkNameFault::Empty},
        {"101 Chinese characters", repeated("中", 101), WorkNameFault::TooLong},
        {"101 ASCII characters", std::string(101, 'a'), WorkNameFault::TooLong},
        {"a tab", "a\tb", WorkNameFault::BadCharacter},
        {"a new line", "a\nb", WorkNameFault::BadCharacter},
        {"a NUL", "a\0b"s, WorkNameFault::BadCharacter},
        {"DEL", "a\x7f", WorkNameFault::BadCharacter},
        {"a C1 control (U+0085)", "a\xC2\x85", WorkNameFault::BadCharacter},
        {"spaces and a control", " \x01 ", WorkNameFault::BadCharacter},
        {"101 characters with a control", std::string(100, 'a') + "\x1b", WorkNameFault::BadCharacter},
        {"GB2312 bytes", "\xc9\xb3\xb7\xa2", WorkNameFault::BadCharacter},
        {"a sequence cut short", "\xE4\xB8", WorkNameFault::BadCharacter},
        {"a stray continuation byte", "a\x80", WorkNameFault::BadCharacter},
        {"an overlong slash", "\xC0\xAF", WorkNameFault::BadCharacter},
        {"an overlong three-byte form", "\xE0\x80\xAF", WorkNameFault::BadCharacter},
        {"a surrogate", "\xED\xA0\x80", WorkNameFault::BadCharacter},
        {"past U+10FFFF", "\xF4\x90\x80\x80", WorkNameFault::BadCharacter},
        {"a zero-width space only (U+200B)", "\xE2\x80\x8B", WorkNameFault::Invisible},
        {"a byte order mark only (U+FEFF)", "\xEF\xBB\xBF", WorkNameFault::Invisible},
        {"a word joiner only (U+2060)", "\xE2\x81\xA0", WorkNameFault::Invisible},
        {"spaces and zero-width spaces", " \xE2\x80\x8B\xE3\x80\x80\xE2\x80\x8B ", WorkNameFault::Invisible},
        {"a soft hyphen and a variation selector", "\xC2\xAD\xEF\xB8\x8F", WorkNameFault::Invisible},
        {"a tag character only (U+E0041)", "\xF3\xA0\x81\x81", WorkNameFault::Invisible},
        {"a zero-width space inside a name", "a\xE2\x80\x8B" "b", WorkNameFault::None},
        {"a variation selector after a character", "\xE2\x9D\xA4\xEF\xB8\x8F", WorkNameFault::None},
        {"a left-to-right mark only (U+200E)", "\xE2\x80\x8E", WorkNameFault::DirectionControl},
        {"a right-to-left override (U+202E)", "abc\xE2\x80\xAEgpj.exe", WorkNameFault::DirectionControl},
        {"a right-to-left mark (U+200F)", "a\xE2\x80\x8F", WorkNameFault::DirectionControl},
        {"an embedding (U+202B) and its end (U+202C)", "\xE2\x80\xAB" "a" "\xE2\x80\xAC", WorkNameFault::DirectionControl},
        {"an isolate (U+2067)", "a\xE2\x81\xA7" "b", WorkNameFault::DirectionControl},
        {"an Arabic letter mark (U+061C)", "a\xD8\x9C", WorkNameFault::DirectionControl},
        {"101 characters with an override", std::string(100, 'a') + "\xE2\x80\xAE", WorkNameFault::DirectionControl},
        {"an override and a control", "\xE2\x80\xAE" "a\x01", WorkNameFault::BadCharacter},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZelPlatform::workNameFault(c.name), c.fault) << c.what;
        // Ties the two functions together: isWorkName must be true exactly where workNameFault
        // reports None, so a rule added to one but not the other fails here.
        EXPECT_EQ(ZelPlatform::isWorkName(c.name), c.fault == WorkNameFault::None) << c.what;
    }
    // The rows with 100 and 101 characters are written for this limit; changing the constant means
    // changing them as well.
    EXPECT_EQ(ZelPlatform::kWorkNameMaxChars, 100u);
}

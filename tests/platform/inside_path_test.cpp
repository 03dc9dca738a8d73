/*
 * Checks the two functions that decide, from the text of a name alone, whether it stays inside a
 * folder it would be joined to. One table drives both, since they differ in a single point: a
 * folder may end in one slash. Every other rule is shared, so each row states both answers with
 * its reason. Accepted names are plain steps parted by "/"; a step up is refused even where the
 * path would come back inside, as in "a/../b".
 */
#include "InsidePath.h"

#include <gtest/gtest.h>

#include <string>

using ZelPlatform::isFolderInsideFolder;
using ZelPlatform::isPathInsideFolder;

namespace {

// Test output stays readable: control bytes and bytes above ASCII in hex.
std::string shown(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xd2 is negative and would give a negative index
        // into the digits below. As an unsigned value it splits into 13 and 2 and prints as \xd2.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

} // namespace

// Each row: the name, whether it passes as a path, whether it passes as a
// folder (which may end in "/"), and why.
TEST(InsidePath, HostileNamesStayOutAndPlainOnesGetIn)
{
    using namespace std::string_literals;
    // A row that passes as a path passes as a folder too. The reverse fails for "Module/Mesh/" and
    // "a/", whose last step is empty when read as a path.
    const struct {
        // A std::string and not a plain pointer, so that a name can hold NUL bytes: with the s
        // suffix "a\0b" keeps all three, while without it the name would end after "a" and pass.
        std::string name;
        bool path;
        bool folder;
        const char* why;
    } cases[] = {
        {"Module/Mesh", true, true, "two plain steps"},
        {"Module/Mesh/", false, true, "a folder written with its closing slash"},
        {"10001.zip", true, true, "one plain step"},
        {"Media/materials/a.material", true, true, "a file below two folders"},
        {"a..b.jpg", true, true, "two dots inside a name are no step up"},
        {".hidden/x", true, true, "a name that starts with a dot is a name"},
        {"用户/沙发.jpg", true, true, "UTF-8 names"},
        {"\xd2\xce\xd7\xd3/\xb5\xd8.jpg", true, true, "GB2312 names as stored"},
        {"ab:c", true, true, "a colon after the second character names no drive"},
        {"2023/07", true, true, "a folder the service reports"},

        {"", false, false, "names the folder itself, nothing inside it"},
        {"/", false, false, "the root"},
        {"..", false, false, "the folder above"},
        {"../x", false, false, "climbs out"},
        {"a/..", false, false, "ends one step up: the folder itself"},
        {"a/../..", false, false, "climbs out through a folder inside"},
        {"a/../b", false, false, "a step up, even one that comes back, is refused"},
        {"/x", false, false, "absolute"},
        {"//x", false, false, "absolute, doubled"},
        {"\\x", false, false, "absolute on Windows"},
        {"\\\\server\\x", false, false, "a Windows network path"},
        {"a\\..\\b", false, false, "Windows separators with a step up"},
        {"a\\b", false, false, "a backslash is no separator here and no name character"},
        {"C:x", false, false, "a drive-relative path on Windows"},
        {"C:/x", false, false, "a drive"},
        {"C:\\x", false, false, "a drive, Windows separators"},
        {"c:", false, false, "a drive alone"},
        {"a:b", false, false, "a drive-relative path, whatever the letter"},
        {"a//b", false, false, "an empty step: a second spelling of a/b"},
        {"./a", false, false, "a current-folder step: a second spelling of a"},
        {"a/./b", false, false, "a current-folder step inside"},
        {".", false, false, "the folder itself"},
        {"./", false, false, "the folder itself, as a folder"},
        {"a/", false, true, "a folder: as a path its last step is empty"},
        {"a//", false, false, "a folder closed twice"},
        {"a\0b"s, false, false, "NUL cuts the name short for the file system"},
        {"a/\0/b"s, false, false, "NUL as a step"},
        {"a\nb", false, false, "a line break splits log lines and index lines"},
        {"a\tb", false, false, "a control character"},
        {"a\x7f", false, false, "DEL"},
        {std::string(256, 'x'), false, false, "a step longer than a file name can be"},
        {"a/" + std::string(256, 'x'), false, false, "a later step too long"},
    };
    // The name goes through shown() in the messages, because some rows hold line breaks, NULs or
    // bytes that are no UTF-8.
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, isPathInsideFolder(c.name)) << '"' << shown(c.name) << "\" as a path: " << c.why;
        EXPECT_EQ(c.folder, isFolderInsideFolder(c.name)) << '"' << shown(c.name) << "\" as a folder: " << c.why;
    }
}

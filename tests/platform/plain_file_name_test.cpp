/*
 * Checks isPlainFileName against a table of names, each marked as accepted or refused. The
 * accepted rows are single path components of up to 255 bytes, and they include bytes that are not
 * UTF-8. The refused rows are empty, are "." or "..", contain a slash, a backslash or a control
 * byte, or are longer than 255 bytes.
 */
#include "PlainFileName.h"

#include <gtest/gtest.h>

#include <string>

using ZelPlatform::isPlainFileName;

namespace {

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(PlainFileName, OneNameInsideAFolderAndNothingElse)
{
    using namespace std::string_literals;
    // The names are std::string and the rows with a NUL use the s suffix, which keeps the bytes
    // after it: "a\0b"s has three bytes, while the bare literal would arrive as "a".
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"demo", true},
        {"10001.zip", true},
        {"沙发.mesh", true},
        {"我的家 2", true},
        {"a..b.jpg", true},
        {".hidden", true},
        {"x", true},
        {"a:b", true},        // a colon is a name character on Linux
        {"what?", true},      // so is a question mark
        {"\xc9\xb3\xb7\xa2.jpg", true}, // "沙发.jpg" as stored in GB2312
        {std::string(255, 'x'), true},
        {repeated("中", 85), true}, // 255 bytes of UTF-8

        {"", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"../x.zip", false},
        {"a/b.zip", false},
        {"/abs.zip", false},
        {"/etc", false},
        {"a\\b.zip", false},
        {"..\\x.zip", false},
        {"dir/", false},
        {"a\0b"s, false},
        {"\0"s, false},
        {"line\nbreak", false},
        {"tab\there", false},
        {"bell\a", false},
        {"a\x7f", false},
        {std::string(256, 'x'), false},
        {repeated("中", 86), false}, // 258 bytes
        {std::string(10000, 'x'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainFileName(c.name), c.plain) << '"' << c.name.substr(0, 40) << "\" (" << c.name.size()
                                                    << " bytes)";
}

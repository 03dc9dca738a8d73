#include "OperateObject.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct CutCase {
    const char* text;
    const char* separator;
    bool beforeFirst;
    const char* expected;
};

// Test names stay ASCII: other bytes are shown in hex.
std::string printable(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << '"' << printable(c.text) << "\" at \"" << c.separator << (c.beforeFirst ? "\" first" : "\" last");
}

class CutStringTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutStringTest, CutsAtFirstOrLastSeparator)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(ZelCore::cutString(c.text, c.separator, c.beforeFirst), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutStringTest,
    ::testing::Values(CutCase{"a.b.mesh", ".", true, "a"}, CutCase{"a.b.mesh", ".", false, "mesh"},
                      CutCase{"Module/Mesh/123.zip", "/", false, "123.zip"},
                      CutCase{"Module/Mesh/123.zip", "/", true, "Module"},
                      // No separator: the whole text either way.
                      CutCase{"house", ".", true, "house"}, CutCase{"house", ".", false, "house"},
                      // Separator at the ends.
                      CutCase{".osm", ".", true, ""}, CutCase{"folder/", "/", false, ""},
                      CutCase{"", ".", true, ""}, CutCase{"", ".", false, ""},
                      // An empty separator cuts nothing.
                      CutCase{"a.b", "", true, "a.b"}, CutCase{"a.b", "", false, "a.b"},
                      // A longer separator: the part after the last one starts
                      // one character past its start.
                      CutCase{"a::b::c", "::", false, ":c"}, CutCase{"a::b::c", "::", true, "a"},
                      // Bytes of GB2312 text pass through untouched.
                      CutCase{"\xb2\xe2\xca\xd4.osm", ".", true, "\xb2\xe2\xca\xd4"}));

} // namespace

// The nesting check must see a text the way TinyXML parses it: each shape
// below nests deep for TinyXML while hiding its depth from a check that only
// looks for '<' and '>'. Each is measured and compared with the depth of the
// tree TinyXML itself builds from the same text (TinyXML keeps the elements
// it read before an error, so a malformed text shows its depth too).
#include "XmlNestingCheck.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using ZelXml::ParseMode;

std::string repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

int elementDepth(const TiXmlNode* node)
{
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement())
            deepest = std::max(deepest, 1 + elementDepth(child));
    }
    return deepest;
}

// Depth of the tree TinyXML builds; the texts here nest a few hundred levels,
// well within the stack.
int tinyXmlDepth(const std::string& text, ParseMode mode)
{
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, mode == ParseMode::Utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY);
    return elementDepth(&doc);
}

constexpr int kLevels = 300;

struct Shape {
    const char* what;
    std::string text;
    ParseMode mode;
};

std::vector<Shape> hiddenDepthShapes()
{
    const std::string open = repeat("<a>", kLevels);
    const std::string close = repeat("</a>", kLevels);
    return {
        {"plain nesting", open + close, ParseMode::Legacy},
        {"stray end tags at the top level first", repeat("</a>", kLevels) + "<r/>" + open + close,
         ParseMode::Legacy},
        {"processing instruction ends at its first '>'", "<?pi >" + open + "?>" + close, ParseMode::Legacy},
        {"declaration ends at its first '>'", "<?xml version=\"1.0\" >" + open + "?>" + close,
         ParseMode::Legacy},
        {"declaration in capitals", "<?XML >" + open + "?>", ParseMode::Legacy},
        {"unknown node with an open quote", "<1 '>" + open + close, ParseMode::Legacy},
        {"blank after '<' makes an unknown node", "<r>< a '>" + open + close + "</r>", ParseMode::Legacy},
        {"doctype with a quoted '>'", "<!DOCTYPE r \">" + open + "\">" + close, ParseMode::Legacy},
        {"hexadecimal reference swallows end tags", "<r>" + repeat("<a>&#x</a>x;", kLevels), ParseMode::Legacy},
        {"decimal reference swallows end tags", "<r>" + repeat("<a>&#</a>#1;", kLevels), ParseMode::Legacy},
        {"reference in a quoted value", "<r>" + repeat("<a b=\"&#x\"></a>x;\">", kLevels), ParseMode::Legacy},
        {"end tags inside CDATA", repeat("<a><![CDATA[</a>]]>", kLevels), ParseMode::Legacy},
        {"end tags inside comments", repeat("<a><!--</a>-->", kLevels), ParseMode::Legacy},
        {"end tags inside quoted values", repeat("<a b='</a>' c=\"</a>\">", kLevels), ParseMode::Legacy},
        {"UTF-8 lead byte takes the end tag along", repeat("<a>\xE0</a>", kLevels), ParseMode::Utf8},
        {"four-byte lead byte", repeat("<a>x\xF0</a>", kLevels), ParseMode::Utf8},
        {"byte order marks between the elements", repeat("<a>\xEF\xBB\xBF", kLevels), ParseMode::Utf8},
        {"names of bytes above 126", repeat("<\xC3\xA9>", kLevels), ParseMode::Legacy},
        {"underscore names and odd end-tag spacing", repeat("<_a >", kLevels) + repeat("</_a\n>", kLevels),
         ParseMode::Legacy},
    };
}

} // namespace

TEST(XmlNesting, ShapesThatHideTheirDepthAreMeasuredAsTinyXmlNestsThem)
{
    for (const Shape& s : hiddenDepthShapes()) {
        SCOPED_TRACE(s.what);
        const int real = tinyXmlDepth(s.text, s.mode);
        ASSERT_GE(real, kLevels) << "the shape must really nest deep";
        const ZelXml::NestingShape shape = ZelXml::measureNesting(s.text, s.mode);
        EXPECT_EQ(real, shape.depth);
        std::string error;
        EXPECT_FALSE(ZelXml::checkNesting(s.text, s.mode, {}, &error));
        EXPECT_EQ("elements nested deeper than 64", error);
    }
}

TEST(XmlNesting, ModeDecidesWhetherALeadByteHidesAnEndTag)
{
    const std::string text = repeat("<a>\xE0</a>", 5);
    EXPECT_EQ(1, ZelXml::measureNesting(text, ParseMode::Legacy).depth);
    EXPECT_EQ(1, tinyXmlDepth(text, ParseMode::Legacy));
    EXPECT_EQ(5, ZelXml::measureNesting(text, ParseMode::Utf8).depth);
    EXPECT_EQ(5, tinyXmlDepth(text, ParseMode::Utf8));
}

TEST(XmlNesting, ShallowDocumentsPassWithTheirDepth)
{
    struct Case {
        const char* what;
        std::string text;
        int depth;
        int attributes;
    };
    const Case cases[] = {
        {"scene-like", "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<!-- made here -->\n<oe_scene>"
                       "<entities><entity name=\"a &amp; b\" x='1'><position x=\"1\" y=\"2\" z=\"3\"/>"
                       "</entity></entities><![CDATA[<x><y><z>]]></oe_scene>\n", 4, 3},
        {"exactly the limit", repeat("<a>", 64) + repeat("</a>", 64), 64, 0},
        {"leaf below the limit", repeat("<a>", 63) + "<b/>" + repeat("</a>", 63), 64, 0},
        {"empty text", "", 0, 0},
        {"text only", "just words < > &", 0, 0},
        {"top-level text stops the parser", "<a/>words" + repeat("<a>", 100), 1, 0},
        {"comment opened as \"<!-->\" hides what follows", "<!-->" + repeat("<a>", 100) + "-->", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZelXml::NestingShape shape = ZelXml::measureNesting(c.text, ParseMode::Legacy);
        EXPECT_EQ(c.depth, shape.depth);
        EXPECT_EQ(c.depth, tinyXmlDepth(c.text, ParseMode::Legacy));
        EXPECT_EQ(c.attributes, shape.attributes);
        std::string error;
        EXPECT_TRUE(ZelXml::checkNesting(c.text, ParseMode::Legacy, {}, &error)) << error;
    }
}

TEST(XmlNesting, DeepNestingAfterAMalformedSpotStillCounts)
{
    // Should the walk ever stop where the parser goes on, whatever follows
    // still counts: here the walk stops at the bad attribute.
    const std::string text = "<r b=\"1\" b\"2\">" + repeat("<a>", 100) + repeat("</a>", 100) + "</r>";
    const ZelXml::NestingShape shape = ZelXml::measureNesting(text, ParseMode::Legacy);
    EXPECT_TRUE(shape.stopped);
    EXPECT_EQ(1, shape.depth);
    std::string error;
    EXPECT_FALSE(ZelXml::checkNesting(text, ParseMode::Legacy, {}, &error));
    EXPECT_EQ("elements nested deeper than 64", error);

    // A malformed document with few elements after the spot is left to the
    // parser, which gives its own reason.
    EXPECT_TRUE(ZelXml::checkNesting("<r b\"2\"><a/><b/></r>", ParseMode::Legacy, {}, &error)) << error;
}

TEST(XmlNesting, AttributeLimitCountsWhatTheParserReads)
{
    std::string many = "<r";
    for (int i = 0; i < 70; ++i)
        many += " a" + std::to_string(i) + "='x=y'";
    many += "/>";
    ZelXml::NestingLimits limits;
    EXPECT_EQ(70, ZelXml::measureNesting(many, ParseMode::Legacy).attributes);
    std::string error;
    EXPECT_TRUE(ZelXml::checkNesting(many, ParseMode::Legacy, limits, &error)) << "no attribute limit by default";
    limits.maxAttributes = 64;
    EXPECT_FALSE(ZelXml::checkNesting(many, ParseMode::Legacy, limits, &error));
    EXPECT_EQ("an element has more than 64 attributes", error);
    limits.maxAttributes = 70;
    EXPECT_TRUE(ZelXml::checkNesting(many, ParseMode::Legacy, limits, &error)) << error;
}

TEST(XmlNesting, TwoHundredThousandLevelsAreMeasuredWithoutRecursion)
{
    // Far deeper than the parser's stack could take; the check must neither
    // recurse nor walk the whole text once past the limit.
    const std::string text = repeat("<a>", 200000);
    std::string error;
    EXPECT_FALSE(ZelXml::checkNesting(text, ParseMode::Utf8, {}, &error));
    EXPECT_EQ("elements nested deeper than 64", error);
    EXPECT_EQ(65, ZelXml::measureNesting(text, ParseMode::Legacy, 64).depth) << "measuring stops at the cap";
    EXPECT_EQ(200000, ZelXml::measureNesting(text, ParseMode::Legacy).depth);
}

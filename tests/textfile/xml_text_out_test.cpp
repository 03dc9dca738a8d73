// XML text written directly must be the text TinyXML prints for the same
// document: checked against hand-written text, and against TinyXML itself
// for values with every kind of byte.
#include "ZelXmlTextOut.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using ZelText::XmlTextOut;

namespace {

// What TinyXML writes when it saves the document to a file.
std::string printed(const TiXmlDocument& doc)
{
    char* buffer = nullptr;
    std::size_t length = 0;
    // The stream grows a buffer of its own, and buffer and length are only valid after a flush or
    // close. That is why the text is taken after fclose, and the buffer is ours to free.
    FILE* fp = ::open_memstream(&buffer, &length);
    EXPECT_NE(nullptr, fp);
    // gtest's ASSERT macros return without a value and cannot be used in a function that returns a
    // string, hence the check by hand.
    if (!fp)
        return std::string();
    doc.SaveFile(fp);
    std::fclose(fp);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

std::string oneAttribute(const std::string& value)
{
    // The writer appends to this string, so it has to outlive out.
    std::string text;
    XmlTextOut out(text);
    out.open("e");
    out.attribute("v", value);
    out.close();
    return text;
}

std::string oneAttributeByTinyXml(const std::string& value)
{
    TiXmlDocument doc;
    auto* e = new TiXmlElement("e");
    // Passed as a C string, the value would end at its first zero byte; the values in these tests
    // contain none.
    e->SetAttribute("v", value.c_str());
    // The document takes over the element and deletes it, so it must come from new and is not
    // deleted here.
    doc.LinkEndChild(e);
    return printed(doc);
}

} // namespace

TEST(XmlTextOut, AttributeValuesAreEscapedAsTinyXmlEscapesThem)
{
    struct Case {
        std::string value;
        const char* text; // written by hand
    };
    // A double quote in the value turns the delimiters into single quotes and is still written as
    // &quot;. Tab, line feed and carriage return become two-digit hexadecimal references, an
    // ampersand is escaped even where it begins a reference, and bytes from 0x7F up pass
    // unchanged.
    const Case cases[] = {
        {"plain", "<e v=\"plain\" />\n"},
        {"", "<e v=\"\" />\n"},
        {"a&b", "<e v=\"a&amp;b\" />\n"},
        {"<x>", "<e v=\"&lt;x&gt;\" />\n"},
        {"it's", "<e v=\"it&apos;s\" />\n"},
        {"say \"hi\"", "<e v='say &quot;hi&quot;' />\n"},
        {"tab\there", "<e v=\"tab&#x09;here\" />\n"},
        {"line\nend\r", "<e v=\"line&#x0A;end&#x0D;\" />\n"},
        {"&#x41;", "<e v=\"&amp;#x41;\" />\n"},
        {"&amp;", "<e v=\"&amp;amp;\" />\n"},
        {"\xC9\xB3\xB7\xA2", "<e v=\"\xC9\xB3\xB7\xA2\" />\n"},
        {"\x7F", "<e v=\"\x7F\" />\n"},
    };
    for (const Case& c : cases) {
        // The hand-written text pins the expected result itself; the second check shows that the
        // linked TinyXML agrees with it.
        EXPECT_EQ(c.text, oneAttribute(c.value)) << c.value;
        EXPECT_EQ(oneAttributeByTinyXml(c.value), oneAttribute(c.value)) << c.value;
    }
}

TEST(XmlTextOut, CharacterReferencesInValuesAreEscapedAsTinyXmlEscapesThem)
{
    // Finished and unfinished references, references holding characters
    // that are otherwise escaped, and references at the very end.
    const std::string values[] = {
        "&#x", "&#x4", "&#x41", "&#", "&#x<\"'>;", "a&#x1\t;b", "&#x;&#x;", "&#x41;<", "x&#x",
        "&#xZZ", "&#x\x01\x02", "&&#x41;&",
    };
    // There is no hand-written text here: TinyXML's own output is the only measure.
    for (const std::string& v : values)
        EXPECT_EQ(oneAttributeByTinyXml(v), oneAttribute(v)) << v;
}

TEST(XmlTextOut, ElementsAreLaidOutAsTinyXmlPrintsThem)
{
    std::string text;
    XmlTextOut out(text);
    out.open("root");
    out.attribute("version", "1.0");
    out.open("empty");
    out.close();
    out.open("list");
    // Opening a child ends the parent's start tag with ">" and moves one level in. An element
    // closed without a child, like the second item, ends in " />" instead.
    out.open("item");
    out.attribute("n", 1);
    out.open("leaf");
    out.attribute("x", -2);
    out.close();
    out.close();
    out.open("item");
    out.attribute("n", 2);
    out.close();
    out.close();
    out.close();
    out.open("second");
    out.close();
    // Every open has had its close, and a second element at the top level was accepted.
    EXPECT_EQ(0u, out.depth());

    // Four spaces for each level: leaf lies inside three elements and so starts after twelve.
    const std::string expected = "<root version=\"1.0\">\n"
                                 "    <empty />\n"
                                 "    <list>\n"
                                 "        <item n=\"1\">\n"
                                 "            <leaf x=\"-2\" />\n"
                                 "        </item>\n"
                                 "        <item n=\"2\" />\n"
                                 "    </list>\n"
                                 "</root>\n"
                                 "<second />\n";
    EXPECT_EQ(expected, text);

    TiXmlDocument doc;
    // A null result from Parse is accepted as long as the document reports no error.
    ASSERT_TRUE(doc.Parse(expected.c_str(), nullptr, TIXML_ENCODING_LEGACY) || !doc.Error());
    EXPECT_EQ(expected, printed(doc));
}

TEST(XmlTextOut, RandomDocumentsGiveTinyXmlsBytes)
{
    // The fixed seed gives the same documents on every run, so a failing round can be repeated by
    // its number.
    std::mt19937 random(18);
    for (int round = 0; round < 200; ++round) {
        TiXmlDocument doc;
        // The open elements, innermost last, in step with the writer's own depth. The document at
        // the bottom is never popped, because closing needs more than one entry.
        std::vector<TiXmlNode*> parents{&doc};
        std::string text;
        XmlTextOut out(text);
        const int steps = 1 + static_cast<int>(random() % 40);
        for (int step = 0; step < steps; ++step) {
            const unsigned what = random() % 4;
            // With nothing open, a 0 falls through and opens an element like the other values.
            if (what == 0 && parents.size() > 1) {
                parents.pop_back();
                out.close();
                continue;
            }
            const std::string name = "n" + std::to_string(random() % 1000);
            auto* e = new TiXmlElement(name.c_str());
            parents.back()->LinkEndChild(e);
            out.open(name.c_str());
            const int attributes = static_cast<int>(random() % 4);
            for (int a = 0; a < attributes; ++a) {
                std::string value;
                const int length = static_cast<int>(random() % 12);
                for (int i = 0; i < length; ++i) {
                    // Bias towards the bytes that are treated specially.
                    static const char special[] = "&#x;<>\"'\t\n";
                    // sizeof counts the literal's closing zero, so one is taken off. The other
                    // branch gives 1 to 255: a zero byte would cut the value short for TinyXML but
                    // not for the writer.
                    value += random() % 2 ? special[random() % (sizeof(special) - 1)]
                                          : static_cast<char>(1 + random() % 255);
                }
                // SetAttribute replaces the value of a name already present, so each attribute
                // gets its own name, a0 to a2 at most.
                const std::string attr = "a" + std::to_string(a);
                e->SetAttribute(attr.c_str(), value.c_str());
                out.attribute(attr.c_str(), value);
            }
            parents.push_back(e);
        }
        // The tree is complete at any moment, but the text still lacks the ends of the elements
        // left open.
        while (out.depth() > 0)
            out.close();
        ASSERT_EQ(printed(doc), text) << "round " << round;
    }
}

// Catalogue files nested absurdly deep: TinyXML would recurse once per level
// and run out of stack. Such a file is refused before parsing, with a line on
// the standard error, and nothing is loaded or written from it.
#include "CatalogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace CatalogTest;

namespace {

std::string repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const char* const kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

struct DeepCase {
    const char* what;
    std::string bytes;
};

// Far deeper than any stack takes; the last shape hides its depth from a
// check that does not read the text the way TinyXML does.
std::vector<DeepCase> deepFiles()
{
    const int n = 100000;
    return {
        {"plain", kUtf8Declaration + std::string("<Zel>") + repeat("<Levl_1 Name=\"a\">", n)
                      + repeat("</Levl_1>", n) + "</Zel>"},
        {"stray end tags first", repeat("</Zel>", n) + "<Zel>" + repeat("<a>", n) + repeat("</a>", n) + "</Zel>"},
    };
}

// A lead byte before "</a>" would have taken the end tag along, nesting every
// <a> in the one before. It reads as U+FFFD now, so the list stays flat.
const int kFlatCount = 100000;
std::string leadBytesBeforeEndTags()
{
    return kUtf8Declaration + std::string("<Zel>") + repeat("<a>\xE0</a>", kFlatCount) + "</Zel>";
}

} // namespace

TEST_F(CatalogFixture, ADeeplyNestedListIsRefusedAndTheCatalogueStaysEmpty)
{
    for (const DeepCase& c : deepFiles()) {
        SCOPED_TRACE(c.what);
        writeBytes(listPath(), c.bytes);
        Zel::ZelDataInterface* fresh = another();
        ASSERT_NE(fresh, nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, fresh->loadCatalog());
        EXPECT_EQ(nullptr, fresh->loadTags());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, log.find("list.xml refused: elements nested deeper than 64")) << log;
        EXPECT_TRUE(fresh->searchProducts("", 0, 0, 0).empty());
        EXPECT_TRUE(fresh->getCategoryNames(nullptr, nullptr).empty());
    }
}

TEST_F(CatalogFixture, ADeeplyNestedRecordFileIsNeverRewritten)
{
    for (const DeepCase& c : deepFiles()) {
        SCOPED_TRACE(c.what);
        writeBytes(recordPath(), c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, catalog->recordProduct("NEW-1"));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, log.find("file.xml refused")) << log;
        EXPECT_EQ(c.bytes, readBytes(recordPath())) << "the refused file is left as it was";
        EXPECT_EQ(0, catalog->isProductRecorded("NEW-1"));
    }
}

TEST_F(CatalogFixture, LeadBytesBeforeEndTagsNoLongerNestAndTheFlatFileSaves)
{
    writeBytes(listPath(), leadBytesBeforeEndTags());
    EXPECT_EQ(1, catalog->loadCatalog());

    writeBytes(recordPath(), leadBytesBeforeEndTags());
    ASSERT_EQ(1, catalog->recordProduct("NEW-1"));
    const std::string saved = readBytes(recordPath());
    const std::string element = "\t<a>\xEF\xBF\xBD</a>\n";
    std::size_t count = 0;
    for (std::size_t at = saved.find(element); at != std::string::npos; at = saved.find(element, at + 1))
        ++count;
    EXPECT_EQ(static_cast<std::size_t>(kFlatCount), count);
    EXPECT_NE(std::string::npos, saved.find("\t<File Numbers=\"NEW-1\" />\n</Zel>"));
}

TEST_F(CatalogFixture, NestingUpToTheLimitStillLoads)
{
    // 64 levels in all: the root, the three category levels, the product
    // and 59 levels of an unknown element inside it.
    const std::string list = std::string(kUtf8Declaration)
        + "<Zel><Levl_1 Name=\"家具\"><Levl_2 Name=\"客厅\"><Levl_3 Name=\"沙发\">"
          "<Product Numbers=\"P1\" Name=\"沙发\">"
        + repeat("<x>", 58) + "<y/>" + repeat("</x>", 58)
        + "</Product></Levl_3></Levl_2></Levl_1></Zel>";
    writeBytes(listPath(), list);
    ASSERT_EQ(1, catalog->loadCatalog());
    EXPECT_EQ((std::vector<std::string>{"P1"}), numbersOf(catalog->searchProducts("", 0, 0, 0)));

    writeBytes(listPath(), std::string(kUtf8Declaration) + "<Zel><Levl_1 Name=\"a\">" + repeat("<x>", 63)
                               + repeat("</x>", 63) + "</Levl_1></Zel>");
    Zel::ZelDataInterface* fresh = another();
    ASSERT_NE(fresh, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, fresh->loadCatalog()) << "65 levels";
    testing::internal::GetCapturedStderr();
}

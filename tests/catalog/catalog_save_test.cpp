// Saving cat_list/file.xml: a file that was read saves to bytes that read
// back the same and save again unchanged; a declaration that would not read
// back as it is written is refused and the file left as it was.
#include "CatalogTestSupport.h"

#include "ZelPlatform.h"

using namespace CatalogTest;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kRecords = "\n<Zel><File Numbers=\"A\"/></Zel>\n";

struct BadDeclaration {
    const char* label;
    std::string declaration;
};

// Declarations the parser would read into something else than what it later
// writes, or that it would end somewhere in the rest of the file.
const BadDeclaration kBadDeclarations[] = {
    // The parser unescapes the value and the writer writes it as it is: one
    // level of "&amp;" went at every save.
    {"ampersand in the encoding", "<?xml version=\"1.0\" encoding=\"GB&amp;amp;2312\"?>"},
    {"ampersand in the version", "<?xml version=\"1&amp;0\"?>"},
    // Read as UTF-8 by the first name, saved under the second.
    {"two encodings", "<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"GB2312\"?>"},
    {"encoding name hidden in the version", "<?xml version=\"1.0 encoding='UTF-8'\" encoding=\"GB2312\"?>"},
    {"byte-order mark before a GB2312 declaration", kBom + "<?xml version=\"1.0\" encoding=\"GB2312\"?>"},
    // The parser stops reading the declaration, or reads the file into it.
    {"attribute without a value", "<?xml version=\"1.0\" encoding=\"GB2312\" standalone ?>"},
    {"value left open", "<?xml version=\"1.0 ?>"},
    {"not closed", "<?xml version=\"1.0\" encoding=\"GB2312\""},
    {"unknown attribute", "<?xml version=\"1.0\" charset=\"UTF-8\"?>"},
    {"value without quotes", "<?xml version=1.0?>"},
    {"upper case", "<?XML version=\"1.0\" encoding=\"UTF-8\"?>"},
    {"standalone other than yes or no", "<?xml version=\"1.0\" standalone=\"maybe\"?>"},
};

} // namespace

TEST_F(CatalogFixture, RecordProductRefusesADeclarationThatWouldNotReadBackAndKeepsTheFile)
{
    for (const BadDeclaration& c : kBadDeclarations) {
        SCOPED_TRACE(c.label);
        const std::string bytes = c.declaration + kRecords;
        writeBytes(recordPath(), bytes);
        EXPECT_EQ(catalog->recordProduct("B"), 0);
        EXPECT_EQ(readBytes(recordPath()), bytes);
        EXPECT_EQ(catalog->isProductRecorded("B"), 0);
        catalog->clear();
    }
}

TEST_F(CatalogFixture, ADeclarationInsideTheDocumentIsRefused)
{
    const std::string bytes = "<Zel><?xml version=\"1.0\"?><File Numbers=\"A\"/></Zel>\n";
    writeBytes(recordPath(), bytes);
    EXPECT_EQ(catalog->recordProduct("B"), 0);
    EXPECT_EQ(readBytes(recordPath()), bytes);
}

// Text after the last element ends the parser's reading without an error:
// a save would drop it, so the file is refused and left as it was. A
// comment or a second element after the root is read and saved.
TEST_F(CatalogFixture, TextAfterTheLastElementIsRefusedAndTheFileKept)
{
    const struct {
        const char* label;
        std::string tail;
        bool refused;
    } cases[] = {
        {"a word", "trailing words\n", true},
        {"an ampersand", "&amp;\n", true},
        {"text between two elements", "text<Zel/>\n", true},
        {"blanks only", " \t\r\n\n", false},
        {"a comment", "<!-- kept -->\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kRecords + c.tail;
        writeBytes(recordPath(), bytes);
        if (c.refused) {
            EXPECT_EQ(catalog->recordProduct("B"), 0);
            EXPECT_EQ(readBytes(recordPath()), bytes);
            EXPECT_EQ(catalog->isProductRecorded("B"), 0);
        } else {
            EXPECT_EQ(catalog->recordProduct("B"), 1);
            EXPECT_EQ(catalog->isProductRecorded("B"), 1);
            if (c.tail.find("kept") != std::string::npos)
                EXPECT_NE(readBytes(recordPath()).find("<!-- kept -->"), std::string::npos);
        }
        catalog->clear();
    }
}

TEST_F(CatalogFixture, AListWithADeclarationThatWouldNotReadBackIsNotLoaded)
{
    CatalogBuilder b;
    b.product("一级", "二级", "三级", named("P-1", "椅子"));
    for (const BadDeclaration& c : kBadDeclarations) {
        SCOPED_TRACE(c.label);
        writeBytes(listPath(), c.declaration + "\n" + b.xml());
        EXPECT_EQ(catalog->loadCatalog(), 0);
        EXPECT_EQ(catalog->findProduct("P-1"), nullptr);
        catalog->clear();
    }
}

// Plain declarations in their usual spellings read, and the saved file saves
// again to the same bytes.
TEST_F(CatalogFixture, PlainDeclarationsReadAndSaveTheSameTwice)
{
    struct Case {
        const char* label;
        std::string declaration;
        bool utf8;
    };
    const Case cases[] = {
        {"single quotes", "<?xml version='1.0' encoding='gbk'?>", false},
        {"blanks around the equals signs", "<?xml  version = \"1.0\"\tencoding =\"GB2312\" ?>", false},
        {"standalone", "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?>", false},
        {"version only", "<?xml version=\"1.0\"?>", false},
        {"UTF-8 with a byte-order mark", kBom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
        {"byte-order mark, no encoding", kBom + "<?xml version=\"1.0\"?>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string body = "\n<Zel><File Numbers=\"甲\"/></Zel>\n";
        writeBytes(recordPath(), c.declaration + (c.utf8 ? body : ZelPlatform::utf8ToGb(body)));
        ASSERT_EQ(catalog->recordProduct("乙"), 1);
        const std::string first = readBytes(recordPath());
        const std::string second = c.utf8 ? "乙" : ZelPlatform::utf8ToGb("乙");
        EXPECT_NE(first.find(second), std::string::npos) << first;
        catalog->clear();
        ASSERT_EQ(catalog->loadCatalog(), 0); // no list.xml; the numbers are read all the same
        EXPECT_EQ(catalog->isProductRecorded("甲"), 1);
        EXPECT_EQ(catalog->isProductRecorded("乙"), 1);
        ASSERT_EQ(catalog->recordProduct("乙"), 1);
        EXPECT_EQ(readBytes(recordPath()), first);
        catalog->clear();
    }
}

// A byte that starts no UTF-8 character used to take the quote after it
// along, and the file grew at every save. It reads as U+FFFD now, once.
TEST_F(CatalogFixture, BytesThatAreNotUtf8ReadAsReplacementCharacters)
{
    writeBytes(recordPath(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Zel><File Numbers=\"A\xE4\"/><File Numbers=\"\xC0\xAF\"/>"
                             "<File Numbers=\"B\xE4\xB8\"/></Zel>\n");
    ASSERT_EQ(catalog->recordProduct("C"), 1);
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                 "<Zel>\n"
                                 "\t<File Numbers=\"A\xEF\xBF\xBD\" />\n"
                                 "\t<File Numbers=\"\xEF\xBF\xBD\xEF\xBF\xBD\" />\n"
                                 "\t<File Numbers=\"B\xEF\xBF\xBD\xEF\xBF\xBD\" />\n"
                                 "\t<File Numbers=\"C\" />\n"
                                 "</Zel>\n";
    EXPECT_EQ(readBytes(recordPath()), expected);
    catalog->clear();
    ASSERT_EQ(catalog->loadCatalog(), 0); // no list.xml; the numbers are read all the same
    EXPECT_EQ(catalog->isProductRecorded("A\xEF\xBF\xBD"), 1);
    ASSERT_EQ(catalog->recordProduct("C"), 1);
    EXPECT_EQ(readBytes(recordPath()), expected);
}

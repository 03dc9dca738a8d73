// The recorded-number list and cat_list/file.xml.
#include "CatalogTestSupport.h"

#include "ZelPlatform.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <tinyxml.h>

using namespace CatalogTest;
namespace fs = std::filesystem;

namespace {

// The Numbers of the File elements of a file.xml, read independently of the
// library (GB2312 on disk unless the declaration says UTF-8).
std::vector<std::string> fileNumbers(const fs::path& path, bool utf8 = false)
{
    // The text is brought to UTF-8 first and the parser is then told so explicitly. TinyXML lets a
    // given encoding take precedence over the declaration, so it does not matter that the text
    // still says GB2312.
    std::string text = readBytes(path);
    if (!utf8)
        text = ZelPlatform::gbToUtf8(text);
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc() << "\n" << text;
    std::vector<std::string> numbers;
    const TiXmlElement* root = doc.FirstChildElement("Zel");
    // Without a Zel root the loop takes no turn and the result is empty. A File element without
    // Numbers appears as (none) instead of being skipped, so an unexpected element makes a
    // comparison fail.
    for (const TiXmlElement* e = root ? root->FirstChildElement("File") : nullptr; e;
         e = e->NextSiblingElement("File"))
        numbers.emplace_back(e->Attribute("Numbers") ? e->Attribute("Numbers") : "(none)");
    return numbers;
}

std::vector<std::string> leftoverFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(CatalogFixture, LoadReadsRecordedNumbersEvenWithoutAList)
{
    // Elements of other names and a File without Numbers are passed over.
    writeText(recordPath(),
              declaration(Storage::Gb2312) +
              "<Zel><File Numbers=\"编号-1\"/><Other Numbers=\"NO\"/><File/><File Numbers=\"X-2\"/></Zel>",
              Storage::Gb2312);
    // The return value speaks for the list alone. The record file has been read by then, as the
    // cases below show.
    EXPECT_EQ(catalog->loadCatalog(), 0); // no list.xml
    struct Case {
        const char* number;
        int recorded;
    };
    // A number counts only when it matches whole and with its case: X- is a mere beginning of X-2,
    // and X-22 goes beyond it. The empty number stays 0 although the file has a File element
    // without Numbers.
    const Case cases[] = {{"编号-1", 1}, {"X-2", 1}, {"x-2", 0}, {"X-", 0}, {"X-22", 0}, {"NO", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(catalog->isProductRecorded(c.number), c.recorded) << c.number;
}

TEST_F(CatalogFixture, RecordProductAddsOnceAndSavesEveryTime)
{
    // An empty record file has to exist first, because recordProduct does not create one and
    // returns 0 when it is missing.
    writeRecords({});
    ASSERT_EQ(catalog->recordProduct("A"), 1);
    EXPECT_EQ(fileNumbers(recordPath()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(catalog->isProductRecorded("A"), 1);
    EXPECT_EQ(catalog->isProductRecorded("a"), 0);

    // Already listed: saved all the same, but no second element.
    const auto before = fs::last_write_time(recordPath());
    // Set back by an hour so that a new save shows even on a file system with coarse time stamps.
    // Two saves in quick succession could otherwise carry the same time.
    fs::last_write_time(recordPath(), before - std::chrono::hours(1));
    ASSERT_EQ(catalog->recordProduct("A"), 1);
    EXPECT_EQ(fileNumbers(recordPath()), (std::vector<std::string>{"A"}));
    EXPECT_GT(fs::last_write_time(recordPath()), before - std::chrono::hours(1));

    ASSERT_EQ(catalog->recordProduct("沙发-甲"), 1);
    EXPECT_EQ(fileNumbers(recordPath()), (std::vector<std::string>{"A", "沙发-甲"}));
    // The temporary file is gone; nothing else appeared.
    EXPECT_EQ(leftoverFiles(folder() / "cat_list"), (std::vector<std::string>{"file.xml"}));
}

TEST_F(CatalogFixture, RecordedNumbersSurviveAReloadAndStayGb2312OnDisk)
{
    writeRecords({"旧-1"});
    ASSERT_EQ(catalog->recordProduct("新-2"), 1);

    const std::string bytes = readBytes(recordPath());
    // The literals in this source are UTF-8, so the converted bytes must be found in the file and
    // the unconverted ones must not.
    EXPECT_NE(bytes.find(ZelPlatform::utf8ToGb("新-2")), std::string::npos);
    EXPECT_EQ(bytes.find("新-2"), std::string::npos) << "written as UTF-8";
    EXPECT_NE(bytes.find("encoding=\"GB2312\""), std::string::npos);

    Zel::ZelDataInterface* later = another();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->isProductRecorded("新-2"), 0); // nothing read yet
    // The result is not checked because no list was written and the load reports 0. Only the
    // record numbers it reads along the way matter here.
    later->loadCatalog();
    EXPECT_EQ(later->isProductRecorded("旧-1"), 1);
    EXPECT_EQ(later->isProductRecorded("新-2"), 1);
}

TEST_F(CatalogFixture, RecordProductKeepsAUtf8FileUtf8)
{
    writeRecords({"甲"}, Storage::Utf8);
    ASSERT_EQ(catalog->recordProduct("乙"), 1);
    // The flag makes fileNumbers skip the conversion from GB2312, so the names come out right only
    // if the file is still UTF-8.
    EXPECT_EQ(fileNumbers(recordPath(), true), (std::vector<std::string>{"甲", "乙"}));
}

TEST_F(CatalogFixture, RecordProductMakesTheRootWhenTheFileHasNoElement)
{
    struct Case {
        const char* label;
        std::string bytes;
    };
    // In the first case the root has to be made, in the other two the existing Zel is used and the
    // new File goes into it.
    const Case cases[] = {
        {"declaration only", "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n"},
        {"empty root", "<Zel></Zel>"},
        {"root with other elements", "<Zel><Note Text=\"x\"/></Zel>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(recordPath(), c.bytes);
        ASSERT_EQ(catalog->recordProduct("A"), 1);
        EXPECT_EQ(fileNumbers(recordPath()), (std::vector<std::string>{"A"}));
        // Forgets A, so that the next file is met with an empty number list and A has to be added
        // anew.
        catalog->clear();
    }
}

TEST_F(CatalogFixture, RecordProductRefusesFilesItCannotUse)
{
    struct Case {
        const char* label;
        std::string bytes; // "-": no file
    };
    // The last case is well-formed XML and even holds a File element, but its root is not Zel, so
    // it belongs to something else and must stay untouched.
    const Case cases[] = {
        {"missing", "-"},
        {"empty", ""},
        {"truncated", "<Zel><File Numbers=\"A\"/><File Num"},
        {"not XML", "just words"},
        {"another document", "<Settings><File Numbers=\"A\"/></Settings>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears away the file of the previous turn. Removing a file that does not exist is no
        // error, so the first turn passes too.
        fs::remove(recordPath());
        if (c.bytes != "-")
            writeBytes(recordPath(), c.bytes);
        EXPECT_EQ(catalog->recordProduct("B"), 0);
        // A refused call must not leave the number in memory either, or the object would report
        // something the file does not hold.
        EXPECT_EQ(catalog->isProductRecorded("B"), 0);
        if (c.bytes == "-")
            EXPECT_FALSE(fs::exists(recordPath()));
        else
            EXPECT_EQ(readBytes(recordPath()), c.bytes);
        // No temporary file may remain after a refusal. The folder itself has to exist even in the
        // missing case, since the iterator throws on an absent one.
        EXPECT_EQ(leftoverFiles(folder() / "cat_list"),
                  c.bytes == "-" ? std::vector<std::string>{} : std::vector<std::string>{"file.xml"});
    }
}

// A write that fails part way (here: the file size limit) leaves the old file
// whole, reports 0 and leaves no temporary file behind.
TEST_F(CatalogFixture, AFailedSaveLeavesTheOldFileWhole)
{
    std::vector<std::string> many;
    for (int i = 0; i < 50; ++i)
        many.push_back("编号-" + std::to_string(i));
    writeRecords(many);
    const std::string before = readBytes(recordPath());
    ::chmod(recordPath().c_str(), 0640);

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write fails with an error
    // instead, which the library can then report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The new content is the old plus one number, so half the old size is certain to be too little
    // and the write breaks off midway. Only the soft limit is lowered: the hard limit stays, so
    // the old value can be set again without special rights.
    small.rlim_cur = before.size() / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = catalog->recordProduct("新增");
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler are put back before any result is checked, so a failing check cannot leave
    // them in force for the tests that follow.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, 0);
    // The number is not kept in memory after a failed save, which lets the later call add it as
    // new.
    EXPECT_EQ(catalog->isProductRecorded("新增"), 0);
    EXPECT_EQ(readBytes(recordPath()), before);
    EXPECT_EQ(leftoverFiles(folder() / "cat_list"), (std::vector<std::string>{"file.xml"}));

    // With room again the same call succeeds and keeps the file's access rights.
    ASSERT_EQ(catalog->recordProduct("新增"), 1);
    EXPECT_EQ(fileNumbers(recordPath()).back(), "新增");
    // The file was set to 0640 before the saves: read and write for the owner, read for the group.
    // A replacement file created with default rights would show up here.
    EXPECT_EQ(fs::status(recordPath()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

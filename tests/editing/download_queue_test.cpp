// The queue of pending product downloads on its own: entries merged by
// local path, the service's folder put into an address (and one that leads
// away refused), the fetch state, and the replacements waiting for their
// product.
#include "DownloadQueue.h"

#include <gtest/gtest.h>

using ZelCore::DownloadQueue;

namespace {

// The tests drive the queue directly with small made-up entries, without fetching anything.
// Entries are keyed by the local path given to add, not by the file name inside them, which is the
// same for every entry made here.
SDownLoadedQueue entry(const std::string& object, const std::string& url = std::string())
{
    SDownLoadedQueue e;
    e.fileName = "123.zip";
    e.entityNames = {object};
    e.meshNames = {"123.mesh"};
    e.url = url;
    return e;
}

TEST(DownloadQueue, DropsOfOneFileShareItsEntry)
{
    DownloadQueue queue;
    EXPECT_EQ(queue.find("Module/Mesh/123.zip"), nullptr);
    queue.add("Module/Mesh/123.zip", entry("123_2"));
    queue.add("Module/Mesh/123.zip", entry("123_3"));
    queue.add("Module/Mesh/456.zip", entry("456_2"));
    ASSERT_EQ(queue.entries().size(), 2u);
    const SDownLoadedQueue* shared = queue.find("Module/Mesh/123.zip");
    ASSERT_NE(shared, nullptr);
    // Objects and meshes are appended in the order of the drops. The repeated mesh name is kept,
    // so the two lists stay the same length and match by index.
    EXPECT_EQ(shared->entityNames, (std::vector<std::string>{"123_2", "123_3"}));
    EXPECT_EQ(shared->meshNames, (std::vector<std::string>{"123.mesh", "123.mesh"}));
    queue.erase("Module/Mesh/123.zip");
    // Erasing an unknown path does nothing.
    queue.erase("Module/Mesh/none.zip");
    EXPECT_EQ(queue.find("Module/Mesh/123.zip"), nullptr);
    EXPECT_EQ(queue.entries().size(), 1u);
}

TEST(DownloadQueue, TheServicesFolderReplacesTheAddressesLastFolder)
{
    DownloadQueue queue;
    const std::string key = "Module/Mesh/123.zip";
    queue.add(key, entry("123_2", "http://127.0.0.1:9/UploadFiles/Products/file/test/123.zip"));
    // A refused folder leaves the entry untouched, so one check after the loop covers all of
    // these.
    for (const char* folder : {"../../etc", "/etc", "a\\..\\b", "good/../../bad", "", "C:x", "a//b", "2024/", "./2024"})
        queue.setServerFolder(key, folder);
    EXPECT_EQ(queue.find(key)->url, "http://127.0.0.1:9/UploadFiles/Products/file/test/123.zip");
    EXPECT_TRUE(queue.find(key)->serverPath.empty());
    queue.setServerFolder(key, "2024");
    // Just the folder before the file name changes: "test" becomes "2024".
    EXPECT_EQ(queue.find(key)->url, "http://127.0.0.1:9/UploadFiles/Products/file/2024/123.zip");
    EXPECT_EQ(queue.find(key)->serverPath, "2024");
    // An unknown path must not create an entry.
    queue.setServerFolder("Module/Mesh/none.zip", "2024");
    EXPECT_EQ(queue.entries().size(), 1u);
}

TEST(DownloadQueue, KeepsTheFetchStateAndTheWaitingReplacements)
{
    DownloadQueue queue;
    EXPECT_FALSE(queue.downloading());
    queue.setDownloading(true);
    queue.setDowningName("123.zip");
    EXPECT_TRUE(queue.downloading());
    EXPECT_EQ(queue.downingName(), "123.zip");

    queue.rememberReplacement("20006_3", "20003_2");
    // Asking for an object with nothing waiting gives an empty string and leaves the other
    // object's replacement in place.
    EXPECT_EQ(queue.takeReplacement("20006_4"), "");
    EXPECT_EQ(queue.takeReplacement("20006_3"), "20003_2");
    EXPECT_EQ(queue.takeReplacement("20006_3"), "") << "a replacement is taken once";
}

} // namespace

// The transfer queue as plain logic: which request a transfer's end
// answers, and what a failure drops.
#include "TransferQueue.h"

#include <gtest/gtest.h>

namespace {

using Zel::TransferKind;
using Zel::TransferQueue;

// The last path segment matters here: the tests expect it behind the house folder as the request's
// key, so this address gives "Module/House/alice_a.zip".
const QString kHouseA = QStringLiteral("http://service/UploadFiles/Pic/file/7/alice_a.zip");
const QString kHouseB = QStringLiteral("http://service/UploadFiles/Pic/file/7/alice_b.zip");

// GoogleTest builds a new fixture for every test, so each one starts with both houses waiting, A
// before B, and nothing running.
class TransferQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue.houses().push_back(kHouseA);
        queue.houses().push_back(kHouseB);
    }
    TransferQueue queue;
    // The first argument is the key that ended() must be given later; started() is handed this
    // request directly, so it never passes through the house list.
    const Zel::TransferRequest sofa =
        TransferQueue::product("Module/Mesh/sofa.zip", "http://service/UploadFiles/Products/file/1/sofa.zip", "Module/Mesh/");
};

TEST_F(TransferQueueTest, HousesAreFetchedInTheOrderTheUserAskedForThem)
{
    auto first = queue.nextHouse();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, TransferKind::House);
    EXPECT_EQ(first->url, kHouseA);
    EXPECT_EQ(first->folder, "Module/House/");
    EXPECT_EQ(first->key, "Module/House/alice_a.zip");
    queue.started(*first);
    EXPECT_TRUE(queue.busy());
    // Once started, a house no longer waits in the list, so its end has nothing to remove there
    // and B is already at the front.
    ASSERT_EQ(queue.houses().size(), 1u);
    EXPECT_EQ(queue.houses().front(), kHouseB);
    auto done = queue.ended("Module/House/alice_a.zip");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->kind, TransferKind::House);
    EXPECT_FALSE(queue.busy());
    EXPECT_EQ(queue.nextHouse()->url, kHouseB);
}

TEST_F(TransferQueueTest, AFailedProductDropsOnlyItsOwnRequest)
{
    queue.started(sofa);
    // ended() takes just the key, with no word on success or failure, so a failed transfer frees
    // the queue as a finished one does.
    auto failed = queue.ended("Module/Mesh/sofa.zip");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, TransferKind::Product);
    EXPECT_EQ(failed->key, "Module/Mesh/sofa.zip");
    EXPECT_FALSE(queue.busy());
    EXPECT_EQ(queue.houses(), (std::list<QString>{kHouseA, kHouseB})) << "the houses the user asked for were dropped";

    // A failed house leaves the houses behind it.
    queue.started(*queue.nextHouse());
    ASSERT_TRUE(queue.ended("Module/House/alice_a.zip"));
    EXPECT_EQ(queue.houses(), std::list<QString>{kHouseB});
}

TEST_F(TransferQueueTest, AProductThatEndsWhileHousesWaitIsTheProduct)
{
    // The houses were queued while the product's transfer ran.
    queue.started(sofa);
    auto done = queue.ended("Module/Mesh/sofa.zip");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->kind, TransferKind::Product);
    EXPECT_EQ(queue.houses().size(), 2u);
}

TEST_F(TransferQueueTest, AnEndThatAnswersNoRunningRequestChangesNothing)
{
    EXPECT_FALSE(queue.ended("Module/Mesh/sofa.zip")) << "nothing runs";
    queue.started(sofa);
    // Each differs from the running key in one way: another file, a house still waiting, the same
    // file name in another folder, and an empty key. Only the whole key may match.
    const char* others[] = {"Module/Mesh/chair.zip", "Module/House/alice_a.zip", "Module/Pic/sofa.zip", ""};
    for (const char* key : others) {
        EXPECT_FALSE(queue.ended(key)) << key;
        // Stops the test before active() is dereferenced with nothing running.
        ASSERT_TRUE(queue.busy()) << key;
        EXPECT_EQ(queue.active()->key, "Module/Mesh/sofa.zip");
    }
    EXPECT_EQ(queue.houses().size(), 2u);
    // After four mismatches the right key still ends the request.
    EXPECT_TRUE(queue.ended("Module/Mesh/sofa.zip"));
}

} // namespace

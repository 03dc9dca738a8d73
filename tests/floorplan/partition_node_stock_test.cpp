// The stock of freed list nodes behind PartitionPolygonList: nodes come back
// for the next list, the stock never holds more than its bound, a closed
// stock (at thread end) hands everything to the heap, and lists move
// between threads freely.
#include "PartitionChecks.h"

#include <thread>
#include <vector>

namespace {

struct Blob
{
    double values[6];
};
typedef PartitionNodeAllocator<Blob> BlobAllocator;

// Runs f on a fresh thread, whose stocks start empty.
template <class F>
void onFreshThread(F f)
{
    std::thread worker(f);
    worker.join();
}

TEST(PartitionNodeStock, FreedNodesComeBackAndTheStockStaysBounded)
{
    onFreshThread([] {
        BlobAllocator allocator;
        partition_nodes::Stock& stock = partition_nodes::stockOf<sizeof(Blob)>();
        ASSERT_EQ(stock.count, 0u);

        Blob* first = allocator.allocate(1);
        allocator.deallocate(first, 1);
        EXPECT_EQ(stock.count, 1u);
        EXPECT_EQ(allocator.allocate(1), first) << "the freed node is handed out again";
        EXPECT_EQ(stock.count, 0u);

        // Arrays never go to the stock.
        Blob* array = allocator.allocate(3);
        array[2].values[5] = 1.0;
        allocator.deallocate(array, 3);
        EXPECT_EQ(stock.count, 0u);

        std::vector<Blob*> many;
        for (size_t i = 0; i < partition_nodes::kMaxStock + 100; ++i)
            many.push_back(allocator.allocate(1));
        many.push_back(first);
        for (Blob* b : many)
            allocator.deallocate(b, 1);
        EXPECT_EQ(stock.count, partition_nodes::kMaxStock) << "the rest went back to the heap";
    });
}

TEST(PartitionNodeStock, AClosedStockHandsNodesToTheHeap)
{
    onFreshThread([] {
        BlobAllocator allocator;
        partition_nodes::Stock& stock = partition_nodes::stockOf<sizeof(Blob)>();
        std::vector<Blob*> nodes;
        for (int i = 0; i < 10; ++i)
            nodes.push_back(allocator.allocate(1));
        for (Blob* b : nodes)
            allocator.deallocate(b, 1);
        ASSERT_EQ(stock.count, 10u);

        partition_nodes::release(stock);  // what the thread's end does
        EXPECT_EQ(stock.head, nullptr);
        Blob* fresh = allocator.allocate(1);
        fresh->values[0] = 2.0;
        allocator.deallocate(fresh, 1);
        EXPECT_EQ(stock.head, nullptr) << "a closed stock keeps nothing";
    });
}

// Lists built on one thread are spliced into a list on another and freed
// there; the first thread goes on building lists from its own stock.
TEST(PartitionNodeStock, ListsMoveBetweenThreads)
{
    auto build = [](int count, double base) {
        PartitionPolygonList list;
        for (int i = 0; i < count; ++i)
            list.emplace_back(PartitionPoint(base + i, 0), PartitionPoint(base + i + 1, 0), PartitionPoint(base + i, 1));
        return list;
    };
    PartitionPolygonList fromWorker;
    onFreshThread([&] {
        PartitionPolygonList scratch = build(50, 0.0);
        scratch.clear();  // its nodes go to this thread's stock
        fromWorker = build(100, 1000.0);
    });
    PartitionPolygonList here = build(10, 0.0);
    here.splice(here.end(), fromWorker);
    ASSERT_EQ(here.size(), 110u);
    ASSERT_TRUE(fromWorker.empty());
    double expected = 1000.0;
    int index = 0;
    for (const PartitionPolygon& t : here) {
        ASSERT_EQ(t.getNumPoints(), 3);
        EXPECT_FALSE(t.isHole());
        if (index++ >= 10) {
            EXPECT_EQ(t[0].x, expected);
            EXPECT_EQ(t[1].x, expected + 1.0);
            expected += 1.0;
        }
    }
    onFreshThread([&] { here.clear(); });  // freed on a third thread
    EXPECT_TRUE(here.empty());
    const PartitionPolygonList again = build(20, 5.0);
    EXPECT_EQ(again.back()[0].x, 24.0);
}

}  // namespace

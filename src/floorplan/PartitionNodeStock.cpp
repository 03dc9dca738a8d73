#include "PartitionNodeStock.h"

#include <vector>

namespace partition_nodes {

namespace {

// The stocks a thread has filled, released when the thread ends.
struct ThreadCleanup
{
    std::vector<Stock*> stocks;
    ~ThreadCleanup()
    {
        for (Stock* stock : stocks)
            release(*stock);
    }
};

}  // namespace

void release(Stock& stock) noexcept
{
    while (stock.head != nullptr) {
        Stock::Free* next = stock.head->next;
        ::operator delete(stock.head);
        stock.head = next;
    }
    stock.count = kMaxStock;  // full for good: later frees go to the heap
}

void armCleanup(Stock& stock)
{
    static thread_local ThreadCleanup cleanup;
    cleanup.stocks.push_back(&stock);
    stock.cleanupArmed = true;
}

}  // namespace partition_nodes

// Allocator of the polygon lists: a triangulation appends one list node per
// triangle and its caller drops them all soon after, so freed single nodes
// go to a small stock of the thread that frees them and the next list node
// of that size comes from there. The stock holds at most kMaxStock nodes per
// thread and goes back to the heap when the thread ends; every other
// request goes straight to the heap. The allocator has no state: any two
// compare equal, so lists splice and swap freely across threads.
#pragma once

#include <cstddef>
#include <new>

namespace partition_nodes {

// Freed nodes of one size, linked through their first bytes. Plain data, so
// the per-thread instance needs no construction guard on every access.
struct Stock
{
    struct Free
    {
        Free* next;
    };
    Free* head;
    std::size_t count;
    bool cleanupArmed;
};

const std::size_t kMaxStock = 2048;

// Returns the nodes of a stock to the heap and closes it: nodes freed
// afterwards (by clean-ups that run later at thread end) go to the heap.
void release(Stock& stock) noexcept;
// Arranges for release(stock) when the calling thread ends.
void armCleanup(Stock& stock);

template <std::size_t Size>
inline Stock& stockOf() noexcept
{
    static thread_local Stock stock{nullptr, 0, false};
    return stock;
}

}  // namespace partition_nodes

template <class T>
struct PartitionNodeAllocator
{
    typedef T value_type;

    PartitionNodeAllocator() noexcept = default;
    template <class U>
    PartitionNodeAllocator(const PartitionNodeAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(sizeof(T) >= sizeof(partition_nodes::Stock::Free), "a node must hold the link");
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "nodes come from plain operator new");
        if (n == 1) {
            partition_nodes::Stock& stock = partition_nodes::stockOf<sizeof(T)>();
            if (stock.head != nullptr) {
                partition_nodes::Stock::Free* node = stock.head;
                stock.head = node->next;
                --stock.count;
                return reinterpret_cast<T*>(node);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1) {
            partition_nodes::Stock& stock = partition_nodes::stockOf<sizeof(T)>();
            if (stock.count < partition_nodes::kMaxStock) {
                if (!stock.cleanupArmed && !arm(stock)) {
                    ::operator delete(p);
                    return;
                }
                auto* node = reinterpret_cast<partition_nodes::Stock::Free*>(p);
                node->next = stock.head;
                stock.head = node;
                ++stock.count;
                return;
            }
        }
        ::operator delete(p);
    }

    template <class U>
    bool operator==(const PartitionNodeAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const PartitionNodeAllocator<U>&) const noexcept
    {
        return false;
    }

private:
    // Without the clean-up at thread end a stock would leak: on failure the
    // node goes back to the heap instead.
    static bool arm(partition_nodes::Stock& stock) noexcept
    {
        try {
            partition_nodes::armCleanup(stock);
            return true;
        } catch (...) {
            return false;
        }
    }
};

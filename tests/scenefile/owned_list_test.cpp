// The owning record list: every record it holds is destroyed exactly once,
// by the list, unless it was handed over.
#include "OwnedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ZelCore;

namespace {

// A record that writes its name into a log when destroyed.
struct Tracked {
    // The log is borrowed and must outlive the record, because the destructor still writes to it.
    Tracked(std::string n, std::vector<std::string>* log) : name(std::move(n)), destroyed(log) {}
    ~Tracked() { destroyed->push_back(name); }
    std::string name;
    std::vector<std::string>* destroyed;
};

// The log is a member of the fixture, so it outlives the lists, which are locals of the test
// bodies. Records destroyed at the end of a test can still write their names.
class OwnedListTest : public ::testing::Test {
protected:
    // Each record is constructed from its name and the address of the log, so no temporary Tracked
    // adds an extra entry.
    void fill(OwnedList<Tracked>& list, std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            list.emplace_back(n, &destroyed);
    }
    static std::vector<std::string> names(const OwnedList<Tracked>& list)
    {
        std::vector<std::string> out;
        for (Tracked* t : list)
            out.push_back(t->name);
        return out;
    }
    std::vector<std::string> destroyed;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(OwnedListTest, ReadsLikeAListOfPointers)
{
    OwnedList<Tracked> list;
    EXPECT_TRUE(list.empty());
    fill(list, {"a", "b", "c"});
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ("a", list.front()->name);
    EXPECT_EQ("c", list.back()->name);
    EXPECT_EQ("b", list[1]->name);
    // The list holds indices 0 to 2, so at(3) is the first one out of range and throws.
    EXPECT_THROW(list.at(3), std::out_of_range);
    auto it = std::find_if(list.begin(), list.end(), [](Tracked* t) { return t->name == "b"; });
    ASSERT_NE(list.end(), it);
    EXPECT_EQ(1, it - list.begin());
    EXPECT_EQ(list[1], *it);

    // The view points at the same records and owns none of them.
    std::vector<Tracked*> view = list.view();
    ASSERT_EQ(3u, view.size());
    EXPECT_EQ(list[2], view[2]);
    view.clear();
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(OwnedListTest, EveryWayOutDestroysTheRecordOnce)
{
    {
        OwnedList<Tracked> list;
        fill(list, {"a", "b", "c", "d", "e", "f"});
        // Position 1 is "b". The log is checked after each step, which shows that a record is
        // destroyed at once and not when the list goes.
        list.erase(list.begin() + 1);
        EXPECT_EQ(Names{"b"}, destroyed);
        // With "b" gone the list is a, c, d, e, f, so index 2 is "d".
        EXPECT_TRUE(list.remove(list[2]));   // "d"
        EXPECT_EQ((Names{"b", "d"}), destroyed);
        // This record lives on the stack. If the list deleted it, the name would be logged twice
        // or the program would crash.
        Tracked stranger("x", &destroyed);
        EXPECT_FALSE(list.remove(&stranger)) << "a record of no list is left alone";
        list.removeIf([](Tracked* t) { return t->name == "a" || t->name == "e"; });
        EXPECT_EQ((Names{"b", "d", "a", "e"}), destroyed);
        EXPECT_EQ((Names{"c", "f"}), names(list)) << "the others keep their order";
        list.erase(list.begin(), list.end());
        EXPECT_TRUE(list.empty());
        fill(list, {"g", "h"});
        list.clear();
        fill(list, {"i"});
    }
    // "x" at the end of its scope, "i" with the list.
    std::vector<std::string> sorted = destroyed;
    // Sorting drops the order, which was checked above, and leaves the count: a record destroyed
    // twice shows twice, a leaked one is absent.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((Names{"a", "b", "c", "d", "e", "f", "g", "h", "i", "x"}), sorted);
}

TEST_F(OwnedListTest, RecordsHandedOverChangeOwnerWithoutBeingDestroyed)
{
    OwnedList<Tracked> from;
    OwnedList<Tracked> to;
    fill(from, {"a", "b", "c"});
    fill(to, {"z"});

    std::unique_ptr<Tracked> b = from.release(from[1]);
    ASSERT_TRUE(b);
    EXPECT_EQ((Names{"a", "c"}), names(from));
    // The pointer still belongs to b. A release that finds no match gives null and so creates no
    // second owner.
    EXPECT_EQ(nullptr, from.release(b.get())) << "the list no longer holds it";
    to.insert(to.begin(), std::move(b));
    EXPECT_EQ((Names{"b", "z"}), names(to));

    // Appending puts a and c behind the records already there, in their old order, and leaves the
    // source empty.
    to.append(std::move(from));
    EXPECT_TRUE(from.empty());
    EXPECT_EQ((Names{"b", "z", "a", "c"}), names(to));

    OwnedList<Tracked> moved = std::move(to);
    EXPECT_EQ(4u, moved.size());
    OwnedList<Tracked> other;
    fill(other, {"y"});
    // After the swap the four records are in other and "y" is in moved.
    swap(moved, other);
    EXPECT_EQ(Names{"y"}, names(moved));
    EXPECT_TRUE(destroyed.empty()) << "nothing was destroyed by handing records over";
    other.clear();
    // Clearing destroys in list order. "y" is not in the log yet, since moved still holds it.
    EXPECT_EQ((Names{"b", "z", "a", "c"}), destroyed);
}

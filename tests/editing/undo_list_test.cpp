// The undo list on its own: stepping back and forth over records, the
// records an undo took back dropped by a new one, at most twenty kept,
// records gathered into one step, and the saved position.
#include "UndoList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using ZelCore::UndoList;

namespace {

// Exercises UndoList with no scene or editor behind it: record() makes a scale record that is
// given just a name, and Recorded hands the list a callback that writes this name down instead of
// changing anything. The tests add records, step with undo() and redo(), then compare the log, the
// neighbouring records or the saved flag with the expected course. The test of gathered steps
// builds its own list, since its callback must also look at the parts.
std::unique_ptr<Operate> record(const std::string& name)
{
    auto r = std::make_unique<OperateScale>();
    r->name = name;
    return r;
}

// A list whose applications are written down as "-name" (undone) and
// "+name" (applied again).
struct Recorded {
    std::vector<std::string> applied;
    // Counts the listener's calls, which come from added records as well as from steps that moved.
    int moves = 0;
    // This callback and the listener both capture this, so a Recorded must stay where it was
    // built.
    UndoList list{[this](Operate& r, bool undoing) { applied.push_back((undoing ? "-" : "+") + r.name); }};
    Recorded()
    {
        list.setListener([this] { ++moves; });
    }
    // Joins the names from the oldest record on, so the whole list can be checked as one word such
    // as "ad".
    std::string names() const
    {
        std::string text;
        for (const auto& r : list.records())
            text += r->name;
        return text;
    }
};

TEST(UndoList, UndoAndRedoStepOverTheRecordsInTurn)
{
    Recorded r;
    EXPECT_EQ(r.list.nextUndoRecord(), nullptr);
    r.list.undo();
    r.list.redo();
    EXPECT_TRUE(r.applied.empty()) << "an empty list does nothing";
    for (const char* name : {"a", "b", "c"})
        r.list.add(record(name));
    // Three adds and no more: the undo and redo on the empty list did not reach the listener.
    EXPECT_EQ(r.moves, 3);
    EXPECT_EQ(r.list.nextUndoRecord()->name, "c");
    EXPECT_EQ(r.list.nextRedoRecord(), nullptr);

    struct Step {
        bool undo;
        const char* applied;   // what the step applies ("" nothing)
        const char* nextUndo;  // "" none
        const char* nextRedo;
    };
    // Walks down to the start and up again with one step too many at each end, so the fourth and
    // eighth steps apply nothing and leave both neighbours as they were.
    const Step steps[] = {
        {true, "-c", "b", "c"},  {true, "-b", "a", "b"}, {true, "-a", "", "a"}, {true, "", "", "a"},
        {false, "+a", "a", "b"}, {false, "+b", "b", "c"}, {false, "+c", "c", ""}, {false, "", "c", ""},
    };
    for (const Step& s : steps) {
        // The count tells a step that applied nothing from one that did; back() alone would still
        // show an earlier step.
        const std::size_t before = r.applied.size();
        if (s.undo)
            r.list.undo();
        else
            r.list.redo();
        const std::string applied = r.applied.size() > before ? r.applied.back() : std::string();
        EXPECT_EQ(applied, s.applied);
        const Operate* undo = r.list.nextUndoRecord();
        const Operate* redo = r.list.nextRedoRecord();
        EXPECT_EQ(undo ? undo->name : std::string(), s.nextUndo) << "after " << s.applied;
        EXPECT_EQ(redo ? redo->name : std::string(), s.nextRedo) << "after " << s.applied;
    }
    EXPECT_EQ(r.moves, 3 + 6) << "the listener hears each step that moved";
}

TEST(UndoList, ANewRecordDropsWhatAnUndoTookBack)
{
    Recorded r;
    for (const char* name : {"a", "b", "c"})
        r.list.add(record(name));
    r.list.undo();
    r.list.undo();
    // The two undos leave the cursor on "a", so "d" goes in behind it and both "b" and "c" are
    // dropped.
    r.list.add(record("d"));
    EXPECT_EQ(r.names(), "ad");
    EXPECT_EQ(r.list.nextRedoRecord(), nullptr);
    EXPECT_FALSE(r.list.lastWasUndo());
    EXPECT_EQ(r.list.cursorRecord()->name, "d");
}

TEST(UndoList, KeepsTheLastTwentyRecords)
{
    Recorded r;
    for (int i = 0; i < 25; ++i)
        r.list.add(record(std::to_string(i)));
    ASSERT_EQ(r.list.records().size(), UndoList::kMaxRecords);
    // The names run from 0 to 24; the five oldest, 0 to 4, have fallen out.
    EXPECT_EQ(r.list.records().front()->name, "5");
    for (int i = 0; i < 30; ++i)
        r.list.undo();
    // The last ten of the thirty undos find nothing to take back.
    EXPECT_EQ(r.applied.size(), 20u);
    EXPECT_EQ(r.applied.back(), "-5");
}

TEST(UndoList, RecordsGatheredIntoAStepAreTakenBackTogether)
{
    std::vector<std::string> applied;
    UndoList list([&](Operate& r, bool undoing) {
        // The list hands over the step; its parts are the player's to apply.
        applied.push_back((undoing ? "-" : "+") + r.name);
        if (r.kind == OPERATE_COMPOUND)
            applied.push_back(std::to_string(static_cast<OperateCompound&>(r).parts.size()) + " parts");
    });
    list.beginStep(OperateCompound::Purpose::Replace, "20006");
    list.add(record("old"));
    list.add(record("new"));
    EXPECT_TRUE(list.records().empty()) << "nothing joins before the step ends";
    list.endStep();
    ASSERT_EQ(list.records().size(), 1u);
    const auto* step = dynamic_cast<const OperateCompound*>(list.records().back().get());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->purpose, OperateCompound::Purpose::Replace);
    EXPECT_EQ(step->name, "20006");
    ASSERT_EQ(step->parts.size(), 2u);
    EXPECT_EQ(step->parts[0]->name, "old");
    EXPECT_EQ(step->parts[1]->name, "new");
    list.undo();
    // One undo makes one callback for the whole step, and that single call writes both strings.
    EXPECT_EQ(applied, (std::vector<std::string>{"-20006", "2 parts"}));

    // A step without parts is no step.
    list.beginStep(OperateCompound::Purpose::PlaceModule, "empty");
    list.endStep();
    EXPECT_EQ(list.records().size(), 1u);
    EXPECT_TRUE(list.lastWasUndo()) << "an empty step leaves the list as it was";
}

// The saved mark stays with record "a": undoing "b" comes back to it, undoing "a" leaves it, the
// first redo reaches it again and the second goes past it.
TEST(UndoList, TheSavedPositionFollowsUndoButNotARedoPastIt)
{
    Recorded r;
    EXPECT_TRUE(r.list.atSaved()) << "a new list starts saved";
    r.list.add(record("a"));
    EXPECT_FALSE(r.list.atSaved());
    r.list.markSaved();
    r.list.add(record("b"));
    EXPECT_FALSE(r.list.atSaved());
    r.list.undo();
    EXPECT_TRUE(r.list.atSaved()) << "undone back to the saved state";
    r.list.undo();
    EXPECT_FALSE(r.list.atSaved());
    r.list.redo();
    EXPECT_TRUE(r.list.atSaved());
    r.list.redo();
    EXPECT_FALSE(r.list.atSaved());
}

} // namespace

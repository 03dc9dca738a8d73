// What the undo and redo buttons call a step: the kind of edit and the
// object it touched; a module placed and a replacement are named as the
// one step they are, not by their parts.
#include "UndoStepNames.h"

#include "Operate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The flag alone decides between a deletion and an addition. OPERATE_GROUP_NAME as the name stands
// for several objects, and the step is then named by its kind only.
std::unique_ptr<OperateEntities> entities(bool removed, const std::string& name)
{
    auto record = std::make_unique<OperateEntities>();
    record->removed = removed;
    record->name = name;
    return record;
}

// Both purposes get the same two parts, a group deletion and an added "20006_3". Neither part's
// name is expected in the result, so a name taken from the parts would fail the test.
std::unique_ptr<Operate> compound(OperateCompound::Purpose purpose, const std::string& name)
{
    auto record = std::make_unique<OperateCompound>(purpose);
    record->name = name;
    record->parts.push_back(entities(true, OPERATE_GROUP_NAME));
    record->parts.push_back(entities(false, "20006_3"));
    return record;
}

// The record is made by a function, so each case builds and owns its own when its turn comes;
// `what` labels a failure.
struct StepCase {
    const char* what;
    std::function<std::unique_ptr<Operate>()> make;
    const char* expected;
};

TEST(UndoStepNames, EachStepIsNamedByItsKindAndObject)
{
    const StepCase cases[] = {
        {"no record", [] { return std::unique_ptr<Operate>(); }, ""},
        {"a deleted object", [] { return std::unique_ptr<Operate>(entities(true, "chair_2")); }, "删除物体 chair_2"},
        {"objects deleted together", [] { return std::unique_ptr<Operate>(entities(true, OPERATE_GROUP_NAME)); },
         "删除物体"},
        {"an added object", [] { return std::unique_ptr<Operate>(entities(false, "20003_3")); }, "添加物体 20003_3"},
        {"one node moved",
         [] {
             auto move = std::make_unique<OperateMove>();
             // A single entry, so the step can carry that node's name.
             move->moves.push_back({});
             move->moves.back().nodeName = "sofa_2";
             return std::unique_ptr<Operate>(std::move(move));
         },
         "移动 sofa_2"},
        {"a module placed", [] { return compound(OperateCompound::Purpose::PlaceModule, "Corner"); }, "放置模块 Corner"},
        {"a replacement", [] { return compound(OperateCompound::Purpose::Replace, "20006"); }, "替换 20006"},
    };
    for (const StepCase& c : cases) {
        const std::unique_ptr<Operate> record = c.make();
        // The first case passes a null pointer, which must give an empty name. The record stays
        // owned here while the name is made.
        EXPECT_EQ(Zel::undoStepName(record.get()).toStdString(), c.expected) << c.what;
    }
}

} // namespace

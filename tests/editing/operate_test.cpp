// Undo records and the undo list's ownership.
#include "editing_test_support.h"

#include <OgreMaterialManager.h>

#include <functional>
#include <memory>

namespace {

using editing_test::EditingScene;

// Checks undo records from two sides. A table of factories builds one record per listed type and
// compares its starting fields, with no scene involved. The `UndoList` tests hand records to the
// controller's list and judge ownership from outside: which records remain, and whether the Ogre
// materials a colour record names still exist.
struct KindCase {
    std::function<Operate*()> make;
    int kind;
    const char* name;
};

TEST(OperateRecords, EachRecordCarriesItsKind)
{
    // The kinds jump from 15 to 17. Move and rotate start with the name "op_group", the others
    // with an empty one.
    const std::vector<KindCase> cases = {
        {[] { return new OperateMove; }, 0, "op_group"},
        {[] { return new OperateRotate; }, 1, "op_group"},
        {[] { return new OperateScale; }, 2, ""},
        {[] { return new OperateColourPanel; }, 3, ""},
        {[] { return new OperateCastShadows; }, 4, ""},
        {[] { return new OperateEntities; }, 5, ""},
        {[] { return new OperateLight; }, 6, ""},
        {[] { return new OperateEmissive; }, 7, ""},
        {[] { return new OperateAmbient; }, 8, ""},
        {[] { return new OperateDiffuse; }, 9, ""},
        {[] { return new OperateSpecular; }, 10, ""},
        {[] { return new OperateShadowLight; }, 11, ""},
        {[] { return new OperateShadowShade; }, 12, ""},
        {[] { return new OperateHalo; }, 13, ""},
        {[] { return new OperateShininess; }, 14, ""},
        {[] { return new OperateBrightness; }, 15, ""},
        {[] { return new OperateEffectModulus; }, 17, ""},
        {[] { return new OperatePerpixelLight; }, 18, ""},
        {[] { return new OperateEffectType; }, 19, ""},
        {[] { return new OperatePicture; }, 20, ""},
    };
    for (const KindCase& c : cases) {
        // The factory returns a bare pointer, so the loop has to take ownership.
        std::unique_ptr<Operate> record(c.make());
        EXPECT_EQ(record->kind, c.kind);
        EXPECT_EQ(record->name, c.name) << "kind " << c.kind;
        EXPECT_EQ(record->subIndex, 0) << "kind " << c.kind;
    }
}

class UndoList : public EditingScene
{
protected:
    // Ogre throws when a name is created twice in a group, so a counter can be used again only
    // once its materials are gone.
    static Ogre::MaterialPtr material(const std::string& name)
    {
        return Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    }
    static bool hasMaterial(const std::string& name)
    {
        return Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_AUTODETECT);
    }
    // The record holds only names, so both materials are created here to give the list something
    // to remove. Counter 7 gives Op_Un_Mat_7 and Op_Re_Mat_7.
    std::unique_ptr<OperateColourPanel> colourRecord(int counter)
    {
        auto record = std::make_unique<OperateColourPanel>();
        record->materialBefore = "Op_Un_Mat_" + std::to_string(counter);
        record->materialAfter = "Op_Re_Mat_" + std::to_string(counter);
        material(record->materialBefore);
        material(record->materialAfter);
        return record;
    }
};

TEST_F(UndoList, KeepsTheTwentyNewestRecords)
{
    // Ownership moves to the list, so the pointer to object0 dangles after the last add. Only the
    // newest address is compared, and none is followed.
    std::vector<Operate*> made;
    // object0 to object20 is one record more than the list keeps, so object0 falls out at the
    // front.
    for (int i = 0; i < 21; ++i) {
        auto record = std::make_unique<OperateScale>();
        record->name = "object" + std::to_string(i);
        made.push_back(record.get());
        op()->undoList().add(std::move(record));
    }
    const auto& list = op()->undoList().records();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front()->name, "object1");
    EXPECT_EQ(list.back().get(), made.back());
}

TEST_F(UndoList, DroppingAColourRecordRemovesItsTwoMaterials)
{
    op()->undoList().add(colourRecord(1));
    ASSERT_TRUE(hasMaterial("Op_Un_Mat_1"));
    ASSERT_TRUE(hasMaterial("Op_Re_Mat_1"));
    for (int i = 0; i < 19; ++i)
        op()->undoList().add(std::make_unique<OperateHalo>());
    // Still the oldest of twenty: nothing dropped yet.
    EXPECT_TRUE(hasMaterial("Op_Un_Mat_1"));
    // One colour record and 19 halos made twenty; this is the 21st.
    op()->undoList().add(std::make_unique<OperateHalo>());
    EXPECT_FALSE(hasMaterial("Op_Un_Mat_1"));
    EXPECT_FALSE(hasMaterial("Op_Re_Mat_1"));
    EXPECT_EQ(op()->undoList().records().size(), 20u);
}

TEST_F(UndoList, TheNextSceneFreesTheRecordsOfTheOldController)
{
    op()->undoList().add(colourRecord(7));
    op()->undoList().add(std::make_unique<OperateMove>());
    engine->createScene(std::string());
    EXPECT_FALSE(hasMaterial("Op_Un_Mat_7"));
    EXPECT_FALSE(hasMaterial("Op_Re_Mat_7"));
    EXPECT_TRUE(op()->undoList().records().empty());
}

TEST_F(UndoList, NullRecordIsIgnored)
{
    op()->undoList().add(std::make_unique<OperateHalo>());
    // With one record already present, a size of 1 shows that null neither adds an entry nor
    // clears the list.
    op()->undoList().add(nullptr);
    EXPECT_EQ(op()->undoList().records().size(), 1u);
}

} // namespace

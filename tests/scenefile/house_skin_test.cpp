// The skin list itself (laying skins on a scene is tested with OGRE).
#include "CHouseSkin.h"
#include "TemporarySkin.h"
#include "ZelSceneRecords.h"

#include <gtest/gtest.h>

using namespace ZelCore;

namespace {

// The returned record belongs to nobody yet. Pass it straight to owned(), whose list takes it
// over, or it leaks.
FloorWallSkin* record(const char* entity, int subidx, const char* texture = "t.jpg")
{
    auto* r = new FloorWallSkin;
    setName(r->name, entity);
    setName(r->texture, texture);
    r->subidx = subidx;
    return r;
}

// The records as a list that owns them.
OwnedList<FloorWallSkin> owned(std::initializer_list<FloorWallSkin*> made)
{
    // The initializer list carries plain pointers. Ownership starts here, so the same pointer must
    // not be given to two lists.
    return OwnedList<FloorWallSkin>::adopting(made);
}

} // namespace

// The return value tells the two cases apart: false when the name was new and the skin was added,
// true when an existing skin's records were replaced. Only adding makes the skin current.
TEST(HouseSkinList, WriteSkinInfoAddsOrReplaces)
{
    CHouseSkin skins;
    EXPECT_FALSE(skins.writeSkinInfo("A", owned({record("e", 0)})));
    EXPECT_EQ("A", skins.getCurrentSkinName());
    EXPECT_FALSE(skins.writeSkinInfo("B", owned({record("e", 1)})));
    EXPECT_EQ("B", skins.getCurrentSkinName());

    EXPECT_TRUE(skins.writeSkinInfo("A", owned({record("f", 0), record("f", 1)})));
    EXPECT_EQ("B", skins.getCurrentSkinName()) << "replacing a skin leaves the current one";
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), skins.getSkinAlias());
    // An unknown name gives the end position, so the result is compared with end before it is
    // dereferenced.
    auto& it = skins.getSkinInfo("A");
    ASSERT_NE(skins.getHouseInfo().end(), it);
    ASSERT_EQ(2u, (*it)->skins.size());
    EXPECT_STREQ("f", (*it)->skins[0]->name);
    EXPECT_EQ(skins.getHouseInfo().end(), skins.getSkinInfo("a")) << "names compare byte for byte";
}

TEST(HouseSkinList, RemoveEntitySkinByIndexOrAll)
{
    CHouseSkin skins;
    OwnedList<FloorWallSkin> list = owned({record("a", 0), record("b", 0), record("a", 1), record("a", 2)});

    // The list is a0, b0, a1, a2. Taking out a1 leaves a0, b0, a2, so the returned position is
    // that of a2 and its subidx is 2.
    auto after = skins.removeEntitySkin(list, "a", 1);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(2, (*after)->subidx) << "the position after the removed record";
    // No record of "a" has index 7, so the end comes back and the list keeps its three records.
    EXPECT_EQ(list.end(), skins.removeEntitySkin(list, "a", 7));
    EXPECT_EQ(3u, list.size());

    // Index -1 stands for every record of the entity: a0 and a2 go, b0 stays.
    skins.removeEntitySkin(list, "a", -1);
    ASSERT_EQ(1u, list.size());
    EXPECT_STREQ("b", list[0]->name);
}

TEST(HouseSkinList, FirstRememberedPictureStays)
{
    CHouseSkin skins;
    EXPECT_TRUE(skins.saveChangePic("wall", "original.jpg", 0));
    // The second picture for index 0 is accepted with true but not stored, so the picture from
    // before the first skin survives. Index 1 is remembered separately, which makes two entries
    // for "wall".
    EXPECT_TRUE(skins.saveChangePic("wall", "from_skin_a.jpg", 0));
    EXPECT_TRUE(skins.saveChangePic("wall", "other.jpg", 1));
    const auto& pics = skins.changedPics().at("wall");
    ASSERT_EQ(2u, pics.size());
    EXPECT_EQ("original.jpg", pics[0]->texture);
    EXPECT_EQ(1, pics[1]->index);

    skins.clearChangedPics();
    EXPECT_TRUE(skins.changedPics().empty());
}

TEST(HouseSkinList, RemoveAndClearSkins)
{
    CHouseSkin skins;
    skins.writeSkinInfo("A", owned({record("e", 0)}));
    skins.writeSkinInfo("B", owned({record("e", 0)}));
    // Removing a name that is not in the list changes nothing.
    skins.removeHouseSkin("nothing");
    EXPECT_EQ(2u, skins.getHouseInfo().size());
    // B is the current skin here, yet removing A also empties the current name while B itself
    // stays in the list.
    skins.removeHouseSkin("A");
    EXPECT_EQ((std::vector<std::string>{"B"}), skins.getSkinAlias());
    EXPECT_EQ("", skins.getCurrentSkinName()) << "removing a skin while one is current restores the house";
    skins.clearHouseInfo();
    EXPECT_TRUE(skins.getHouseInfo().empty());
    EXPECT_EQ(skins.getHouseInfo().end(), skins.getSkinInfo("B"));
}

// With no scene attached, applying a skin still succeeds and makes it current. Its records stay
// even though no object can be matched to them, because without a scene it cannot be known that
// the objects are gone.
TEST(HouseSkinList, WithoutASceneNothingIsAppliedOrDropped)
{
    CHouseSkin skins;
    skins.writeSkinInfo("A", owned({record("gone", 0), record("gone", 1)}));
    EXPECT_TRUE(skins.replaceFloorWall("A"));
    EXPECT_EQ("A", skins.getCurrentSkinName());
    EXPECT_EQ(2u, skins.getHouseInfo()[0]->skins.size());
    skins.setSkin("gone");
    skins.setImgSkin("t.jpg");
    EXPECT_EQ(2u, skins.getHouseInfo()[0]->skins.size());
    EXPECT_FALSE(skins.replaceFloorWall("missing"));
}

TEST(HouseSkinList, OverlongSkinNameIsCutNotOverflowed)
{
    CHouseSkin skins;
    const std::string name(200, 's');
    // The empty list shows that a skin may have no records. Of the 200 characters, the first 31
    // are kept.
    skins.writeSkinInfo(name.c_str(), {});
    ASSERT_EQ(1u, skins.getHouseInfo().size());
    EXPECT_EQ(std::string(31, 's'), skins.getHouseInfo()[0]->name);
}

// A skin recorded for one written copy of the scene: while it lives the
// list has it (a skin of that name keeps its records aside), and once it
// goes the list, every skin's records and the current skin are as before.
TEST(HouseSkinList, ATemporarySkinLeavesTheListAsItFoundIt)
{
    // Flattens the list into text so that order, records and current skin are compared in one go.
    // The first skin below becomes "Oak: house/0/oak.jpg", and the last line names the current
    // skin.
    const auto contents = [](CHouseSkin& skins) {
        std::vector<std::string> lines;
        for (const House* h : skins.getHouseInfo()) {
            std::string line = h->name + std::string(":");
            for (const FloorWallSkin* r : h->skins)
                line += std::string(" ") + r->name + "/" + std::to_string(r->subidx) + "/" + r->texture;
            lines.push_back(line);
        }
        lines.push_back("current " + skins.getCurrentSkinName());
        return lines;
    };
    // Both ways back are covered: without an earlier tempSkin the temporary one must vanish, with
    // one its record house/1/old.jpg must return.
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "a skin of that name existed" : "a new skin");
        CHouseSkin skins;
        skins.writeSkinInfo("Oak", owned({record("house", 0, "oak.jpg")}));
        if (existed)
            skins.writeSkinInfo("tempSkin", owned({record("house", 1, "old.jpg")}));
        skins.writeSkinInfo("Marble", owned({record("house", 0, "marble.jpg")}));
        // Marble is current, the last one written.
        const std::vector<std::string> before = contents(skins);
        {
            // The inner block ends this object's life before the final comparison. While it lives
            // the list has three skins in both cases, since an existing tempSkin is stood in for
            // and not doubled.
            TemporarySkin recorded(skins, "tempSkin", owned({record("house", 0, "now.jpg"), record("house", 1, "w.jpg")}));
            auto& it = skins.getSkinInfo("tempSkin");
            ASSERT_NE(skins.getHouseInfo().end(), it);
            ASSERT_EQ(2u, (*it)->skins.size());
            EXPECT_STREQ("now.jpg", (*it)->skins[0]->texture);
            EXPECT_EQ(3u, skins.getHouseInfo().size()) << "Oak, Marble and tempSkin";
        }
        EXPECT_EQ(contents(skins), before);
    }
}

// What a merged house keeps of the old one, as plain records: the effect
// values kept per old sub-entity, their carrying to the new sub-entities by
// material, the changed pictures that travel with them, the skins that
// follow the materials, and the resource list entries of the new entities.
#include "CHouseSkin.h"
#include "EffectCarryOver.h"
#include "ResourceRegistration.h"
#include "SkinRegistration.h"
#include "ZelSceneRecords.h"

#include <gtest/gtest.h>

#include <map>

using namespace Zel;
using ZelCore::ChangedPic;
using ZelCore::ZelEntityEffect;

namespace {

const Ogre::ColourValue kGlow(0.6f, 0.6f, 0.6f, 1);
const Ogre::ColourValue kRed(1, 0, 0, 1);

// A snapshot that differs from a fresh one in every field.
OSM_Effect_Info fullSnapshot()
{
    OSM_Effect_Info s;
    s.index = 9;
    s.type = 4;
    s.lighttype = 1;
    s.blend = 0.25f;
    s.shininess = 30.0f;
    s.coltex = 1;
    s.material = "snapshot_material";
    s.emissive = kGlow;
    s.diffuse = kRed;
    s.ambient = Ogre::ColourValue(0, 1, 0, 1);
    s.specular = Ogre::ColourValue(0, 0, 1, 1);
    s.brightness = 0.6f;
    s.halo = true;
    s.anisotropy = 8;
    s.ssoft = 0.04f;
    s.slight = 0.4f;
    return s;
}

ZelEntityEffect saved(const char* material, int index, int lighttype = 1)
{
    OSM_Effect_Info s = fullSnapshot();
    s.lighttype = lighttype;
    return savedEffect("house", material, index, s);
}

// The rest of a surface's look: glow, filtering, brightness and shadow
// values, as the snapshot `from` had them (a surface that lost them came
// back at full brightness).
void expectExtrasOf(const OSM_Effect_Info& from, const ZelEntityEffect& r, const std::string& what)
{
    EXPECT_EQ(from.halo, r.halo) << what;
    EXPECT_EQ(from.anisotropy, r.anisotropy) << what;
    EXPECT_FLOAT_EQ(from.brightness, r.brightness) << what;
    EXPECT_FLOAT_EQ(from.ssoft, r.ssoft) << what;
    EXPECT_FLOAT_EQ(from.slight, r.slight) << what;
}

// Values a new record starts with.
void expectFreshExtras(const ZelEntityEffect& r, const std::string& what)
{
    const ZelEntityEffect fresh;
    EXPECT_EQ(fresh.halo, r.halo) << what;
    EXPECT_EQ(fresh.anisotropy, r.anisotropy) << what;
    EXPECT_EQ(fresh.brightness, r.brightness) << what;
    EXPECT_EQ(0.0f, r.ssoft) << what;
    EXPECT_EQ(0.0f, r.slight) << what;
}

ZelCore::FloorWallSkin* skinRecord(const char* entity, int subidx, const char* texture)
{
    auto* r = new ZelCore::FloorWallSkin;
    ZelCore::setName(r->name, entity);
    ZelCore::setName(r->texture, texture);
    r->subidx = subidx;
    return r;
}

// (entity, index, texture) of each skin record of the skin named.
std::vector<std::string> skinRecords(ZelCore::CHouseSkin& skins, const char* skin)
{
    std::vector<std::string> out;
    auto& it = skins.getSkinInfo(skin);
    if (it == skins.getHouseInfo().end())
        return out;
    for (const ZelCore::FloorWallSkin* r : (*it)->skins)
        out.push_back(std::string(r->name) + "/" + std::to_string(r->subidx) + "/" + r->texture);
    return out;
}

std::vector<std::string> changedPics(const ZelCore::CHouseSkin& skins)
{
    std::vector<std::string> out;
    for (const auto& entry : skins.changedPics())
        for (const ChangedPic* p : entry.second)
            out.push_back(entry.first + "/" + std::to_string(p->index) + "/" + p->texture);
    return out;
}

} // namespace

TEST(EffectCarryOver, SavedRecordKeepsTheLookButNotTheExtras)
{
    const ZelEntityEffect r = savedEffect("house", "house_floor", 3, fullSnapshot());
    EXPECT_EQ("house", r.name);
    EXPECT_EQ("house_floor", r.material) << "the sub-entity's material, not the snapshot's";
    EXPECT_EQ(3, r.index);
    EXPECT_EQ(4, r.type);
    EXPECT_EQ(1, r.lighttype);
    EXPECT_EQ(1, r.coltex);
    EXPECT_FLOAT_EQ(0.25f, r.blend);
    EXPECT_FLOAT_EQ(30.0f, r.shininess);
    EXPECT_EQ(kGlow, r.emissive);
    EXPECT_EQ(kRed, r.diffuse);
    EXPECT_EQ(Ogre::ColourValue(0, 1, 0, 1), r.ambient);
    EXPECT_EQ(Ogre::ColourValue(0, 0, 1, 1), r.specular);
    expectExtrasOf(fullSnapshot(), r, "saved record");

    // A sub-entity the scene recorded nothing for keeps a fresh snapshot's values.
    const ZelEntityEffect plain = savedEffect("house", "house_ceiling", 2, OSM_Effect_Info());
    EXPECT_EQ(0, plain.type);
    EXPECT_EQ(0, plain.lighttype);
    EXPECT_EQ(-1, plain.coltex);
    EXPECT_EQ(Ogre::ColourValue::ZERO, plain.emissive);
    expectExtrasOf(OSM_Effect_Info(), plain, "plain record");
}

TEST(EffectCarryOver, RecordsFollowTheMaterialsToTheNewSubEntities)
{
    // Old: 0 floor (lit), 1 wall (lit), 2 ceiling (plain). New: walls first,
    // then floor, then a new material, then the ceiling.
    const EffectList old = {saved("floor", 0), saved("wall", 1), saved("ceiling", 2, 0)};
    const EffectList kept = old;
    const std::vector<ChangedPic> pictures = {{0, "floor_original.jpg"}, {2, "ceiling_original.jpg"}};

    const CarriedEffects carried = carryEffects("house", {"wall", "floor", "tiles", "ceiling"}, old, pictures);
    ASSERT_EQ(4u, carried.records.size());
    struct Expect {
        const char* material;
        int lighttype;
        Ogre::ColourValue emissive;
    };
    const Expect expected[] = {{"wall", 1, kGlow}, {"floor", 1, kGlow}, {"tiles", 0, Ogre::ColourValue::ZERO},
                               {"ceiling", 0, kGlow}};
    for (int i = 0; i < 4; ++i) {
        const ZelEntityEffect& r = carried.records[static_cast<std::size_t>(i)];
        const std::string what = std::string("new sub-entity ") + std::to_string(i);
        EXPECT_EQ("house", r.name) << what;
        EXPECT_EQ(i, r.index) << what;
        EXPECT_EQ(expected[i].material, r.material) << what;
        EXPECT_EQ(expected[i].lighttype, r.lighttype) << what;
        EXPECT_EQ(expected[i].emissive, r.emissive) << what;
        if (i == 2)
            expectFreshExtras(r, what);
        else
            expectExtrasOf(fullSnapshot(), r, what);
    }
    // A material the old house did not have starts as a new record.
    const ZelEntityEffect fresh;
    EXPECT_EQ(fresh.type, carried.records[2].type);
    EXPECT_EQ(fresh.coltex, carried.records[2].coltex);
    EXPECT_EQ(fresh.diffuse, carried.records[2].diffuse);

    // The pictures move with the records that carried them.
    ASSERT_EQ(2u, carried.pictures.size());
    EXPECT_EQ(1, carried.pictures[0].index);
    EXPECT_EQ("floor_original.jpg", carried.pictures[0].texture);
    EXPECT_EQ(3, carried.pictures[1].index);
    EXPECT_EQ("ceiling_original.jpg", carried.pictures[1].texture);

    // The saved records are left as they were.
    for (std::size_t i = 0; i < old.size(); ++i) {
        EXPECT_EQ(kept[i].index, old[i].index);
        EXPECT_EQ(kept[i].material, old[i].material);
    }
}

TEST(EffectCarryOver, OneMaterialOnSeveralSubEntities)
{
    // Old: 0 wall with its picture, 1 floor with its picture. New: the floor
    // twice (main room and added room), then the wall.
    const EffectList old = {saved("wall", 0), saved("floor", 1)};
    const std::vector<ChangedPic> pictures = {{0, "wall_original.jpg"}, {1, "floor_original.jpg"}};
    const CarriedEffects carried = carryEffects("house", {"floor", "floor", "wall"}, old, pictures);
    ASSERT_EQ(3u, carried.records.size());
    EXPECT_EQ(1, carried.records[0].lighttype);
    EXPECT_EQ(1, carried.records[1].lighttype);
    // Both floors get the floor's own picture, never the wall's.
    std::map<int, std::string> byIndex;
    for (const ChangedPic& p : carried.pictures)
        byIndex[p.index] = p.texture;
    EXPECT_EQ((std::map<int, std::string>{{0, "floor_original.jpg"}, {1, "floor_original.jpg"}, {2, "wall_original.jpg"}}),
              byIndex);
}

TEST(EffectCarryOver, NothingSavedGivesFreshRecordsAndNoPictures)
{
    const CarriedEffects carried = carryEffects("annex", {"floor", "wall"}, {}, {{0, "x.jpg"}});
    ASSERT_EQ(2u, carried.records.size());
    EXPECT_EQ("floor", carried.records[0].material);
    EXPECT_EQ(0, carried.records[0].lighttype);
    EXPECT_TRUE(carried.pictures.empty());
    EXPECT_TRUE(carryEffects("none", {}, {saved("floor", 0)}, {}).records.empty());
}

TEST(SkinRegistration, SkinsFollowTheMaterials)
{
    // Scene after the merge: "house" shows wall, floor, tiles; "gone" is not there.
    const std::map<std::string, std::vector<std::string>> scene = {{"house", {"wall", "floor", "tiles"}},
                                                                   {"sofa", {"cover"}}};
    auto lookup = [&](const std::string& entity) -> std::optional<std::vector<std::string>> {
        const auto it = scene.find(entity);
        return it == scene.end() ? std::nullopt : std::optional<std::vector<std::string>>(it->second);
    };
    // Old sub-entities: house 0 floor, 1 wall, 2 skirting; gone 0 floor.
    const SavedEffects old = {{"house", {saved("floor", 0), saved("wall", 1), saved("skirting", 2)}},
                              {"gone", {saved("floor", 0)}}};

    ZelCore::CHouseSkin skins;
    skins.writeSkinInfo("first", ZelCore::OwnedList<ZelCore::FloorWallSkin>::adopting({skinRecord("house", 0, "oak.jpg"), skinRecord("house", 1, "paper.jpg"),
                                  skinRecord("house", 2, "board.jpg"), skinRecord("house", 7, "far.jpg"),
                                  skinRecord("gone", 0, "g.jpg"), skinRecord("sofa", 0, "s.jpg")}));
    skins.writeSkinInfo("second", ZelCore::OwnedList<ZelCore::FloorWallSkin>::adopting({skinRecord("house", 1, "stripe.jpg")}));
    skins.saveChangePic("house", "floor_original.jpg", 1);
    skins.saveChangePic("house", "beyond.jpg", 3);
    skins.saveChangePic("gone", "g_original.jpg", 0);
    skins.saveChangePic("sofa", "s_original.jpg", 0);
    ASSERT_TRUE(skins.replaceFloorWall("first"));

    registerSkins(skins, old, lookup);

    EXPECT_EQ((std::vector<std::string>{
                  "house/1/oak.jpg",     // the old floor is now sub-entity 1
                  "house/0/paper.jpg",   // the old wall is now sub-entity 0
                                         // no sub-entity shows the skirting any more: removed
                  "house/7/far.jpg",     // beyond the old list: left as it is
                                         // "gone" is no longer in the scene: removed
                  "sofa/0/s.jpg"}),      // an entity the merge did not touch: left as it is
              skinRecords(skins, "first"));
    EXPECT_EQ((std::vector<std::string>{"house/0/stripe.jpg"}), skinRecords(skins, "second"));
    EXPECT_EQ("second", skins.getCurrentSkinName()) << "the last skin is laid again";
    // Pictures of sub-entities the scene no longer has are forgotten.
    EXPECT_EQ((std::vector<std::string>{"house/1/floor_original.jpg", "sofa/0/s_original.jpg"}), changedPics(skins));
}

TEST(SkinRegistration, NoSkinChangesNothing)
{
    ZelCore::CHouseSkin skins;
    skins.saveChangePic("gone", "g_original.jpg", 4);
    int asked = 0;
    registerSkins(skins, {{"gone", {saved("floor", 0)}}}, [&](const std::string&) {
        ++asked;
        return std::optional<std::vector<std::string>>();
    });
    EXPECT_EQ(0, asked);
    EXPECT_EQ((std::vector<std::string>{"gone/4/g_original.jpg"}), changedPics(skins));
    EXPECT_TRUE(skins.getCurrentSkinName().empty());
}

TEST(SkinRegistration, ChangedPicturesAreReplacedPerEntity)
{
    ZelCore::CHouseSkin skins;
    skins.saveChangePic("house", "a.jpg", 0);
    skins.saveChangePic("house", "b.jpg", 1);
    skins.saveChangePic("other", "o.jpg", 0);
    skins.setChangedPics("house", {{2, "c.jpg"}});
    EXPECT_EQ((std::vector<std::string>{"house/2/c.jpg", "other/0/o.jpg"}), changedPics(skins));
}

TEST(ResourceRegistration, NewEntitiesJoinTheHousePackageOnce)
{
    ZelCore::ZelSceneInfo info;
    auto add = [&](const char* name, std::vector<std::string> entities, std::vector<std::string> meshes) {
        auto* r = new ZelCore::ZelSingleResource;
        ZelCore::setName(r->name, name);
        r->entityNames = std::move(entities);
        r->meshNames = std::move(meshes);
        info.resources.adopt(r);
    };
    add("20001.zip", {"20001_2"}, {"20001.mesh"});
    add("House.zip", {"walls", "old_part"}, {"House.mesh", "Old.mesh"});
    add("House.zip", {"second"}, {"S.mesh"});

    registerResourceEntity(info, "House.zip", "annex", "Annex.mesh");
    registerResourceEntity(info, "House.zip", "walls", "House.mesh");    // listed already
    registerResourceEntity(info, "House.zip", "second", "S.mesh");       // listed in the second entry
    registerResourceEntity(info, "house.zip", "lower", "L.mesh");        // names compare exactly
    registerResourceEntity(info, "None.zip", "x", "x.mesh");

    EXPECT_EQ((std::vector<std::string>{"walls", "old_part", "annex"}), info.resources[1]->entityNames)
        << "entities the merge did not make again stay listed";
    EXPECT_EQ((std::vector<std::string>{"House.mesh", "Old.mesh", "Annex.mesh"}), info.resources[1]->meshNames);
    EXPECT_EQ((std::vector<std::string>{"second"}), info.resources[2]->entityNames);
    EXPECT_EQ((std::vector<std::string>{"20001_2"}), info.resources[0]->entityNames);
    EXPECT_EQ(3u, info.resources.size());
}

// The copies of an effect's values (undo snapshot into a scene record and
// back, a record's look into the writer's stored look): every field arrives.
// Each source field holds a value of its own, unlike the destination's and
// unlike any default, so a field the copy leaves out keeps a value that
// differs. A field added to one of the records stops the build at its field
// count (ZelSceneRecords.h, ZelSceneProbe.h) and at the counts below, until
// it is copied and set here too.
#include "ZelSceneProbe.h"
#include "ZelSceneRecords.h"

#include <gtest/gtest.h>

using namespace ZelCore;

static_assert(fieldCount<OSM_Effect_Info>() == 16, "set the new snapshot field in someSnapshot and check it below");
static_assert(fieldCount<ZelEntityEffect>() == 18, "set the new record field in someRecord and check it below");
static_assert(fieldCount<SubEntityLook>() == 7, "set the new look field in the look test");

namespace {

OSM_Effect_Info someSnapshot()
{
    OSM_Effect_Info s;
    s.index = 3;
    s.type = 4;
    s.lighttype = 2;
    s.blend = 0.25f;
    s.shininess = 31.0f;
    s.coltex = 1;
    s.material = "snapshot_material";
    s.emissive = Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0.4f);
    s.diffuse = Ogre::ColourValue(0.5f, 0.6f, 0.7f, 0.8f);
    s.ambient = Ogre::ColourValue(0.9f, 0.15f, 0.25f, 0.35f);
    s.specular = Ogre::ColourValue(0.45f, 0.55f, 0.65f, 0.75f);
    s.brightness = 0.6f;
    s.halo = true;
    s.anisotropy = 8;
    s.ssoft = 0.04f;
    s.slight = 0.4f;
    return s;
}

// Differs from someSnapshot() and from a fresh record in every field.
ZelEntityEffect someRecord()
{
    ZelEntityEffect r;
    r.name = "record_entity";
    r.material = "record_material";
    r.clone = true;
    r.halo = false;
    r.index = 11;
    r.type = 7;
    r.lighttype = 1;
    r.coltex = 0;
    r.anisotropy = 5;
    r.brightness = 1.7f;
    r.shininess = 12.0f;
    r.blend = 0.75f;
    r.ssoft = 0.08f;
    r.slight = 0.9f;
    r.emissive = Ogre::ColourValue(0.11f, 0.21f, 0.31f, 1.0f);
    r.diffuse = Ogre::ColourValue(0.51f, 0.61f, 0.71f, 1.0f);
    r.ambient = Ogre::ColourValue(0.91f, 0.16f, 0.26f, 1.0f);
    r.specular = Ogre::ColourValue(0.46f, 0.56f, 0.66f, 1.0f);
    return r;
}

// The values a record and a snapshot share are equal.
template <class A, class B>
void expectSameValues(const A& a, const B& b)
{
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.lighttype, b.lighttype);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.shininess, b.shininess);
    EXPECT_EQ(a.coltex, b.coltex);
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(a.emissive, b.emissive);
    EXPECT_EQ(a.diffuse, b.diffuse);
    EXPECT_EQ(a.ambient, b.ambient);
    EXPECT_EQ(a.specular, b.specular);
    EXPECT_EQ(a.brightness, b.brightness);
    EXPECT_EQ(a.halo, b.halo);
    EXPECT_EQ(a.anisotropy, b.anisotropy);
    EXPECT_EQ(a.ssoft, b.ssoft);
    EXPECT_EQ(a.slight, b.slight);
}

// The values a record and a snapshot share all differ.
template <class A, class B>
void expectDifferentValues(const A& a, const B& b)
{
    EXPECT_NE(a.index, b.index);
    EXPECT_NE(a.type, b.type);
    EXPECT_NE(a.lighttype, b.lighttype);
    EXPECT_NE(a.blend, b.blend);
    EXPECT_NE(a.shininess, b.shininess);
    EXPECT_NE(a.coltex, b.coltex);
    EXPECT_NE(a.material, b.material);
    EXPECT_NE(a.emissive, b.emissive);
    EXPECT_NE(a.diffuse, b.diffuse);
    EXPECT_NE(a.ambient, b.ambient);
    EXPECT_NE(a.specular, b.specular);
    EXPECT_NE(a.brightness, b.brightness);
    EXPECT_NE(a.halo, b.halo);
    EXPECT_NE(a.anisotropy, b.anisotropy);
    EXPECT_NE(a.ssoft, b.ssoft);
    EXPECT_NE(a.slight, b.slight);
}

} // namespace

TEST(EffectCopy, TheTestValuesDifferInEveryField)
{
    // Without this the tests below could pass with a field left out.
    expectDifferentValues(someSnapshot(), someRecord());
    expectDifferentValues(someSnapshot(), OSM_Effect_Info());
    const ZelEntityEffect fresh;
    EXPECT_NE(someRecord().name, fresh.name);
    EXPECT_NE(someRecord().clone, fresh.clone);
}

TEST(EffectCopy, SnapshotIntoRecordTakesEveryValueButNameAndClone)
{
    const OSM_Effect_Info snapshot = someSnapshot();
    ZelEntityEffect record = someRecord();
    copyEffectValues(snapshot, record);
    expectSameValues(snapshot, record);
    EXPECT_EQ("record_entity", record.name) << "the record's own entity name stays";
    EXPECT_TRUE(record.clone) << "the record's own clone flag stays";
}

TEST(EffectCopy, RecordIntoSnapshotTakesEveryValue)
{
    const ZelEntityEffect record = someRecord();
    OSM_Effect_Info snapshot = someSnapshot();
    copyEffectValues(record, snapshot);
    expectSameValues(record, snapshot);
}

TEST(EffectCopy, ASnapshotPutBackAndTakenAgainIsUnchanged)
{
    // Undo puts a snapshot into a new record; the next edit snapshots it again.
    const OSM_Effect_Info original = someSnapshot();
    ZelEntityEffect record;
    copyEffectValues(original, record);
    OSM_Effect_Info again;
    copyEffectValues(record, again);
    expectSameValues(original, again);
}

TEST(EffectCopy, RecordLookIntoStoredLookTakesTheWholeLook)
{
    const ZelEntityEffect record = someRecord();
    SubEntityLook look;
    // Every field differs from the record's before the copy.
    look.halo = true;
    look.lighttype = 2;
    look.anisotropy = 9;
    look.shininess = 40.0f;
    look.brightness = 0.3f;
    look.ssoft = 0.5f;
    look.slight = 0.1f;
    copyEffectLook(record, look);
    EXPECT_EQ(record.halo, look.halo);
    EXPECT_EQ(record.lighttype, look.lighttype);
    EXPECT_EQ(record.anisotropy, look.anisotropy);
    EXPECT_EQ(record.shininess, look.shininess);
    EXPECT_EQ(record.brightness, look.brightness);
    EXPECT_EQ(record.ssoft, look.ssoft);
    EXPECT_EQ(record.slight, look.slight);
}

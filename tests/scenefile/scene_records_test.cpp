// The scene model's own operations (those without a live scene).
#include "ZelSceneEffects.h"
#include "ZelSceneRecords.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZelCore;

namespace {

// Z doubles as the "no colour given" argument of setEffect: passing it leaves a stored colour as
// it was. Red and Blue have alpha 1, so they differ from Z in more than one channel.
const Ogre::ColourValue Z = Ogre::ColourValue::ZERO;
const Ogre::ColourValue Red(1, 0, 0, 1);
const Ogre::ColourValue Blue(0, 0, 1, 1);

} // namespace

// Pins the values a record holds before anyone fills it in. Code that creates records relies on
// them, for example when a setter leaves a field alone.
TEST(SceneRecords, NewRecordsStartAsTheModelSays)
{
    ZelEntityFix fix;
    EXPECT_FALSE(fix.visible);
    EXPECT_EQ(0u, fix.flags);
    EXPECT_EQ(Ogre::Vector3::ZERO, fix.scale) << "scale starts at zero, not one";
    EXPECT_EQ(Ogre::Quaternion::IDENTITY, fix.orientation);

    ZelEntityEffect fx;
    EXPECT_EQ(0, fx.type);
    // -1 is kept apart from 0 and 1, which are both real values of coltex in the tests below.
    EXPECT_EQ(-1, fx.coltex);
    EXPECT_EQ(1, fx.anisotropy);
    EXPECT_FLOAT_EQ(1.0f, fx.brightness);

    ZelLight light;
    // Four zeros are not a rotation, and Ogre's own default quaternion is the identity. The record
    // has to set the zeros itself, and an orientation must be filled in before it is used to turn
    // anything.
    EXPECT_EQ(Ogre::Quaternion(0, 0, 0, 0), light.orientation);
    // Ogre's default colour is opaque white, so this zero also has to come from the record.
    EXPECT_EQ(Ogre::ColourValue(0, 0, 0, 0), light.diffuse);
    ZelCamera cam;
    EXPECT_EQ(Ogre::Quaternion(0, 0, 0, 0), cam.orientation);
    EXPECT_EQ(nullptr, cam.animation);
}

TEST(SceneRecords, SetEffectChangesOnlyTheValuesThatAreGiven)
{
    ZelSceneInfo info;
    info.addEffect("a", "mat", 0, 3, 2, 0.5f, 7.0f, 1.5f, 4, 1, Red, Red, Red, Red);

    // Every value here means "not given": an empty material, -1 for type, light type and coltex, 0
    // for blend, shininess, brightness and anisotropy, and Z for the colours. The call returns the
    // material now in force, so the old "mat" comes back. It also follows that 0 cannot be used to
    // reset an existing blend or shininess.
    EXPECT_EQ("mat", info.setEffect("a", "", 0, -1, -1, 0, 0, 0, 0, -1, Z, Z, Z, Z));
    // The pointer is borrowed from the list. It is read again after the second setEffect, which
    // works because a matching record is changed in place, not replaced.
    const ZelEntityEffect* e = info.effects.at(0);
    EXPECT_EQ(3, e->type);
    EXPECT_EQ(2, e->lighttype);
    EXPECT_FLOAT_EQ(0.5f, e->blend);
    EXPECT_FLOAT_EQ(7.0f, e->shininess);
    EXPECT_FLOAT_EQ(1.5f, e->brightness);
    EXPECT_EQ(4, e->anisotropy);
    EXPECT_EQ(1, e->coltex);
    EXPECT_EQ(Red, e->diffuse);

    // Here type 0 and coltex 0 are real values and overwrite 3 and 1, which is why their "not
    // given" mark is -1. Of the colours only the second, diffuse, is given, so emissive stays Red.
    EXPECT_EQ("mat2", info.setEffect("a", "mat2", 0, 0, 1, 0.25f, 0, 0, 8, 0, Z, Blue, Z, Z));
    EXPECT_EQ("mat2", e->material);
    EXPECT_EQ(0, e->type);
    EXPECT_EQ(1, e->lighttype);
    EXPECT_FLOAT_EQ(0.25f, e->blend);
    EXPECT_EQ(8, e->anisotropy);
    EXPECT_EQ(0, e->coltex);
    EXPECT_EQ(Blue, e->diffuse);
    EXPECT_EQ(Red, e->emissive);
    // Name "a" with index 0 matched both times, so no second record was added.
    EXPECT_EQ(1u, info.effects.size());
}

// With no record for this name and index, setEffect falls back to adding one, and the "not given"
// marks then meet default values instead of stored ones.
TEST(SceneRecords, SetEffectForANewSubEntityAddsARecord)
{
    ZelSceneInfo info;
    EXPECT_EQ("m", info.setEffect("a", "m", 2, -1, -1, 0, 0, 0, 0, -1, Z, Red, Z, Z));
    ASSERT_EQ(1u, info.effects.size());
    const ZelEntityEffect* e = info.effects[0];
    // A fresh record has type 0, so reading -1 proves that the argument was stored. The light type
    // was given as -1 too, yet remains 0.
    EXPECT_EQ(-1, e->type) << "a new record takes the type even when it is -1";
    EXPECT_EQ(0, e->lighttype) << "but keeps its light type when -1 is given";
    EXPECT_EQ(2, e->index);
    EXPECT_EQ(-1, e->coltex);
    EXPECT_EQ(Red, e->diffuse);
    EXPECT_EQ(Z, e->ambient);
}

// Records are matched by name plus sub-entity index. Two belong to "a" with a "b" between them, so
// a search or removal that stops early or skips a neighbour shows up.
TEST(SceneRecords, FindRemoveAndSnapshotEffects)
{
    ZelSceneInfo info;
    info.addEffect("a", "m0", 0, 0, 0, 0, 0, 1, 1, -1, Z, Z, Z, Z);
    info.addEffect("b", "x", 0, 0, 0, 0, 0, 1, 1, -1, Z, Z, Z, Z);
    info.addEffect("a", "m1", 1, 4, 1, 0.3f, 2, 1.2f, 6, 1, Red, Blue, Red, Blue);
    // These three fields are set directly on the record, which sits at position 2 because records
    // keep the order they were added in.
    info.effects[2]->halo = true;
    info.effects[2]->ssoft = 0.4f;
    info.effects[2]->slight = 0.7f;

    // Index -1 selects all sub-entities of the name. The matches come back in list order, without
    // "b".
    auto all = info.findEffects("a", -1);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ("m0", all[0]->material);
    EXPECT_EQ("m1", all[1]->material);
    ASSERT_EQ(1u, info.findEffects("a", 1).size());
    EXPECT_TRUE(info.findEffects("a", 5).empty());

    OSM_Effect_Info snap;
    // A marker that shows whether a failed lookup writes to the caller's snapshot.
    snap.material = "untouched";
    EXPECT_FALSE(info.getEffectInfo("a", 7, &snap));
    EXPECT_EQ("untouched", snap.material);
    ASSERT_TRUE(info.getEffectInfo("a", 1, &snap));
    EXPECT_EQ(1, snap.index);
    EXPECT_EQ(4, snap.type);
    EXPECT_EQ("m1", snap.material);
    EXPECT_TRUE(snap.halo);
    EXPECT_FLOAT_EQ(0.4f, snap.ssoft);
    EXPECT_FLOAT_EQ(0.7f, snap.slight);
    EXPECT_EQ(6, snap.anisotropy);
    EXPECT_EQ(Blue, snap.specular);
    // The record exists, so this false is due to the null destination alone.
    EXPECT_FALSE(info.getEffectInfo("a", 1, nullptr));

    // Removal with -1 takes positions 0 and 2, and "b" moves from position 1 to 0.
    EXPECT_TRUE(info.removeEffects("a", -1));
    ASSERT_EQ(1u, info.effects.size());
    EXPECT_EQ("b", info.effects[0]->name);
}

TEST(SceneRecords, RemoveLightsCamerasAndEntitiesByName)
{
    ZelSceneInfo info;
    for (const char* n : {"light_1", "light_2"}) {
        auto* l = new ZelLight;
        setName(l->name, n);
        // Both lights share one node name, so a removal that matched on it would take lights it
        // should not.
        setName(l->nodeName, "node");
        // The list takes over the record; the test does not delete it.
        info.lights.adopt(l);
    }
    auto* cam = new ZelCamera;
    setName(cam->name, "CameraTrack");
    cam->animation = std::make_unique<ZelNodeAnimation>();
    info.cameras.adopt(cam);
    // An entity's name lies one level down, in the record its node owns, so removeEntity has to
    // look through the node.
    auto* node = new ZelEntityNode;
    node->entity = std::make_unique<ZelEntityFix>();
    setName(node->entity->name, "e");
    info.entities.adopt(node);

    // The result is true although both lights are still there, so it does not tell whether
    // something was removed. The second removeEntity("e") below shows the same.
    EXPECT_TRUE(info.removeLight("node")) << "lights are found by their own name";
    EXPECT_EQ(2u, info.lights.size());
    EXPECT_TRUE(info.removeLight("light_1"));
    ASSERT_EQ(1u, info.lights.size());
    EXPECT_STREQ("light_2", info.lights[0]->name);
    EXPECT_TRUE(info.removeCamera("CameraTrack"));
    EXPECT_TRUE(info.cameras.empty());
    EXPECT_TRUE(info.removeEntity("e"));
    EXPECT_TRUE(info.entities.empty());
    EXPECT_TRUE(info.removeEntity("e"));
}

// updateResource looks for a resource with the download's file name. It returns true when it
// updated one and false when, as for the picture, it had to add one.
TEST(SceneRecords, FinishedDownloadsUpdateOrAddTheirResource)
{
    ZelSceneInfo info;
    // The raw pointer is kept after adopt to watch the same record being updated in place.
    auto* res = new ZelSingleResource;
    setName(res->name, "10001.zip");
    res->entityNames = {"10001_2"};
    res->meshNames = {"10001.mesh"};
    info.resources.adopt(res);

    SDownLoadedQueue d;
    d.fileName = "10001.zip";
    d.kind = DATA_MODEL;
    d.entityNames = {"10001_3"};
    d.meshNames = {"10001.mesh"};
    d.url = "http://host/UploadFiles/Products/file/Mesh/10001.zip";
    d.folder = "Module/Mesh/";
    d.resourceText = "kept";
    EXPECT_TRUE(info.updateResource(&d));
    EXPECT_EQ((std::vector<std::string>{"10001_2", "10001_3"}), res->entityNames);
    // Mesh names are appended without a check for duplicates: one "10001.mesh" plus the same name
    // again makes 2. Entity names are checked, as the repeated call below shows.
    EXPECT_EQ(2u, res->meshNames.size());
    EXPECT_TRUE(res->present);
    EXPECT_TRUE(res->loaded);
    // The path comes from the url, as the folder just before the file name, and not from d.folder.
    EXPECT_STREQ("Mesh", res->path);
    EXPECT_EQ("kept", res->resourceText);
    EXPECT_TRUE(info.updateResource(&d));
    EXPECT_EQ(2u, res->entityNames.size()) << "an entity is listed once";

    SDownLoadedQueue pic;
    pic.fileName = "wall.jpg";
    pic.kind = DATA_PICTURE;
    pic.entityNames = {"pic_1"};
    pic.meshNames = {"wall.jpg"};
    pic.folder = "Module/Pic/";
    pic.resourceText = "100x50";
    EXPECT_FALSE(info.updateResource(&pic));
    ASSERT_EQ(2u, info.resources.size());
    EXPECT_STREQ("wall.jpg", info.resources[1]->name);
    EXPECT_STREQ("Module/Pic/", info.resources[1]->path) << "an empty url gives the local folder";
    EXPECT_EQ("100x50", info.resources[1]->resourceText);
    EXPECT_TRUE(info.entities.empty()) << "no scene manager: no entity to record";
}

// Follows the stored path from the url: the text between its last two slashes, with the download's
// local folder as the fallback.
TEST(SceneRecords, DownloadFolderIsTheUrlsLastFolderName)
{
    struct Case {
        const char* url;
        const char* path;
    };
    // With no slash the whole text is taken, and "a/b" gives "a". An empty url, an empty last
    // folder ("Mesh//x.zip") and ".." all give way to d.folder, so the path never becomes empty or
    // points to a parent folder in these cases.
    const Case cases[] = {
        {"http://h/UploadFiles/Products/file/Mesh/x.zip", "Mesh"},
        {"nofolder", "nofolder"},
        {"", "Module/Mesh/"},
        {"http://h/file/Module/Mesh//x.zip", "Module/Mesh/"},
        {"http://h/file/../x.zip", "Module/Mesh/"},
        {"a/b", "a"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case makes updateResource add a record instead of updating the
        // previous one.
        ZelSceneInfo info;
        SDownLoadedQueue d;
        d.fileName = "x.zip";
        d.folder = "Module/Mesh/";
        d.url = c.url;
        info.updateResource(&d);
        ASSERT_EQ(1u, info.resources.size());
        EXPECT_STREQ(c.path, info.resources[0]->path) << c.url;
    }
}

TEST(SceneRecords, ClearEmptiesEverything)
{
    ZelSceneInfo info;
    // Each value is first moved away from its default, so that a field clear() forgot would fail
    // below.
    info.version = "1.0";
    info.sceneName = "s";
    info.ambient = Red;
    info.addEffect("a", "m", 0, 0, 0, 0, 0, 1, 1, -1, Z, Z, Z, Z);
    info.resources.adopt(new ZelSingleResource);
    info.lights.adopt(new ZelLight);
    info.clear();
    EXPECT_TRUE(info.version.empty());
    EXPECT_TRUE(info.sceneName.empty());
    EXPECT_EQ(Z, info.ambient);
    EXPECT_TRUE(info.effects.empty());
    EXPECT_TRUE(info.resources.empty());
    EXPECT_TRUE(info.lights.empty());
}

// ---- The bridge to the effects library --------------------------------------------

namespace {

// An attribute record and manager of the library's shape.
struct LibraryAttrib {
    // Runs after the member initialiser and leaves 1 there. The bridge test looks for this 1 to
    // prove that the record was constructed properly and not just filled with zeros.
    LibraryAttrib() { colourTexture = 1; }
    // Each flag says whether its value takes part in a request; 0 means the value is to be
    // ignored.
    int hasAmbient = 0, hasDiffuse = 0, hasSpecular = 0, hasSelfIllumination = 0, hasShininess = 0,
        hasLightBri = 0, hasBlend = 0, hasShadowSoft = 0, hasShadowParam = 0, hasCastShadows = 0,
        hasReceiveShadows = 0, hasTextureName = 0, hasUScale = 0, hasVScale = 0, hasUvRotate = 0,
        hasUScroll = 0, hasVScroll = 0;
    float shadowSoft = 0, shadowParam = 0;
    int colourTexture = 0;
    // Room for 63 characters and the terminator.
    char textureName[64] = {};
    float uScale = 0, vScale = 0, uvRotate = 0, uScroll = 0, vScroll = 0;
};

// Derives from nothing in the library, so the bridge can rely only on these signatures and on the
// field names of the record.
struct LibraryShapedManager {
    virtual ~LibraryShapedManager() = default;
    virtual int setShadowParam(float v) { param = v; return 1; }
    virtual float getShadowParam() { return param; }
    virtual int setShadowSoft(float v) { soft = v; return 1; }
    virtual float getShadowSoft() { return soft; }
    virtual int getEffectAttrib(Ogre::SubEntity*, LibraryAttrib* info)
    {
        // The request is copied before the answer is written into the same record, so the test can
        // see what the bridge asked for.
        asked = *info;
        info->shadowSoft = 0.25f;
        info->shadowParam = 0.75f;
        return 1;
    }
    virtual int setEffectAttrib(Ogre::SubEntity*, const LibraryAttrib* info)
    {
        // Requests are kept in call order, one for each call that reaches the manager.
        given.push_back(*info);
        return 1;
    }
    virtual int getEffectFlags(Ogre::SubEntity*) { return 0x1000001; }

    // The starting values differ from those the test sets, so a setter that forwards nothing is
    // noticed.
    float param = 0.4f, soft = 0.04f;
    LibraryAttrib asked;
    std::vector<LibraryAttrib> given;
};

} // namespace

TEST(SceneEffectsBridge, ForwardsToTheLibrarysOperationsAndRecords)
{
    LibraryShapedManager manager;
    // The bridge works on the manager it was given. The manager is declared first and so is
    // destroyed after the bridge.
    std::unique_ptr<SceneEffects> fx = makeSceneEffects(&manager);
    ASSERT_TRUE(fx);
    fx->setShadowParam(0.6f);
    fx->setShadowSoft(0.1f);
    EXPECT_FLOAT_EQ(0.6f, fx->getShadowParam());
    EXPECT_FLOAT_EQ(0.1f, fx->getShadowSoft());
    EXPECT_EQ(0x1000001, fx->getEffectFlags(nullptr));

    float soft = 0, param = 0;
    ASSERT_TRUE(fx->getShadowAttribs(nullptr, soft, param));
    EXPECT_FLOAT_EQ(0.25f, soft);
    EXPECT_FLOAT_EQ(0.75f, param);
    // Only the two shadow values are flagged in the request; the rest stay at 0.
    EXPECT_EQ(1, manager.asked.hasShadowSoft);
    EXPECT_EQ(1, manager.asked.hasShadowParam);
    EXPECT_EQ(0, manager.asked.hasDiffuse);
    EXPECT_EQ(1, manager.asked.colourTexture);

    // The last three arguments are the two scroll offsets and the rotation: 0.25 arrives in
    // vScroll and 90 in uvRotate. No scale is passed, yet the request carries a scale of 1.
    ASSERT_TRUE(fx->setTextureLayout(nullptr, "wall.jpg", 0.5f, 0.25f, 90));
    ASSERT_TRUE(fx->setTextureScale(nullptr, 2, 3));
    ASSERT_EQ(2u, manager.given.size());
    // References into the vector: another accepted request could move its elements, so they must
    // not be used after one.
    const LibraryAttrib& layout = manager.given[0];
    EXPECT_STREQ("wall.jpg", layout.textureName);
    EXPECT_EQ(1, layout.hasTextureName);
    EXPECT_EQ(1, layout.hasUScroll);
    EXPECT_FLOAT_EQ(1.0f, layout.uScale);
    EXPECT_FLOAT_EQ(90.0f, layout.uvRotate);
    EXPECT_FLOAT_EQ(0.25f, layout.vScroll);
    const LibraryAttrib& scale = manager.given[1];
    EXPECT_EQ(0, scale.hasTextureName);
    EXPECT_EQ(1, scale.hasUScale);
    EXPECT_FLOAT_EQ(3.0f, scale.vScale);

    // 64 letters plus ".jpg" are 68 characters, too many for the 64-byte field. The call is
    // refused before it reaches the manager, so the count stays at 2.
    EXPECT_FALSE(fx->setTextureLayout(nullptr, std::string(64, 'p') + ".jpg", 0, 0, 0))
        << "a name longer than the library's record is not cut";
    EXPECT_EQ(2u, manager.given.size());
    // The cast gives the null pointer a manager type to work with. No manager means no bridge, so
    // callers have to check the result.
    EXPECT_EQ(nullptr, makeSceneEffects(static_cast<LibraryShapedManager*>(nullptr)));
}

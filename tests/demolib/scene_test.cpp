// The demo scene as the scene reader reads it from the program folder: the
// house package the engine finds for it, products from packages on disk,
// lights under their markers, a recorded viewpoint that shows the products,
// and a layout where everything stands in the room without overlapping.
#include "DemoLibrary.h"
#include "DemoTestSupport.h"
#include "RecordedSceneProbe.h"

#include "CHouseSkin.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"
#include "ZelSceneText.h"

#include <OgreMath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

using namespace demotest;
using namespace ZelCore;

namespace {

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// Cuts at the first dot: "20001.mesh" gives "20001". A name without a dot comes back whole, since
// find() then returns npos.
std::string groupOf(const std::string& fileName)
{
    return fileName.substr(0, fileName.find('.'));
}

// Members of a package by name; empty when it cannot be read.
std::map<std::string, std::string> packageContent(const std::string& path)
{
    std::vector<PackageMember> members;
    std::map<std::string, std::string> content;
    // No error text is asked for. The callers see a failed reading as a name that is not in the
    // map.
    if (readPackage(path, members, nullptr))
        for (PackageMember& m : members)
            content[m.name] = std::move(m.content);
    return content;
}

// The box around a model's vertices, from its package.
Ogre::AxisAlignedBox modelBox(const std::string& packagePath, const std::string& meshName)
{
    const std::map<std::string, std::string> content = packageContent(packagePath);
    auto mesh = content.find(meshName);
    // A null box stands for a missing package as well as for a missing mesh, and callers test for
    // it with isNull().
    if (mesh == content.end())
        return Ogre::AxisAlignedBox();
    Ogre::AxisAlignedBox box;
    // The mesh is read without material names, as only the positions matter for a box.
    for (const SubMeshData& sub : importMesh(mesh->second, meshName, {}).subMeshes)
        for (const Ogre::Vector3& p : sub.positions)
            box.merge(p);
    return box;
}

// Reads the demo scene afresh for each test and offers lookups into the records. What the lookups
// return points into file, so it lives no longer than the fixture.
class DemoScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skins are attached before the reading so that the scene's skin records land in them;
        // the resource and skin name tests look there.
        file.setHouseSkin(&skins);
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on a
        // scene that was read.
        ASSERT_TRUE(file.readSceneFile(programFolder() + ZelDemo::kScenePath)) << file.lastError();
    }

    const ZelEntityFix* entity(const std::string& name) const
    {
        // An unknown name gives null, which the tests check before they use the entity.
        const ZelEntityNode* node = info().findEntity(name);
        return node ? node->entity.get() : nullptr;
    }
    const ZelSceneInfo& info() const { return file.records(); }

    // The placed products: every object that is neither the house nor a light.
    std::vector<const ZelEntityFix*> products() const
    {
        std::vector<const ZelEntityFix*> list;
        for (const ZelEntityNode* node : info().entities)
            if (std::strcmp(node->entity->name, ZelDemo::kHouseEntity) != 0 && !startsWith(node->entity->name, "light"))
                list.push_back(node->entity.get());
        return list;
    }

    // The inside of the room: the extent of the house's ceiling.
    Ogre::AxisAlignedBox room() const
    {
        // The ceiling's own coordinates serve as scene coordinates. That holds because the house
        // stands at the origin, unscaled, which the first test checks.
        const std::map<std::string, std::string> content =
            packageContent(programFolder() + ZelDemo::kHousePackagePath);
        auto mesh = content.find(ZelDemo::kHouseMesh);
        if (mesh == content.end())
            return Ogre::AxisAlignedBox();
        Ogre::AxisAlignedBox box;
        for (const SubMeshData& sub : importMesh(mesh->second, ZelDemo::kHouseMesh, {}).subMeshes)
            if (sub.name == "ceiling")
                for (const Ogre::Vector3& p : sub.positions)
                    box.merge(p);
        // The ceiling's extent is only a thin slab at the top; pulling its lower side down to 0
        // makes it the space from floor to ceiling.
        box.setMinimumY(0.0f);
        return box;
    }

    // Where a placed product stands: its model's box as its node places it.
    Ogre::AxisAlignedBox placed(const ZelEntityFix& fix) const
    {
        const std::string group = groupOf(fix.meshFile);
        const Ogre::AxisAlignedBox local =
            modelBox(programFolder() + ZelDemo::kProductFolder + group + ".zip", fix.meshFile);
        // A null box is passed on unplaced, so that the caller can still tell that the model was
        // not found.
        return local.isNull() ? local : placedBox(local, fix.position, fix.orientation, fix.scale);
    }

    // Gives the first camera of that name, or null when the scene has none.
    const ZelCamera* viewpoints() const
    {
        for (const ZelCamera* c : info().cameras)
            if (std::strcmp(c->name, "CameraViewPoint") == 0)
                return c;
        return nullptr;
    }

    // The order matters: file is built from model and holds on to skins, so it is declared last
    // and destroyed first.
    CHouseSkin skins;
    SceneModel model;
    ZelFileAccess file{model};
};

// A box may stick out by up to the tolerance on each side: with 0.001, a minimum of -2.0005 still
// counts as inside an outer minimum of -2.
bool inside(const Ogre::AxisAlignedBox& outer, const Ogre::AxisAlignedBox& box, float tolerance)
{
    for (int axis = 0; axis < 3; ++axis)
        if (box.getMinimum()[axis] < outer.getMinimum()[axis] - tolerance
            || box.getMaximum()[axis] > outer.getMaximum()[axis] + tolerance)
            return false;
    return true;
}

// Two boxes are apart as soon as one axis separates them, so a true result needs an overlap deeper
// than the tolerance on all three. Boxes that merely touch do not overlap.
bool overlap(const Ogre::AxisAlignedBox& a, const Ogre::AxisAlignedBox& b, float tolerance)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.getMaximum()[axis] <= b.getMinimum()[axis] + tolerance
            || b.getMaximum()[axis] <= a.getMinimum()[axis] + tolerance)
            return false;
    return true;
}

} // namespace

TEST_F(DemoScene, OpensAsTheHousesOwnSceneWithItsPackage)
{
    // What the engine derives from the path it opens: the scene's group is
    // the file name without extension, its package the zip of that name
    // beside the file.
    const std::string path = ZelDemo::kScenePath;
    const std::string group = sceneNameOfPath(path);
    EXPECT_EQ(group, ZelDemo::kHouseName);
    EXPECT_EQ(info().sceneName, group);
    EXPECT_EQ(info().version, "1.0");
    // The path is cut at its last slash to get the folder, and the package is then expected in
    // that same folder.
    EXPECT_EQ(path.substr(0, path.rfind('/')) + "/" + group + ".zip", ZelDemo::kHousePackagePath);

    // The house package is the first resource and has no folder of its own:
    // the loader takes it from the house's folder, named after the scene.
    ASSERT_FALSE(info().resources.empty());
    const ZelSingleResource* house = info().resources.front();
    EXPECT_EQ(std::string(house->name), group + ".zip");
    EXPECT_TRUE(house->noPath);
    // Compared with a list of one entry, so a second object listed for the house package would
    // fail as well.
    ASSERT_EQ(house->entityNames, std::vector<std::string>{ZelDemo::kHouseEntity});
    ASSERT_EQ(house->meshNames, std::vector<std::string>{ZelDemo::kHouseMesh});
    EXPECT_TRUE(packageContent(programFolder() + ZelDemo::kHousePackagePath).count(ZelDemo::kHouseMesh));

    const ZelEntityFix* fix = entity(ZelDemo::kHouseEntity);
    ASSERT_NE(fix, nullptr);
    EXPECT_STREQ(fix->meshFile, ZelDemo::kHouseMesh);
    EXPECT_TRUE(fix->visible);
    EXPECT_EQ(fix->position, Ogre::Vector3::ZERO);
    EXPECT_EQ(fix->scale, Ogre::Vector3::UNIT_SCALE);
}

TEST_F(DemoScene, EveryPlacedProductComesFromAPackageOnDisk)
{
    std::map<std::string, int> listings;   // entity -> resources listing it
    std::set<std::string> numbersPlaced;
    // Starts at 1 because the first resource is the house package, which has no folder and is
    // covered by the test above.
    for (std::size_t r = 1; r < info().resources.size(); ++r) {
        const ZelSingleResource* res = info().resources[r];
        SCOPED_TRACE(res->name);
        const std::string name = res->name, folder = res->path;
        ASSERT_FALSE(res->noPath);
        const std::string onDisk = programFolder() + folder + name;
        EXPECT_TRUE(fileExists(onDisk)) << onDisk;
        // The length is tested first, since size() - 4 would wrap round for a shorter name.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0) {
            EXPECT_EQ(folder, ZelDemo::kProductFolder);
            const std::string group = groupOf(name);
            numbersPlaced.insert(group);
            const std::map<std::string, std::string> content = packageContent(onDisk);
            ASSERT_FALSE(res->entityNames.empty());
            // Entry i of one list belongs to entry i of the other, so the loop below depends on
            // equal lengths.
            ASSERT_EQ(res->entityNames.size(), res->meshNames.size());
            for (std::size_t i = 0; i < res->entityNames.size(); ++i) {
                const std::string& e = res->entityNames[i];
                ++listings[e];
                // Objects are named after their product: number, "_", 2, 3, ...
                ASSERT_TRUE(startsWith(e, group + "_")) << e;
                // Skips the number and the underscore: for "20001_2" the offset is 6 and atoi()
                // reads 2. The prefix check above guarantees that the offset lies within the name.
                EXPECT_GE(std::atoi(e.c_str() + group.size() + 1), 2) << e;
                EXPECT_EQ(res->meshNames[i], group + ".mesh");
                EXPECT_TRUE(content.count(res->meshNames[i])) << "package lacks " << res->meshNames[i];
                const ZelEntityFix* fix = entity(e);
                // Covers one direction, from the list to the scene; the loop over products() below
                // covers the other.
                ASSERT_NE(fix, nullptr) << e << " is listed but not placed";
                EXPECT_EQ(res->meshNames[i], fix->meshFile);
                EXPECT_TRUE(fix->visible);
            }
        } else {
            // A picture: written into the scene because a skin lays it.
            EXPECT_EQ(folder, ZelDemo::kPictureFolder);
            // One skin record in any house is enough to justify the picture.
            bool used = false;
            for (const House* h : skins.getHouseInfo())
                for (const FloorWallSkin* rec : h->skins)
                    used = used || name == rec->texture;
            EXPECT_TRUE(used) << "no skin uses " << name;
        }
    }
    for (const ZelEntityFix* fix : products())
        EXPECT_EQ(listings[fix->name], 1) << fix->name << " must be listed by exactly one package";
    const std::vector<std::string> numbers = ZelDemo::demoProductNumbers();
    // Compared as sets: a product may be placed several times, but none may be left out and no
    // unknown number may appear.
    EXPECT_EQ(numbersPlaced, std::set<std::string>(numbers.begin(), numbers.end()))
        << "every product of the library is placed in the demo house";
}

TEST_F(DemoScene, LightsHangUnderTheirMarkers)
{
    ASSERT_FALSE(info().lights.empty());
    const Ogre::AxisAlignedBox inside = room();
    ASSERT_FALSE(inside.isNull());
    for (const ZelLight* light : info().lights) {
        SCOPED_TRACE(light->name);
        // Marker and light are tied together by having the same name.
        const ZelEntityFix* marker = entity(light->name);
        ASSERT_NE(marker, nullptr) << "no marker object for the light";
        EXPECT_TRUE(startsWith(light->name, "light"));
        EXPECT_STREQ(marker->meshFile, "scbLight_Direct.mesh");
        EXPECT_EQ(std::string(light->nodeName), std::string(light->name) + "_child");
        EXPECT_EQ(light->position, marker->position);
        EXPECT_TRUE(light->on);
        // The sum of the three channels has to pass 1, so a light of 0.4 in each is bright enough
        // and one of 0.3 is not.
        EXPECT_GT(light->diffuse.r + light->diffuse.g + light->diffuse.b, 1.0f);
        EXPECT_GT(light->range, 0.0f);
        EXPECT_TRUE(inside.contains(marker->position)) << marker->position;
    }
}

TEST_F(DemoScene, ProductsStandInTheRoomWithoutOverlapping)
{
    const Ogre::AxisAlignedBox inside = room();
    ASSERT_FALSE(inside.isNull());
    const std::vector<const ZelEntityFix*> list = products();
    ASSERT_FALSE(list.empty());
    std::vector<Ogre::AxisAlignedBox> boxes;
    for (const ZelEntityFix* fix : list) {
        // Box i belongs to product i of list; the pair loop below uses that to name the two
        // products.
        boxes.push_back(placed(*fix));
        ASSERT_FALSE(boxes.back().isNull()) << fix->name;
        // The leading colons are needed, as the local box named inside hides the function of that
        // name.
        EXPECT_TRUE(::inside(inside, boxes.back(), 1e-3f)) << fix->name << " reaches out of the room";
        EXPECT_NEAR(boxes.back().getMinimum().y, 0.0f, 1e-3f) << fix->name << " does not stand on the floor";
    }
    for (std::size_t a = 0; a < list.size(); ++a)
        for (std::size_t b = a + 1; b < list.size(); ++b)
            EXPECT_FALSE(overlap(boxes[a], boxes[b], 1e-3f)) << list[a]->name << " and " << list[b]->name;
}

TEST_F(DemoScene, FirstViewpointShowsEveryProduct)
{
    const ZelCamera* cam = viewpoints();
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(cam->hasAnimation);
    ASSERT_NE(cam->animation, nullptr);
    ASSERT_FALSE(cam->animation->keys.empty());
    const ZelNodeKey& first = cam->animation->keys.front();
    // The camera's stored position and its first recorded key must agree, so the view is the same
    // whichever of the two is used.
    EXPECT_EQ(cam->position, first.translate);
    EXPECT_NEAR(first.rotation.Norm(), 1.0f, 1e-4f);
    ASSERT_GT(cam->fovY, 0.1f);
    // Half of an angle below 3 stays under a right angle (about 1.571), which keeps the tangent
    // below positive and finite.
    ASSERT_LT(cam->fovY, 3.0f);

    const Ogre::AxisAlignedBox inside = room();
    EXPECT_TRUE(inside.contains(first.translate));
    // Seen through a square window (the narrowest a view gets), each
    // product's middle lies in front of the camera and inside the view.
    const float half = std::tan(cam->fovY / 2);
    const Ogre::Quaternion toCamera = first.rotation.Inverse();
    for (const ZelEntityFix* fix : products()) {
        const Ogre::AxisAlignedBox box = placed(*fix);
        EXPECT_FALSE(box.contains(first.translate)) << "the camera stands in " << fix->name;
        // Moves the product's middle into camera space, where the camera sits at the origin and
        // looks along negative z.
        const Ogre::Vector3 q = toCamera * (box.getCenter() - first.translate);
        // Fatal, because the divisions below need a middle that is clearly in front: -q.z is then
        // more than 0.5.
        ASSERT_LT(q.z, -0.5f) << fix->name << " is not in front of the camera";
        // Dividing by the distance projects the point onto the plane at distance 1: a middle at
        // (1, 0, -2) lands at 0.5, which is in view when half is 1.
        EXPECT_LT(std::abs(q.x / -q.z), half) << fix->name << " is off the side of the view";
        EXPECT_LT(std::abs(q.y / -q.z), half) << fix->name << " is off the top or bottom of the view";
    }
    // The later keys are held only to staying in the room; what they show is not checked.
    for (const ZelNodeKey& key : cam->animation->keys)
        EXPECT_TRUE(inside.contains(key.translate)) << key.translate;
}

TEST_F(DemoScene, ChineseSkinNameIsStoredInGb2312)
{
    const std::vector<std::string> names = skins.getSkinAlias();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(ZelPlatform::isValidUtf8(names.front()));
    const std::string bytes = readBytes(programFolder() + ZelDemo::kScenePath);
    EXPECT_NE(bytes.find(ZelPlatform::utf8ToGb(names.front())), std::string::npos);
    // The two searches can only both pass for a name with characters outside ASCII, since plain
    // ASCII has the same bytes in both encodings.
    EXPECT_EQ(bytes.find(names.front()), std::string::npos) << "UTF-8 text in the scene file";
}

TEST_F(DemoScene, SavingItUnchangedWritesTheSameFile)
{
    // The demo scene is exactly what the program writes when it saves it
    // (the effects library keeping its own shadow values).
    TempDir dir;
    const std::string again = dir.path() + "/" + ZelDemo::kHouseName + ".osm";
    // The probe hands the records just read back to the writer in place of a live scene, so no
    // rendering is needed.
    ZelDemo::RecordedSceneProbe scene(info());
    ASSERT_TRUE(file.writeXmlFile(again.c_str(), scene)) << file.lastError();
    // Compared byte by byte, so a change in order, spacing or number format fails as much as a
    // changed value.
    EXPECT_EQ(readBytes(again), readBytes(programFolder() + ZelDemo::kScenePath));
}

// Uses a reader of its own rather than the fixture, because the module is a separate scene file.
TEST(DemoModule, IsTheDiningSetFromTheCataloguesPackagesAboutItsDropPoint)
{
    CHouseSkin skins;
    SceneModel moduleModel;
    ZelFileAccess module(moduleModel);
    module.setHouseSkin(&skins);
    ASSERT_TRUE(module.readSceneFile(programFolder() + ZelDemo::kUserModulePath)) << module.lastError();
    const ZelSceneInfo& info = module.records();
    // A multiset keeps repeats, so the check below can demand 20002.mesh exactly twice.
    std::multiset<std::string> meshes;
    for (const ZelEntityNode* node : info.entities) {
        const ZelEntityFix& fix = *node->entity;
        SCOPED_TRACE(fix.name);
        meshes.insert(fix.meshFile);
        EXPECT_TRUE(fix.visible);
        // Within a metre of the point it is dropped at, on the floor.
        EXPECT_LT(Ogre::Vector2(fix.position.x, fix.position.z).length(), 1.0f);
        EXPECT_FLOAT_EQ(fix.position.y, 0.0f);
    }
    EXPECT_EQ(meshes, (std::multiset<std::string>{"20001.mesh", "20002.mesh", "20002.mesh"}));
    // Two packages serve three objects, because the two that share a mesh also share its package.
    ASSERT_EQ(info.resources.size(), 2u);
    for (const ZelSingleResource* res : info.resources) {
        SCOPED_TRACE(res->name);
        EXPECT_STREQ(res->path, ZelDemo::kProductFolder);
        EXPECT_TRUE(fileExists(programFolder() + res->path + res->name));
        for (const std::string& e : res->entityNames)
            EXPECT_NE(info.findEntity(e), nullptr) << e << " is listed but not in the module";
    }
    EXPECT_TRUE(info.lights.empty());
}

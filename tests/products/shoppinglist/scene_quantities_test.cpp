// What the shopping list counts in the demo house: objects per product
// package, the surface each picture covers, and the request list made of
// both.
#include "OperateObject.h"
#include "QuantityScene.h"

#include "SceneQuantities.h"

#include <IZelEffectManager.h>

namespace zeltest {
namespace {

using ScenePackages = std::map<QString, int>;

TEST(SceneQuantitiesRules, TheRequestListsPackagesThenPicturesInKeyOrderWithoutATrailingComma)
{
    Zel::SceneQuantities q;
    EXPECT_EQ(Zel::requestList(q), "");
    q.textureAreas = {{"wood.jpg", 13}};
    q.packageCounts = {{"sofa01.zip", 2}, {"a.zip", 0}};
    EXPECT_EQ(Zel::requestList(q), "a.zip|0,sofa01.zip|2,wood.jpg|13");
    q.packageCounts.clear();
    EXPECT_EQ(Zel::requestList(q), "wood.jpg|13");
}

using SceneQuantitiesTest = QuantityScene;

TEST_F(SceneQuantitiesTest, PackagesAreCountedByTheirObjectsAndPicturesByTheAreaTheyCover)
{
    ZelCore::ZelSceneInfo& info = engine->getSceneLoader()->records();
    ASSERT_EQ(info.filePath, "Module/House/DemoHouse/DemoHouse.osm");
    Ogre::Entity* wood = engine->getOgreSceneManager()->getEntity("qty_wood");
    IZelEffectManager* effects = engine->getEffectsManager();
    ASSERT_NE(effects, nullptr);
    // The parts' areas as the effects library measures them.
    EXPECT_NEAR(effects->getSubEntityArea(wood->getSubEntity(0)), 0.4, 1e-4);
    EXPECT_NEAR(effects->getSubEntityArea(wood->getSubEntity(1)), 2.7, 1e-4);
    EXPECT_NEAR(effects->getSubEntityArea(wood->getSubEntity(2)), 10.2, 1e-4);

    const Zel::SceneQuantities q = Zel::collectQuantities(info, *engine->getOgreSceneManager(), *effects);
    // The demo house's furniture (two chairs, one of everything else), the
    // records added here whose objects stand in the scene; never the house's
    // own package DemoHouse.zip, nor a product no object in the scene shows
    // (empty.zip, gone.zip).
    const ScenePackages packages{{"20001.zip", 1}, {"20002.zip", 2}, {"20003.zip", 1}, {"20004.zip", 1},
                                 {"20005.zip", 1}, {"20006.zip", 1}, {"sofa01.zip", 2}, {"use.zip", 1}};
    EXPECT_EQ(q.packageCounts, packages);
    ASSERT_EQ(q.textureAreas.count("wood.jpg"), 1u);
    EXPECT_EQ(q.textureAreas.at("wood.jpg"), 13) << "1 + 2 + 10: each part at least 1, whole units";
    EXPECT_EQ(q.textureAreas.count("unused.jpg"), 0u) << "a picture nothing shows is left out";
    // The house's own picture, counted by hand over the same scene.
    const std::map<std::string, int>& byHand = handCount;
    const auto oak = byHand.find("DemoOakFloor.jpg");
    if (oak == byHand.end())
        EXPECT_EQ(q.textureAreas.count("DemoOakFloor.jpg"), 0u);
    else
        EXPECT_EQ(q.textureAreas.at("DemoOakFloor.jpg"), oak->second);
    EXPECT_EQ(byHand.at("wood.jpg"), 13) << "the hand count agrees on the known meshes";
}

// A deleted object leaves its name in its product's record (as the editing
// controller's delete and the undo of a placement do): the list counts only
// what the scene still shows, and a product the scene no longer shows is not
// priced at all.
TEST_F(SceneQuantitiesTest, DeletedObjectsAreNotCounted)
{
    ZelCore::ZelSceneInfo& info = engine->getSceneLoader()->records();
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    IZelEffectManager* effects = engine->getEffectsManager();
    ASSERT_NE(effects, nullptr);
    ZelCore::OperateObject* controller = session->controller();
    ASSERT_NE(controller, nullptr);
    for (const char* name : {"20002_3", "20001_2"}) {
        std::string object = name;
        ASSERT_TRUE(scene->hasEntity(object)) << name;
        ASSERT_TRUE(controller->objects().remove(object)) << name;
        ASSERT_FALSE(scene->hasEntity(object)) << name;
    }
    const Zel::SceneQuantities q = Zel::collectQuantities(info, *scene, *effects);
    EXPECT_EQ(q.packageCounts.count("20001.zip"), 0u) << "the table is gone";
    ASSERT_EQ(q.packageCounts.count("20002.zip"), 1u);
    EXPECT_EQ(q.packageCounts.at("20002.zip"), 1) << "one of the two chairs is left";
    EXPECT_EQ(q.packageCounts.at("20003.zip"), 1);
}

TEST_F(SceneQuantitiesTest, AnEmptySceneGivesEmptyMaps)
{
    engine->createScene("");
    ZelCore::ZelFileAccess* loader = engine->getSceneLoader();
    ASSERT_NE(loader, nullptr);
    const Zel::SceneQuantities q =
        Zel::collectQuantities(loader->records(), *engine->getOgreSceneManager(), *engine->getEffectsManager());
    EXPECT_TRUE(q.packageCounts.empty());
    EXPECT_TRUE(q.textureAreas.empty());
    EXPECT_EQ(Zel::requestList(q), "");
}

} // namespace
} // namespace zeltest

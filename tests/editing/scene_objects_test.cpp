// Adding objects to the scene and taking them away: free names, a mesh that
// cannot be had, taking away the current object, and the record that
// brings taken objects back.
#include "editing_test_support.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace {

using editing_test::EditingScene;
using editing_test::LogCapture;

// Checks naming, adding, removing and restoring of scene objects through the object store that the
// controller hands out. The tests act through objects() and then read the result back from the
// Ogre scene by entity and node name, because an object is an entity on a node of the same name.
// The later tests also look at two other parts of the controller that removal touches: the
// selection, which may point at a removed object, and the undo list, which takes the record of a
// removal.
class SceneObjectsTest : public EditingScene
{
protected:
    ZelCore::SceneObjects& objects() const { return op()->objects(); }
};

TEST_F(SceneObjectsTest, AFreeNameSkipsTheNamesOfNodesInTheScene)
{
    // Numbering starts at 2 even though the scene holds no "box" at all.
    EXPECT_EQ(objects().freeName("box"), "box_2");
    ASSERT_TRUE(objects().add("box_2", "Prefab_Cube", Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE,
                              Ogre::Vector3::ZERO));
    // A bare node without an entity. The name still counts as taken, so the search has to look at
    // nodes and not just at entities.
    scene()->getRootSceneNode()->createChildSceneNode("box_3");
    EXPECT_EQ(objects().freeName("box"), "box_4");
}

TEST_F(SceneObjectsTest, AnAddedObjectStandsOnANodeOfItsNameWhereItWasPut)
{
    const Ogre::Quaternion turn(Ogre::Degree(30), Ogre::Vector3::UNIT_Y);
    // The arguments after the mesh are turn, scale and position. Scale and position get different
    // values so that swapping them would show.
    ASSERT_TRUE(objects().add("turned", "Prefab_Cube", turn, Ogre::Vector3(2, 2, 2), Ogre::Vector3(1, 2, 3)));
    ASSERT_TRUE(objects().add("unturned", "Prefab_Cube", Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE,
                              Ogre::Vector3(4, 0, 0)));
    Ogre::SceneNode* node = scene()->getSceneNode("turned");
    EXPECT_EQ(scene()->getEntity("turned")->getParentSceneNode(), node);
    EXPECT_EQ(node->getParent(), scene()->getRootSceneNode());
    EXPECT_EQ(node->getPosition(), Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(node->getScale(), Ogre::Vector3(2, 2, 2));
    EXPECT_TRUE(node->getOrientation().equals(turn, Ogre::Radian(1e-5f)));
    EXPECT_EQ(scene()->getSceneNode("unturned")->getOrientation(), Ogre::Quaternion::IDENTITY)
        << "a ZERO turn leaves the node unturned";
}

TEST_F(SceneObjectsTest, AMeshThatCannotBeHadIsRefusedAndLoggedAndLeavesNothing)
{
    // The capture stands before the call so that the message logged by the refused add falls
    // within it.
    LogCapture log;
    EXPECT_FALSE(objects().add("lost", "no_such_product.mesh", Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE,
                               Ogre::Vector3::ZERO));
    EXPECT_FALSE(scene()->hasEntity("lost"));
    // A node left behind would keep the name occupied, since freeName() skips the names of nodes.
    EXPECT_FALSE(scene()->hasSceneNode("lost"));
    EXPECT_TRUE(log.contains("ERROR:模型文件未找到或名称不正确."));
}

TEST_F(SceneObjectsTest, TakingAwayTheCurrentObjectLeavesNoSelectionAndNoCurrentObject)
{
    Ogre::Entity* a = cube("a", Ogre::Vector3(1, 0, 0));
    Ogre::Entity* b = cube("b", Ogre::Vector3(0, 1, 0));
    op()->selection().toggle(a);
    op()->selection().toggle(b);
    // The current entity and node are state apart from the toggled list, so they are set here to
    // give remove() pointers that it has to drop.
    op()->selection().setCurrentEntity(a);
    op()->selection().setCurrentNode(a->getParentSceneNode());
    EXPECT_TRUE(objects().remove("a"));
    EXPECT_FALSE(scene()->hasEntity("a"));
    EXPECT_FALSE(scene()->hasSceneNode("a"));
    // Object b was selected too and still exists, yet the list is empty: removing the current
    // object clears the whole selection, not just its own entry.
    EXPECT_TRUE(op()->selection().empty());
    EXPECT_EQ(op()->selection().currentNode(), nullptr);
    EXPECT_EQ(op()->selection().currentEntity(), nullptr);
    EXPECT_TRUE(objects().remove("a")) << "a name without a node is nothing to take away";
    EXPECT_TRUE(scene()->hasEntity("b"));

    // Taking away another object keeps the current one.
    op()->selection().setCurrentEntity(b);
    op()->selection().setCurrentNode(b->getParentSceneNode());
    cube("c", Ogre::Vector3::ZERO);
    EXPECT_TRUE(objects().remove("c"));
    EXPECT_EQ(op()->selection().currentEntity(), b);
}

TEST_F(SceneObjectsTest, TheRecordOfTakenObjectsBringsThemBackWhereTheyWere)
{
    cube("a", Ogre::Vector3(1, 2, 3));
    cube("b", Ogre::Vector3(-1, 0, 0));
    frame();
    // Building the record already takes the objects out of the scene, so "a" is gone before the
    // undo list has seen the record.
    std::unique_ptr<OperateEntities> record = objects().removedRecord({"a"});
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->removed);
    ASSERT_EQ(record->entities.count("a"), 1u);
    EXPECT_EQ(record->entities.count("b"), 0u);
    EXPECT_FALSE(scene()->hasEntity("a"));
    EXPECT_TRUE(scene()->hasEntity("b"));

    // The list takes over ownership, and record is null from here on. The removal has already
    // happened, so undo() is the first step that changes the scene again.
    op()->undoList().add(std::move(record));
    op()->undoList().undo();
    ASSERT_TRUE(scene()->hasEntity("a"));
    EXPECT_TRUE(scene()->getSceneNode("a")->_getDerivedPosition().positionEquals(Ogre::Vector3(1, 2, 3), 1e-4f));
    op()->undoList().redo();
    EXPECT_FALSE(scene()->hasEntity("a"));
}

} // namespace

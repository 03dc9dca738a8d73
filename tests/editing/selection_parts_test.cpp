// The selection on its own, on a scene manager of its own (no controller):
// picking one part, the current object, the measure boxes and their
// switches, and what it leaves behind when it goes.
#include "editing_test_support.h"

#include "Selection.h"

#include <OgreEntity.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <memory>

namespace {

using editing_test::EditingSceneWithOwnManager;

typedef std::vector<std::string> Names;

// Runs a Selection built directly on the engine and a separate scene manager, and checks its state
// together with the measure calls it sends to the effects library. The fixture makes a new
// selection for each test and then empties the call record, so what a test reads back comes from
// its own steps. Tests fill the scene with box() and compare measureCalls() as text, which checks
// the order, the object and both switches at once.
class SelectionParts : public EditingSceneWithOwnManager
{
protected:
    void SetUp() override
    {
        EditingSceneWithOwnManager::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        selection = std::make_unique<ZelCore::Selection>(*engine, other);
        effects()->calls.clear();
    }
    void TearDown() override
    {
        // The selection goes before the base tears down the scene, because its destructor still
        // sends measure calls for objects in it.
        selection.reset();
        EditingSceneWithOwnManager::TearDown();
    }
    Ogre::Entity* box(const std::string& name, const Ogre::Vector3& position)
    {
        // Entity and node share one name, so tests can look up either by it.
        Ogre::Entity* entity = other->createEntity(name, Ogre::SceneManager::PT_CUBE);
        Ogre::SceneNode* node = other->getRootSceneNode()->createChildSceneNode(name, position);
        node->attachObject(entity);
        return entity;
    }
    // The measure calls since the last clear, as "<call> <entity> <distance> <size>".
    Names measureCalls() const
    {
        Names out;
        for (const FakeEffectCall& c : effects()->calls)
            out.push_back(c.op + " " + c.sub->getParent()->getName() + " " + std::to_string(c.showDistance) + " "
                          + std::to_string(c.showSize));
        return out;
    }

    std::unique_ptr<ZelCore::Selection> selection;
};

TEST_F(SelectionParts, ItsCentreNodeStandsUnderTheRootOfItsOwnScene)
{
    ASSERT_TRUE(other->hasSceneNode("scbn_Gizmo"));
    EXPECT_EQ(selection->centre(), other->getSceneNode("scbn_Gizmo"));
    EXPECT_EQ(selection->centre()->getParent(), other->getRootSceneNode());
    EXPECT_TRUE(selection->empty());
    EXPECT_EQ(selection->currentNode(), nullptr);
    // -1 stands for no part, since 0 is a valid index.
    EXPECT_EQ(selection->currentSubIndex(), -1);
}

TEST_F(SelectionParts, APickedPartAloneIsTheSelectionAndTheCurrentObject)
{
    Ogre::Entity* a = box("a", Ogre::Vector3(1, 0, 0));
    Ogre::Entity* b = box("b", Ogre::Vector3(0, 4, 0));
    // Selecting a first shows that selectPart() replaces the list: the box of a is removed before
    // the one of b is made.
    selection->toggle(a);
    selection->selectPart(b, 0);
    EXPECT_EQ(selection->names(), Names{"b"});
    EXPECT_EQ(selection->currentEntity(), b);
    EXPECT_EQ(selection->currentNode(), b->getParentSceneNode());
    EXPECT_EQ(selection->currentSubIndex(), 0);
    EXPECT_EQ(measureCalls(), (Names{"createMeasure a 0 0", "removeMeasure a 0 0", "createMeasure b 0 0"}));

    // No entity: nothing selected, no current object, the index kept.
    selection->selectPart(nullptr, 3);
    EXPECT_TRUE(selection->empty());
    EXPECT_EQ(selection->currentEntity(), nullptr);
    EXPECT_EQ(selection->currentNode(), nullptr);
    // The index is stored as given even without an entity, so it says something about a part only
    // while currentEntity() is not null.
    EXPECT_EQ(selection->currentSubIndex(), 3);
}

TEST_F(SelectionParts, NamesThatDoNotExistAreLeftOutAndTheFirstNameIsTheCurrentEntity)
{
    Ogre::Entity* a = box("a", Ogre::Vector3(1, 0, 0));
    box("b", Ogre::Vector3(0, 1, 0));
    selection->selectNames({"a", "missing", "b"});
    EXPECT_EQ(selection->names(), (Names{"a", "b"}));
    EXPECT_EQ(selection->currentEntity(), a);
    EXPECT_EQ(selection->currentNode(), a->getParentSceneNode());

    // A first name that names nothing leaves no current entity; the
    // current node is the first selected object's.
    selection->selectNames({"missing", "b"});
    EXPECT_EQ(selection->names(), Names{"b"});
    EXPECT_EQ(selection->currentEntity(), nullptr);
    EXPECT_EQ(selection->currentNode(), other->getSceneNode("b"));

    // An empty list clears the selection and keeps the current object.
    selection->selectNames({});
    EXPECT_TRUE(selection->empty());
    EXPECT_EQ(selection->currentNode(), other->getSceneNode("b"));
}

TEST_F(SelectionParts, TheMeasureSwitchesHoldForObjectsSelectedLaterAndComeBackAfterHiding)
{
    Ogre::Entity* a = box("a", Ogre::Vector3(1, 0, 0));
    Ogre::Entity* b = box("b", Ogre::Vector3(0, 1, 0));
    // Nothing is selected yet, so this just stores the switch. Object a then gets its box with
    // distance 0 and size 1.
    selection->setShowSize(true);
    selection->toggle(a);
    // Object a is already selected, but no new call is sent for it. A box takes the switches as
    // they stand when it is made, so b gets 1 1 while a stays at 0 1.
    selection->setShowDistance(true);
    selection->toggle(b);
    EXPECT_TRUE(selection->showSize());
    EXPECT_TRUE(selection->showDistance());
    EXPECT_EQ(measureCalls(), (Names{"createMeasure a 0 1", "createMeasure b 1 1"}));

    effects()->calls.clear();
    selection->hideMeasures(true);
    EXPECT_EQ(measureCalls(), (Names{"removeMeasure a 0 0", "removeMeasure b 0 0"}));
    EXPECT_EQ(selection->names(), (Names{"a", "b"})) << "hiding the boxes keeps the selection";
    effects()->calls.clear();
    // The boxes are made anew with the present switches, so a now comes back with 1 1 instead of
    // its earlier 0 1.
    selection->hideMeasures(false);
    EXPECT_EQ(measureCalls(), (Names{"createMeasure a 1 1", "createMeasure b 1 1"}));
}

TEST_F(SelectionParts, GoingItTakesTheBoxesOffOnlyTheObjectsStillInTheScene)
{
    Ogre::Entity* a = box("a", Ogre::Vector3(1, 0, 0));
    Ogre::Entity* b = box("b", Ogre::Vector3(0, 1, 0));
    selection->toggle(a);
    selection->toggle(b);
    // Object b stays in the selection but no longer has a parent node, which is how it counts as
    // out of the scene.
    b->detachFromParent();
    effects()->calls.clear();
    // Runs the destructor inside the test so that its calls can be read. The reset in TearDown()
    // then finds an empty pointer and does nothing.
    selection.reset();
    EXPECT_EQ(measureCalls(), Names{"removeMeasure a 0 0"});
}

} // namespace

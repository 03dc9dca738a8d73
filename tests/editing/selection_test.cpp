// Selection, its centre, moving and turning the selection, rotation angles,
// the current resource and pending downloads.
#include "editing_test_support.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <cstdlib>

namespace {

using editing_test::EditingScene;
using editing_test::Section;

// Checks the selection inside the full controller: the list of selected objects, the centre node
// that stands for them, and moving or turning that centre so that the objects follow. Most of
// these tests toggle objects in, act on the centre and read back the world placement of the object
// nodes. SetUp() makes a mesh whose box centre lies away from its node origin, so a test can tell
// which of the two the centre was taken from. The same fixture also serves the stored rotation
// angles, the pending downloads and the engine's local resource names.
class Selection : public EditingScene
{
protected:
    void SetUp() override
    {
        EditingScene::SetUp();
        if (HasFatalFailure())
            return;
        // A square whose box centre lies 1 along its local X.
        Section s = square(1);
        // Moving all vertices by 1 moves the box centre to (1, 0, 0) while the node origin stays
        // where it is. With a mesh centred on its origin, a mix-up of the two points would go
        // unnoticed.
        for (auto& v : s)
            v.x += 1;
        makeMesh("offset.mesh", {s});
        // Drops what the set-up recorded, so labelCalls() starts empty in each test.
        effects()->calls.clear();
    }
    Ogre::Entity* offsetAt(const std::string& name, const Ogre::Vector3& position,
                           const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY,
                           const Ogre::Vector3& scale = Ogre::Vector3::UNIT_SCALE)
    {
        return place(name, "offset.mesh", position, orientation, scale);
    }
    Ogre::SceneNode* centre() const { return op()->selection().centre(); }
    // Gives call and entity name in the order of the calls. The two switches are left out, so a
    // test that cares about them has to read the records itself.
    std::vector<std::string> labelCalls() const
    {
        std::vector<std::string> out;
        for (const FakeEffectCall& c : effects()->calls)
            out.push_back(c.op + " " + c.sub->getParent()->getName());
        return out;
    }
};

typedef std::vector<std::string> Names;

TEST_F(Selection, AddingASelectedObjectAgainRemovesIt)
{
    Ogre::Entity* a = cube("a", Ogre::Vector3(1, 0, 0));
    Ogre::Entity* b = cube("b", Ogre::Vector3(0, 1, 0));
    op()->selection().toggle(a);
    op()->selection().toggle(b);
    EXPECT_EQ(op()->getAllSelVector(), (Names{"a", "b"}));
    // The first node follows the order of selection: it is a's here and becomes b's once a is
    // toggled off.
    EXPECT_EQ(op()->selection().firstNode(), a->getParentSceneNode());
    op()->selection().toggle(a);
    EXPECT_EQ(op()->getAllSelVector(), (Names{"b"}));
    EXPECT_FALSE(op()->selection().contains(a));
    EXPECT_TRUE(op()->selection().contains(b));
    EXPECT_EQ(op()->selection().firstNode(), b->getParentSceneNode());
    // On and off again: a is appended behind b and then taken out, so the list ends as it was.
    // Together with the three toggles above this makes the five label calls expected below.
    op()->selection().toggle(a);
    op()->selection().toggle(a);
    EXPECT_EQ(op()->getAllSelVector(), (Names{"b"}));

    // Each addition makes the object's dimension labels on its first
    // sub-entity; each removal takes them away.
    EXPECT_EQ(labelCalls(), (Names{"createMeasure a", "createMeasure b", "removeMeasure a", "createMeasure a",
                                   "removeMeasure a"}));
    // Removals are checked as well as additions. No switch has been turned on in this test, so
    // both flags are 0 throughout.
    for (const FakeEffectCall& c : effects()->calls) {
        EXPECT_EQ(c.sub, c.sub->getParent()->getSubEntity(0));
        EXPECT_EQ(c.showDistance, 0);
        EXPECT_EQ(c.showSize, 0);
    }
}

TEST_F(Selection, RemovingKeepsTheOrderAndIgnoresUnselectedObjects)
{
    Ogre::Entity* a = cube("a", Ogre::Vector3::ZERO);
    Ogre::Entity* b = cube("b", Ogre::Vector3::ZERO);
    Ogre::Entity* c = cube("c", Ogre::Vector3::ZERO);
    Ogre::Entity* other = cube("other", Ogre::Vector3::ZERO);
    for (Ogre::Entity* e : {a, b, c})
        op()->selection().toggle(e);
    effects()->calls.clear();
    // Unlike toggle(), remove() must not select an object that was not in the list, and a null
    // entity is ignored too. Neither sends a label call.
    op()->selection().remove(other);
    op()->selection().remove(nullptr);
    EXPECT_TRUE(effects()->calls.empty());
    op()->selection().remove(b);
    EXPECT_EQ(op()->getAllSelVector(), (Names{"a", "c"}));
    EXPECT_EQ(labelCalls(), (Names{"removeMeasure b"}));
}

TEST_F(Selection, ClearingTakesLabelsOnlyOffAttachedObjectsAndLeavesTheCentre)
{
    Ogre::Entity* a = cube("a", Ogre::Vector3(2, 0, 0));
    Ogre::Entity* b = cube("b", Ogre::Vector3(4, 0, 0));
    op()->selection().toggle(a);
    op()->selection().toggle(b);
    // A copy is needed, because getPosition() returns a reference to the node's own vector, which
    // would follow later changes and make the comparison pass by itself.
    const Ogre::Vector3 before = centre()->getPosition();
    effects()->calls.clear();
    // Object b is still in the list but has no parent node when clear() runs, so no label call is
    // expected for it.
    b->detachFromParent();
    op()->selection().clear();
    EXPECT_TRUE(op()->getAllSelVector().empty());
    EXPECT_EQ(op()->selection().firstNode(), nullptr);
    EXPECT_EQ(labelCalls(), (Names{"removeMeasure a"}));
    EXPECT_EQ(centre()->getPosition(), before);
}

TEST_F(Selection, CentreOfSeveralIsTheMeanOfTheirBoxCentres)
{
    // a: box centre (1, 0, 0) doubled and turned a quarter about Y -> (0, 0, -2).
    offsetAt("a", Ogre::Vector3::ZERO, Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y),
             Ogre::Vector3(2, 2, 2));
    // b: box centre (1, 0, 0) moved to (4, 2, 0) -> (5, 2, 0).
    offsetAt("b", Ogre::Vector3(4, 2, 0));
    op()->selection().toggle(scene()->getEntity("a"));
    op()->selection().toggle(scene()->getEntity("b"));
    // The mean of (0, 0, -2) and (5, 2, 0). The mean of the node origins (0, 0, 0) and (4, 2, 0)
    // would be (2, 1, 0), so using those by mistake fails here.
    EXPECT_TRUE(centre()->getPosition().positionEquals(Ogre::Vector3(2.5f, 1, -1), 1e-4f));
    // The doubled scale of a must not reach the centre node.
    EXPECT_EQ(centre()->getScale(), Ogre::Vector3::UNIT_SCALE);
}

TEST_F(Selection, CentreOfOneIsThePickedObjectsNodeWithItsOrientation)
{
    const Ogre::Quaternion turn(Ogre::Degree(30), Ogre::Vector3::UNIT_Z);
    Ogre::Entity* a = offsetAt("a", Ogre::Vector3(3, 1, 0), turn);
    frame();
    // The picked entity is set before toggle(), because toggle() places the centre and needs to
    // know it by then.
    op()->selection().setCurrentEntity(a);
    op()->selection().toggle(a);
    // With a single object the centre is the node origin, not the box centre, which would lie at
    // about (3.87, 1.5, 0) after the 30 degree turn.
    EXPECT_TRUE(centre()->getPosition().positionEquals(Ogre::Vector3(3, 1, 0), 1e-5f));
    EXPECT_TRUE(centre()->getOrientation().equals(turn, Ogre::Degree(0.01f)));

    // Without a picked entity the selected object's own node stands in.
    op()->selection().clear();
    // The current entity is state apart from the list, so it is set to null here instead of
    // relying on clear() to drop it.
    op()->selection().setCurrentEntity(nullptr);
    Ogre::Entity* b = offsetAt("b", Ogre::Vector3(-2, 0, 5));
    frame();
    op()->selection().toggle(b);
    EXPECT_TRUE(centre()->getPosition().positionEquals(Ogre::Vector3(-2, 0, 5), 1e-5f));
    // The 30 degree turn taken over from a must not linger on the centre.
    EXPECT_TRUE(centre()->getOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Degree(0.01f)));
}

TEST_F(Selection, MovingTheCentreMovesEverySelectedNodeBySameOffset)
{
    Ogre::Entity* a = offsetAt("a", Ogre::Vector3(3, 0, 0));
    Ogre::Entity* b = offsetAt("b", Ogre::Vector3(5, 2, 0));
    op()->selection().toggle(a);
    op()->selection().toggle(b);
    const Ogre::Vector3 start = centre()->_getDerivedPosition();
    // The argument is the new world position of the centre, not an offset. The box centres (4, 0,
    // 0) and (6, 2, 0) put the start at (5, 1, 0), so the target is (6, 0, 2), and the difference
    // (1, -1, 2) is added to each node: a goes from (3, 0, 0) to (4, -1, 2).
    op()->setDerivedPosition(start + Ogre::Vector3(1, -1, 2));
    EXPECT_TRUE(centre()->_getDerivedPosition().positionEquals(start + Ogre::Vector3(1, -1, 2), 1e-5f));
    EXPECT_TRUE(a->getParentSceneNode()->_getDerivedPosition().positionEquals(Ogre::Vector3(4, -1, 2), 1e-5f));
    EXPECT_TRUE(b->getParentSceneNode()->_getDerivedPosition().positionEquals(Ogre::Vector3(6, 1, 2), 1e-5f));
}

TEST_F(Selection, TurningTheCentreTurnsTheSelectionAboutIt)
{
    Ogre::Entity* a = offsetAt("a", Ogre::Vector3(3, 0, 0));
    Ogre::Entity* b = offsetAt("b", Ogre::Vector3(5, 0, 0));
    op()->selection().toggle(a);
    op()->selection().toggle(b);
    // Box centres (4, 0, 0) and (6, 0, 0): the centre is (5, 0, 0).
    ASSERT_TRUE(centre()->getPosition().positionEquals(Ogre::Vector3(5, 0, 0), 1e-5f));
    const Ogre::Quaternion quarter(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    // Nodes turn about the centre and not about their own origins. Node a lies at (-2, 0, 0) from
    // the centre, which a quarter turn about Y takes to (0, 0, 2), so it ends at (5, 0, 2). Node b
    // stands exactly on the centre and keeps its place.
    op()->setDerivedOrientation(quarter);
    EXPECT_TRUE(centre()->getOrientation().equals(quarter, Ogre::Degree(0.01f)));
    EXPECT_TRUE(a->getParentSceneNode()->_getDerivedPosition().positionEquals(Ogre::Vector3(5, 0, 2), 1e-4f));
    EXPECT_TRUE(b->getParentSceneNode()->_getDerivedPosition().positionEquals(Ogre::Vector3(5, 0, 0), 1e-4f));
    EXPECT_TRUE(a->getParentSceneNode()->_getDerivedOrientation().equals(quarter, Ogre::Degree(0.01f)));
    // The same orientation again is no further turn.
    op()->setDerivedOrientation(quarter);
    // The call takes an absolute orientation and applies just the difference from the present one,
    // here none. Were the quarter applied again, a would end at (7, 0, 0).
    EXPECT_TRUE(a->getParentSceneNode()->_getDerivedPosition().positionEquals(Ogre::Vector3(5, 0, 2), 1e-4f));
    EXPECT_TRUE(a->getParentSceneNode()->_getDerivedOrientation().equals(quarter, Ogre::Degree(0.01f)));
}

TEST_F(Selection, SingleObjectTakesTheGivenPlacementOnlyWithACurrentNode)
{
    Ogre::Entity* a = cube("a", Ogre::Vector3(1, 1, 1));
    // Nothing has been picked in this test, so there is no current node and the call must leave
    // the cube alone.
    op()->selection().placeCurrent(Ogre::Vector3(9, 9, 9), Ogre::Vector3(2, 2, 2), Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(a->getParentSceneNode()->getPosition(), Ogre::Vector3(1, 1, 1));
    // A current node is enough: the cube is never toggled into the list, so placeCurrent() does
    // not depend on it.
    op()->selection().setCurrentNode(a->getParentSceneNode());
    const Ogre::Quaternion turn(Ogre::Degree(45), Ogre::Vector3::UNIT_Y);
    // Position, scale and their components all differ, so a swapped argument or axis would show.
    op()->selection().placeCurrent(Ogre::Vector3(9, 8, 7), Ogre::Vector3(2, 3, 4), turn);
    EXPECT_EQ(a->getParentSceneNode()->getPosition(), Ogre::Vector3(9, 8, 7));
    EXPECT_EQ(a->getParentSceneNode()->getScale(), Ogre::Vector3(2, 3, 4));
    EXPECT_TRUE(a->getParentSceneNode()->getOrientation().equals(turn, Ogre::Degree(0.01f)));
}

// Without the effects library the selection works all the same.
class SelectionWithoutEffects : public EditingScene
{
protected:
    bool bindEffects() const override { return false; }
};

TEST_F(SelectionWithoutEffects, SelectsAndClearsWithoutLabels)
{
    // Fatal on purpose: with an effects manager present the steps below would pass without
    // touching the case they are meant for.
    ASSERT_EQ(engine->getEffectsManager(), nullptr);
    Ogre::Entity* a = cube("a", Ogre::Vector3(2, 0, 0));
    op()->selection().setCurrentEntity(a);
    op()->selection().toggle(a);
    EXPECT_EQ(op()->getAllSelVector(), (Names{"a"}));
    // Both ways of deselecting are tried, toggling off here and clear() further down, since each
    // takes labels away when there is a manager.
    op()->selection().toggle(a);
    EXPECT_TRUE(op()->getAllSelVector().empty());
    op()->selection().toggle(a);
    op()->selection().clear();
    EXPECT_TRUE(op()->getAllSelVector().empty());
}

TEST_F(Selection, RotateAnglesAreStoredOrAddedPerName)
{
    // An unknown name reads as zero, which is also the start for the first addition.
    EXPECT_EQ(op()->getRotateAngle("sofa_2"), Ogre::Vector3::ZERO);
    // The last argument chooses between adding (true) and replacing (false). Adding works per
    // component: (20, 0, 0) plus (0, 5, -5) gives (20, 5, -5).
    op()->setRotateAngle("sofa_2", Ogre::Vector3(10, 0, 0), true);
    EXPECT_EQ(op()->getRotateAngle("sofa_2"), Ogre::Vector3(10, 0, 0));
    op()->setRotateAngle("sofa_2", Ogre::Vector3(10, 0, 0), true);
    EXPECT_EQ(op()->getRotateAngle("sofa_2"), Ogre::Vector3(20, 0, 0));
    op()->setRotateAngle("sofa_2", Ogre::Vector3(0, 5, -5), true);
    EXPECT_EQ(op()->getRotateAngle("sofa_2"), Ogre::Vector3(20, 5, -5));
    op()->setRotateAngle("sofa_2", Ogre::Vector3(1, 2, 3), false);
    EXPECT_EQ(op()->getRotateAngle("sofa_2"), Ogre::Vector3(1, 2, 3));
    // Angles are kept per name, so another object still reads zero.
    EXPECT_EQ(op()->getRotateAngle("lamp_2"), Ogre::Vector3::ZERO);
}

TEST_F(Selection, DownloadsMergeByTargetPath)
{
    SDownLoadedQueue first;
    first.entityNames = {"123_2"};
    first.meshNames = {"123.mesh"};
    first.fileName = "123.zip";
    first.kind = DATA_MODEL;
    first.url = "http://svc/UploadFiles/Products/file/123.zip";
    op()->downloads().add("Module/Mesh/123.zip", first);
    // The second request differs in its entity alone. The target path is the key, so it joins the
    // first entry instead of making a new one.
    SDownLoadedQueue second = first;
    second.entityNames = {"123_3"};
    op()->downloads().add("Module/Mesh/123.zip", second);
    const auto list = op()->downloads().entries();
    ASSERT_EQ(list.size(), 1u);
    const SDownLoadedQueue* entry = list.at("Module/Mesh/123.zip");
    EXPECT_EQ(entry->entityNames, (Names{"123_2", "123_3"}));
    // Names are appended without dropping duplicates, so both lists have the same length and
    // position i in one belongs to position i in the other.
    EXPECT_EQ(entry->meshNames, (Names{"123.mesh", "123.mesh"}));
    EXPECT_EQ(entry->url, first.url);
}

// One row of the table: the address before, the folder the server reports, and the address that
// must result.
struct ResPathCase {
    const char* url;
    const char* serverPath;
    const char* expected;
};
// GoogleTest finds this overload through the namespace of the type and prints the row readably
// when a case fails.
void PrintTo(const ResPathCase& c, std::ostream* os)
{
    *os << c.url << " to " << c.serverPath;
}

class ResPath : public Selection, public ::testing::WithParamInterface<ResPathCase> {};

TEST_P(ResPath, RewritesTheAddressToTheReportedFolder)
{
    const ResPathCase& c = GetParam();
    SDownLoadedQueue entry;
    entry.fileName = "A.zip";
    entry.url = c.url;
    op()->downloads().add("Module/Mesh/A.zip", entry);
    op()->downloads().setServerFolder("Module/Mesh/a.zip", "elsewhere"); // keys are exact
    // A path that differs just in letter case matches no entry, so the call changes nothing.
    EXPECT_EQ(op()->downloads().entries().at("Module/Mesh/A.zip")->url, c.url);
    op()->downloads().setServerFolder("Module/Mesh/A.zip", c.serverPath);
    const SDownLoadedQueue* after = op()->downloads().entries().at("Module/Mesh/A.zip");
    // The part between "Products/" and the file name is replaced as a whole: "file" becomes "P",
    // and a reported folder of two levels such as "2023/07" goes in unchanged.
    EXPECT_EQ(after->url, c.expected);
    EXPECT_EQ(after->serverPath, c.serverPath);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResPath,
    ::testing::Values(ResPathCase{"http://svc:8080/UploadFiles/Products/file/A.zip", "P",
                                  "http://svc:8080/UploadFiles/Products/P/A.zip"},
                      ResPathCase{"http://svc/UploadFiles/Products/file/A.zip", "2023/07",
                                  "http://svc/UploadFiles/Products/2023/07/A.zip"},
                      // Rewritten twice: the reported folder replaces the last one.
                      ResPathCase{"http://svc/UploadFiles/Products/P/A.zip", "Q",
                                  "http://svc/UploadFiles/Products/Q/A.zip"}));

TEST_F(Selection, DownloadedNamesGoThroughTheEnginesLocalResources)
{
    // Local resource names are compared without regard to letter case, unlike the keys of the
    // pending downloads, which must match exactly.
    engine->addLocalResource("Sofa.ZIP");
    EXPECT_TRUE(engine->isDownloaded("sofa.zip"));
    EXPECT_FALSE(engine->isDownloaded("chair.zip"));

    engine->addLocalResource("Lamp.zip");
    EXPECT_TRUE(engine->isDownloaded("lamp.zip"));
    // The answer is the name as it was added, not as it was asked for.
    EXPECT_EQ(engine->localResourceName("LAMP.zip"), "Lamp.zip");
}

} // namespace

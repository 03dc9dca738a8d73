// Undo and redo against the saved scene: every edit followed by undo gives
// back the scene file byte for byte, and redo gives the edited file back.
#include "editing_test_support.h"

#include "Operate.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <functional>

using editing_test::DemoScene;

namespace {

// Drives the editor the way a user does and mostly judges undo by comparing text: savedScene() is
// taken before an edit, after it, after undo and after redo, and the strings must match exactly.
// The helpers select an object by name, run one edit through op() and go back to TOOL_SELECT where
// they changed the tool. Two tests look at the live objects and records instead. Edits within a
// test share one scene and one undo list, so each starts from what the steps before it left.
class UndoScene : public editing_test::DemoHouseFromAbove
{
protected:

    void select(const std::string& name)
    {
        op()->selection().selectPart(scene()->getEntity(name));
    }

    // The edits a user makes, each one undo record.
    void deleteObject(const std::string& name)
    {
        select(name);
        op()->removeSelectObj(op()->getAllSelVector());
    }
    // With ownMaterials true this is the Shift-clone and with false the Alt-clone of the first
    // test's table. Cloning starts a drag of its own, which has to be ended before the next edit.
    void cloneObject(const std::string& name, bool ownMaterials)
    {
        select(name);
        op()->cloner().cloneSelection(ownMaterials);
        // The end of the clone's drag writes no move record.
        op()->mousePressLeftBtn();
    }
    void colourObject(const std::string& name, int subIndex, int cell = 0)
    {
        select(name);
        op()->SetEditorTool(TOOL_COLOURPANEL);
        op()->selection().setCurrentSubIndex(subIndex);
        const int cells = static_cast<int>(scene()->getEntity("colorpanel")->getNumSubEntities());
        // The modulo lets a caller pass a running counter: on a panel of 12 cells, cell 28 would
        // pick cell 4.
        op()->gizmo().setColourPanelCell(cell % cells);
        EXPECT_EQ(op()->mousePressLeftBtn(), ClickResult::ColourApplied);
        op()->SetEditorTool(TOOL_SELECT);
    }
    // Plays one whole drag: recordInfo at the start point, a single mouse move, then
    // mousePressLeftBtn to finish it. The pointer moves by the full distance in x and half of it
    // in y, so 40 pixels go from (400, 300) to (440, 320).
    void moveObject(const std::string& name, int axis, float pixels)
    {
        select(name);
        op()->SetEditorTool(TOOL_MOVE);
        op()->setEditorAxis(axis);
        const Ogre::Vector2 start(400, 300);
        op()->recordInfo(start);
        op()->mouseMoveLeftBtn(0.0f, start + Ogre::Vector2(pixels, pixels / 2), start);
        op()->mousePressLeftBtn();
        op()->SetEditorTool(TOOL_SELECT);
    }
    // The same drag as in moveObject, but the pointer moves in y alone: 5 pixels go from (400,
    // 300) to (400, 305).
    void rotateObject(const std::string& name, float pixels)
    {
        select(name);
        op()->SetEditorTool(TOOL_ROTATE);
        op()->setEditorAxis(AXIS_Y);
        const Ogre::Vector2 start(400, 300);
        op()->recordInfo(start);
        op()->mouseMoveLeftBtn(0.0f, start + Ogre::Vector2(0, pixels), start);
        op()->mousePressLeftBtn();
        op()->SetEditorTool(TOOL_SELECT);
    }
};

TEST_F(UndoScene, DeleteCloneAndColourUndoToTheSavedSceneAndRedoToTheEditedOne)
{
    // Read once for all rounds. Each round ends with an undo, so names[0], deleted in the first
    // round, is there again to be cloned in the fourth.
    const std::vector<std::string> names = products();
    ASSERT_GE(names.size(), 3u);
    struct Edit {
        const char* what;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"delete", [&] { deleteObject(names[0]); }},
        {"delete of an object with two sub-entities", [&] { deleteObject(names[1]); }},
        {"Shift-clone", [&] { cloneObject(names[2], true); }},
        {"Alt-clone", [&] { cloneObject(names[0], false); }},
        {"colour panel", [&] { colourObject(names[1], 0); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::string original = savedScene();
        edit.run();
        // The record of the edit before was undone: the new one replaces it.
        ASSERT_EQ(op()->undoList().records().size(), 1u);
        EXPECT_FALSE(op()->undoList().lastWasUndo());
        const std::string edited = savedScene();
        // Without this check an edit that did nothing would pass the undo and redo comparisons
        // below.
        ASSERT_NE(edited, original) << "the edit changes the scene file";
        op()->undoList().undo();
        EXPECT_EQ(savedScene(), original);
        op()->undoList().redo();
        EXPECT_EQ(savedScene(), edited);
        // The second undo shows that a redone record can be taken back again, and it leaves the
        // scene unedited for the next round.
        op()->undoList().undo();
        EXPECT_EQ(savedScene(), original);
    }
}

TEST_F(UndoScene, UndoingADeletePutsTheObjectBackWithItsMaterialsShadowAndEveryEffectRecord)
{
    const std::string name = products().front();
    ZelCore::ZelSceneInfo& model = engine->getSceneLoader()->records();
    Ogre::Entity* entity = scene()->getEntity(name);
    ASSERT_GE(entity->getNumSubEntities(), 2u);
    // Two effect records on the object, and shadows off.
    for (unsigned i = 0; i < 2; ++i)
        model.setEffect(name, entity->getSubEntity(i)->getMaterialName(), static_cast<int>(i), 2, 0, 0.25f, 8, 1, 10, -1,
                        Ogre::ColourValue::ZERO, Ogre::ColourValue(0.5f, 0.25f, 0.125f, 1), Ogre::ColourValue::ZERO,
                        Ogre::ColourValue::ZERO);
    entity->setCastShadows(false);
    model.updateEntityTransform(entity->getParentSceneNode());
    // The names are copied as strings because the delete takes the entity away; the entity pointer
    // is fetched again after the undo for the same reason.
    std::vector<std::string> materials;
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
        materials.push_back(entity->getSubEntity(i)->getMaterialName());
    const Ogre::Vector3 position = entity->getParentSceneNode()->getPosition();

    deleteObject(name);
    EXPECT_FALSE(scene()->hasEntity(name));
    EXPECT_TRUE(model.findEffects(name, -1).empty());
    const auto* record = static_cast<const OperateEntities*>(op()->undoList().records().back().get());
    // The cast above checks nothing at run time, so the kind is confirmed before the fields of
    // OperateEntities are relied on.
    ASSERT_EQ(record->kind, OPERATE_ENTITIES);
    EXPECT_TRUE(record->removed);
    ASSERT_EQ(record->effects.at(name).size(), 2u) << "every effect record of the object is kept";

    op()->undoList().undo();
    ASSERT_TRUE(scene()->hasEntity(name));
    entity = scene()->getEntity(name);
    EXPECT_FALSE(entity->getCastShadows());
    EXPECT_EQ(entity->getParentSceneNode()->getPosition(), position);
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
        EXPECT_EQ(entity->getSubEntity(i)->getMaterialName(), materials[i]);
    // The argument -1 finds both records although they were set with 0 and 1, so a restore that
    // kept just one would show here.
    EXPECT_EQ(model.findEffects(name, -1).size(), 2u);
    EXPECT_EQ(entity->getQueryFlags(), 256u) << "the object can be picked again";
}

TEST_F(UndoScene, ThirtyMixedEditsThenTwentyUndosAndTwentyRedosMatchTheSavesOfEachStep)
{
    // saved[n] is the scene after n edits, with saved[0] the untouched one, which makes 31 entries
    // in the end.
    std::vector<std::string> saved{savedScene()};
    for (int i = 0; i < 30; ++i) {
        // Read again in each round, because clones add names and deletes take them away.
        const std::vector<std::string> names = products();
        ASSERT_FALSE(names.empty());
        // Steps of seven spread the edits over the objects: with 10 of them, rounds 0 to 3 pick 0,
        // 7, 4 and 1.
        const std::string target = names[static_cast<std::size_t>(i * 7) % names.size()];
        const std::size_t before = op()->undoList().records().size();
        switch (i % 5) {
        case 0:
            // Here i is 0, 5, 10 and so on, so odd and even alternate: rounds 0, 10 and 20 drag on
            // AXIS_ZX by 20, 30 and 40 pixels, rounds 5, 15 and 25 on AXIS_X by 25, 35 and 45.
            moveObject(target, i % 2 ? AXIS_X : AXIS_ZX, 20.0f + i);
            break;
        case 1:
            rotateObject(target, 3.0f + i % 4);
            break;
        case 2:
            cloneObject(target, i % 2 == 0);
            break;
        case 3:
            colourObject(target, 0, i);
            break;
        default:
            deleteObject(target);
            break;
        }
        // The list grows by one up to edit 19; from edit 20 on the oldest record falls out, and
        // min(21, 20) stays 20.
        ASSERT_EQ(op()->undoList().records().size(), std::min<std::size_t>(before + 1, 20)) << "edit " << i;
        saved.push_back(savedScene());
        // Neighbouring saves must differ, or an undo that did nothing could still match the
        // expected text.
        ASSERT_NE(saved.back(), saved[saved.size() - 2]) << "edit " << i << " changes the scene";
    }
    ASSERT_EQ(op()->undoList().records().size(), 20u);
    for (int k = 1; k <= 20; ++k) {
        op()->undoList().undo();
        // The first undo must give saved[29] and the twentieth saved[10]; the records of the first
        // ten edits have fallen out of the list.
        ASSERT_EQ(savedScene(), saved[30 - k]) << "after undo " << k;
    }
    // The list holds twenty: a twenty-first undo changes nothing.
    op()->undoList().undo();
    EXPECT_EQ(savedScene(), saved[10]);
    for (int k = 1; k <= 20; ++k) {
        op()->undoList().redo();
        ASSERT_EQ(savedScene(), saved[10 + k]) << "after redo " << k;
    }
    op()->undoList().redo();
    EXPECT_EQ(savedScene(), saved[30]);
}

TEST_F(UndoScene, ANewEditAfterUndosDropsTheUndoneRecords)
{
    const std::vector<std::string> names = products();
    const std::string first = savedScene();
    moveObject(names[0], AXIS_X, 30);
    moveObject(names[1], AXIS_X, 30);
    moveObject(names[2], AXIS_X, 30);
    op()->undoList().undo();
    op()->undoList().undo();
    const std::string afterUndos = savedScene();
    // One of the three moves is still done at this point. The new record goes in behind it and the
    // two undone ones are dropped, which leaves two.
    moveObject(names[3], AXIS_X, 30);
    EXPECT_EQ(op()->undoList().records().size(), 2u);
    const std::string withNew = savedScene();
    // Redo has nothing left to bring back.
    op()->undoList().redo();
    EXPECT_EQ(savedScene(), withNew);
    op()->undoList().undo();
    EXPECT_EQ(savedScene(), afterUndos);
    op()->undoList().undo();
    EXPECT_EQ(savedScene(), first);

    // After a redo that stopped short of the end, a new record drops the
    // records after the cursor as well: a later undo never reapplies them.
    moveObject(names[0], AXIS_X, 10);
    moveObject(names[1], AXIS_X, 10);
    op()->undoList().undo();
    op()->undoList().undo();
    // Both moves are undone, so this redo puts the cursor on the first with the second still
    // ahead. The next move has to drop that second record although the last step was a redo.
    op()->undoList().redo();
    const std::string middle = savedScene();
    moveObject(names[2], AXIS_X, 10);
    op()->undoList().undo();
    EXPECT_EQ(savedScene(), middle);
    op()->undoList().undo();
    // Nothing is left to take back here. Both records stay in the list, since an undo moves the
    // cursor and removes none.
    op()->undoList().undo();
    EXPECT_EQ(op()->undoList().records().size(), 2u);
}

TEST_F(UndoScene, UndoAndRedoSkipObjectsThatAreGone)
{
    const std::vector<std::string> names = products();
    moveObject(names[0], AXIS_X, 40);
    colourObject(names[0], 0);
    // The object disappears without an undo record (as a later scene tool may do).
    std::string name = names[0];
    ASSERT_TRUE(op()->objects().remove(name));
    // Taken after the removal: undo and redo of the two records must neither bring the object back
    // nor change anything else.
    const std::string without = savedScene();
    op()->undoList().undo();
    op()->undoList().undo();
    EXPECT_EQ(savedScene(), without);
    op()->undoList().redo();
    op()->undoList().redo();
    EXPECT_EQ(savedScene(), without);
    EXPECT_EQ(op()->undoList().records().size(), 2u);
}

// Creating, dragging twice and dropping count as one gesture: a single undo removes the light with
// its record, and a single redo restores both.
TEST_F(UndoScene, ALightDroppedAndUndoneComesBackAsALightWithItsRecord)
{
    ZelCore::ZelSceneInfo& model = engine->getSceneLoader()->records();
    op()->createLight();
    const std::string name = op()->getLastNodeName();
    ASSERT_TRUE(scene()->hasLight(name));
    op()->dragMoveLight(400, 300);
    op()->dragMoveLight(420, 310);
    op()->dropLight();
    // Counted after the drop with the new light included, hence lights - 1 after the undo.
    const std::size_t lights = model.lights.size();
    const Ogre::ColourValue diffuse = scene()->getLight(name)->getDiffuseColour();

    op()->undoList().undo();
    EXPECT_FALSE(scene()->hasLight(name));
    EXPECT_FALSE(scene()->hasEntity(name));
    EXPECT_EQ(model.lights.size(), lights - 1);
    op()->undoList().redo();
    ASSERT_TRUE(scene()->hasLight(name));
    EXPECT_EQ(scene()->getLight(name)->getDiffuseColour(), diffuse);
    EXPECT_TRUE(scene()->hasSceneNode(name + "_child"));
    EXPECT_EQ(model.lights.size(), lights);
    EXPECT_FALSE(scene()->getLight("mainlight")->isVisible());
}

} // namespace

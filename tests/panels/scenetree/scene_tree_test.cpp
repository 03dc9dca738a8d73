// The scene tree panel on the demo house: rows select their objects in the
// 3D view, Delete asks about the first object selected in the view and
// deletes it on Yes with one undo record, and leaves everything, the undo
// list included, as it was on No.
#include "ViewFixture.h"

#include "Operate.h"
#include "ListKeyCheck.h"
#include "SceneTreeWidget.h"
#include "SceneViewWidget.h"
#include "PatientWait.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <QTreeWidget>

namespace zeltest {
namespace {

class SceneTree : public DemoHouseView
{
protected:
    void SetUp() override
    {
        DemoHouseView::SetUp();
        if (HasFatalFailure())
            return;
        panel = std::make_unique<Zel::SceneViewWidget>(*session, [this](const QString& text) {
            questions << text;
            return answerYes;
        });
        panel->resize(240, 400);
        panel->show();
        ASSERT_TRUE(zeltest::waitExposed(panel.get()));
    }
    void TearDown() override
    {
        panel.reset();
        DemoHouseView::TearDown();
    }

    // Rows under one top row, as the tree would show the scene's objects.
    void addRows(const QStringList& names)
    {
        auto* top = new QTreeWidgetItem(tree(), QStringList{QStringLiteral("场景")});
        for (const QString& name : names)
            new QTreeWidgetItem(top, QStringList{name});
        tree()->expandAll();
    }
    QTreeWidgetItem* rowOf(const QString& name) const
    {
        const QList<QTreeWidgetItem*> found = tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    QStringList childNames() const
    {
        QStringList names;
        QTreeWidgetItem* top = tree()->topLevelItem(0);
        for (int i = 0; top && i < top->childCount(); ++i)
            names << top->child(i)->text(0);
        return names;
    }
    void pressDelete()
    {
        QTest::keyPress(tree(), Qt::Key_Delete);
        QTest::keyRelease(tree(), Qt::Key_Delete);
    }
    Zel::SceneTreeWidget* tree() const { return panel->sceneTree(); }
    ZelCore::OperateObject* controller() const { return session->controller(); }
    std::vector<std::string> selected() const { return controller()->getAllSelVector(); }
    bool hasEntity(const std::string& name) const { return engine->getOgreSceneManager()->hasEntity(name); }

    std::unique_ptr<Zel::SceneViewWidget> panel;
    QStringList questions;
    bool answerYes = true;
};

TEST_F(SceneTree, TheTreeIsOneColumnOfNamesWithoutHeader)
{
    EXPECT_EQ(tree()->columnCount(), 1);
    EXPECT_TRUE(tree()->isHeaderHidden());
    EXPECT_EQ(tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_EQ(tree()->parentWidget(), panel.get());
}

TEST_F(SceneTree, SelectingRowsTogglesTheirObjectsInTheView)
{
    addRows({"20003_2", "20004_2", "no_such_object"});
    controller()->selection().clear();
    rowOf("20003_2")->setSelected(true);
    EXPECT_EQ(selected(), (std::vector<std::string>{"20003_2"}));
    // Every selected row is toggled on each change: the sofa goes out, the bed comes in.
    rowOf("20004_2")->setSelected(true);
    EXPECT_EQ(selected(), (std::vector<std::string>{"20004_2"}));
    // A row that names no object is passed over.
    tree()->clearSelection();
    rowOf("no_such_object")->setSelected(true);
    EXPECT_EQ(selected(), (std::vector<std::string>{"20004_2"}));
}

// F is the 3D view's front view: typed into the tree it moves to no row,
// while the tree's search by first letter answers the other letters.
TEST_F(SceneTree, FTypedIntoTheTreeMovesToNoRow)
{
    addRows({"apple", "fig", "grape"});
    tree()->setCurrentItem(rowOf("apple"));
    QTest::keyClick(tree(), Qt::Key_F);
    EXPECT_EQ(tree()->currentItem(), rowOf("apple"));
    QTest::keyClick(tree(), Qt::Key_G);
    EXPECT_EQ(tree()->currentItem(), rowOf("grape")) << "the tree's search by first letter does not run";
}

// The tree keeps from its search the keys of the key table's lists, and only those.
TEST(SceneTreeKeys, TheTreeKeepsExactlyTheListKeysOfTheKeyTable)
{
    expectTheTreeKeepsOnlyTheTablesListKeys<Zel::SceneTreeWidget>();
}

TEST_F(SceneTree, DeleteAsksAboutTheFirstOfThreeAndDeletesOnlyItOnYes)
{
    addRows({"20001_2", "20003_2", "20004_2"});
    controller()->selectObjects({"20003_2", "20001_2", "20004_2"});
    const std::vector<std::string> order = selected();
    ASSERT_EQ(order.size(), 3u);
    const std::string first = order.front();
    const std::size_t records = controller()->undoList().records().size();
    Ogre::SceneNode* node = engine->getOgreSceneManager()->getEntity(first)->getParentSceneNode();
    const Ogre::Vector3 where = node->_getDerivedPosition();

    pressDelete();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.front(), QStringLiteral("确定要删除%1吗?").arg(QString::fromStdString(first)));
    EXPECT_FALSE(hasEntity(first));
    for (const std::string& other : order)
        if (other != first)
            EXPECT_TRUE(hasEntity(other)) << other;
    EXPECT_EQ(rowOf(QString::fromStdString(first)), nullptr);
    EXPECT_EQ(childNames().size(), 2);

    // One undo record with the object's snapshot from the scene's records.
    EXPECT_EQ(controller()->undoList().records().size(), records + 1);
    const auto* record = dynamic_cast<const OperateEntities*>(controller()->undoList().cursorRecord());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, OPERATE_GROUP_NAME);
    EXPECT_TRUE(record->removed);
    ASSERT_EQ(record->entities.size(), 1u);
    const OSM_Entity_Info& snapshot = record->entities.at(first);
    EXPECT_FALSE(snapshot.meshName.empty());
    EXPECT_LT(snapshot.position.distance(where), 1e-3f);
    // Undo puts it back.
    pressAndRelease(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(hasEntity(first));
}

TEST_F(SceneTree, NoDeletesNothingAndRecordsNoUndoStep)
{
    addRows({"20003_2"});
    controller()->selectObjects({"20003_2"});
    answerYes = false;
    const std::size_t records = controller()->undoList().records().size();
    const Operate* last = controller()->undoList().cursorRecord();
    pressDelete();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(hasEntity("20003_2"));
    EXPECT_EQ(childNames(), QStringList{"20003_2"});
    EXPECT_EQ(controller()->undoList().records().size(), records);
    EXPECT_EQ(controller()->undoList().cursorRecord(), last);
}

TEST_F(SceneTree, DeleteWithNothingSelectedInTheViewAsksNothing)
{
    addRows({"20003_2"});
    controller()->selection().clear();
    // Rows selected in the tree are not the view's selection.
    tree()->blockSignals(true);
    rowOf("20003_2")->setSelected(true);
    tree()->blockSignals(false);
    pressDelete();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(hasEntity("20003_2"));
}

TEST_F(SceneTree, YesForAnObjectWithoutSceneRecordRecordsAnEmptySnapshotAndStillDeletesIt)
{
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    Ogre::Entity* loose = scene->createEntity("loose_cube", Ogre::SceneManager::PT_CUBE);
    scene->getRootSceneNode()->createChildSceneNode("loose_cube")->attachObject(loose);
    controller()->selectObjects({"loose_cube"});
    ASSERT_EQ(selected(), (std::vector<std::string>{"loose_cube"}));
    pressDelete();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_FALSE(hasEntity("loose_cube"));
    const auto* record = dynamic_cast<const OperateEntities*>(controller()->undoList().cursorRecord());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->entities.count("loose_cube"), 1u);
    EXPECT_TRUE(record->entities.at("loose_cube").meshName.empty());
}

TEST_F(SceneTree, RemoveSceneItemTakesTheFirstRowOfThatName)
{
    tree()->clear();
    panel->removeSceneItem(QStringLiteral("20003_2"));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    addRows({"20003_2", "20004_2", "20003_2"});
    panel->removeSceneItem(QStringLiteral("20003_2"));
    EXPECT_EQ(childNames(), (QStringList{"20004_2", "20003_2"}));
}

} // namespace
} // namespace zeltest

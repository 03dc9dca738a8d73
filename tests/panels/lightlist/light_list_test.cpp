// The light list's tree on the demo house: filled by the load itself, rows
// styled by the lights' state, the clicks and double-clicks of its rows,
// and the deletions by button and by key.
#include "LightListFixture.h"
#include "ListKeyCheck.h"
#include "ProductTreeWidget.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <QPushButton>

namespace zeltest {
namespace {

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

TEST_F(LightListPanel, OpeningTheHouseListsItsLightsAndSchemesWithoutAnyOtherCall)
{
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(lights->tree()->topLevelItemCount(), 1);
    EXPECT_EQ(top()->text(0), QStringLiteral("灯光列表"));
    EXPECT_TRUE(top()->font(0).bold());
    EXPECT_TRUE(top()->isExpanded());
    EXPECT_EQ(rowNames(), (QStringList{"灯光(显示/隐藏)", "灯光(开/关)", "light_2", "light_3"}));
    // The ceiling light casts shadows: bold; both are on: green.
    EXPECT_EQ(row("light_2")->font(0).weight(), 75);
    EXPECT_NE(row("light_3")->font(0).weight(), 75);
    EXPECT_EQ(row("light_2")->foreground(0).color(), kGreen);
    EXPECT_EQ(row("light_3")->foreground(0).color(), kGreen);
    // The recent skins got the house's one scheme from the same load.
    ASSERT_EQ(skins->list()->count(), 1);
    EXPECT_EQ(skins->list()->item(0)->text(), QStringLiteral("演示皮肤"));
}

TEST_F(LightListPanel, AnEmptyListOfLightsLeavesOnlyTheFixedRows)
{
    lights->fillLightTree({});
    EXPECT_EQ(rowNames(), (QStringList{"灯光(显示/隐藏)", "灯光(开/关)"}));
    // Opening the house again lists its lights again, once each.
    openHouse();
    EXPECT_EQ(rowNames(), (QStringList{"灯光(显示/隐藏)", "灯光(开/关)", "light_2", "light_3"}));
}

TEST_F(LightListPanel, ARowStyleFollowsTheLightState)
{
    lights->updateLightItem(QStringLiteral("light_2"), true, false);
    EXPECT_EQ(row("light_2")->font(0).weight(), 75);
    EXPECT_EQ(row("light_2")->foreground(0).color(), kRed);
    lights->updateLightItem(QStringLiteral("light_2"), false, true);
    EXPECT_EQ(row("light_2")->font(0).weight(), 50);
    EXPECT_EQ(row("light_2")->foreground(0).color(), kGreen);
    // A light added by the view: not bold, on.
    lights->addLightItem(QStringLiteral("light_9"), false, true);
    EXPECT_EQ(rowNames().last(), QStringLiteral("light_9"));
    EXPECT_EQ(row("light_9")->foreground(0).color(), kGreen);
}

TEST_F(LightListPanel, ClickingALightRowSelectsItsObjectAndShowsItsLightPage)
{
    click(row("light_3"));
    ZelCore::OperateObject* ctl = session->controller();
    EXPECT_EQ(ctl->getAllSelVector(), (std::vector<std::string>{"light_3"}));
    EXPECT_EQ(ctl->selection().currentEntity(), scene()->getEntity("light_3"));
    EXPECT_EQ(ctl->selection().currentNode(), scene()->getEntity("light_3")->getParentSceneNode());
    EXPECT_EQ(lights->shownLight(), light("light_3"));
    EXPECT_EQ(properties->getPageType(), Zel::PropertiesView::LightPage);
    // The property panel shows the same rows under the same keys.
    ASSERT_NE(properties->propertyOfKey(QStringLiteral("LightRange")), nullptr);
    EXPECT_EQ(properties->propertyOfKey(QStringLiteral("LightRange")), setRow("LightRange"));
    EXPECT_EQ(properties->propertyOfKey(QStringLiteral("名称"))->value().toString(), QStringLiteral("light_3"));
    EXPECT_DOUBLE_EQ(setRow("LightRange")->value().toDouble(), light("light_3")->getAttenuationRange());
    EXPECT_EQ(setRow("onoff")->value().toBool(), true);
    EXPECT_EQ(setRow("castshadow")->value().toBool(), false);

    // A command row names no light: nothing changes.
    click(top()->child(0));
    EXPECT_EQ(ctl->getAllSelVector(), (std::vector<std::string>{"light_3"}));
    EXPECT_EQ(lights->shownLight(), light("light_3"));
}

TEST_F(LightListPanel, TheShowHideRowTogglesTheLightObjects)
{
    Ogre::Entity* marker = scene()->getEntity("light_2");
    const bool shown = marker->isVisible();
    doubleClick(top()->child(0));
    EXPECT_NE(marker->isVisible(), shown);
    doubleClick(top()->child(0));
    EXPECT_EQ(marker->isVisible(), shown);
    EXPECT_TRUE(lights->tree()->selectedItems().isEmpty());
}

TEST_F(LightListPanel, DoubleClickingALightRowPointsTheCameraAtIt)
{
    const Ogre::Vector3 before = camera()->getDerivedPosition();
    const Ogre::Quaternion turnBefore = camera()->getDerivedOrientation();
    doubleClick(row("light_3"));
    const bool moved = camera()->getDerivedPosition().distance(before) > 1e-3f
        || !camera()->getDerivedOrientation().equals(turnBefore, Ogre::Degree(0.1f));
    EXPECT_TRUE(moved);
    EXPECT_TRUE(lights->tree()->selectedItems().isEmpty());
}

TEST_F(LightListPanel, TheDeleteButtonDeletesTheLightsSelectedInTheView)
{
    click(row("light_3"));
    const std::size_t records = recordCount();
    lights->deleteLightButton()->click();
    EXPECT_EQ(rowNames(), (QStringList{"灯光(显示/隐藏)", "灯光(开/关)", "light_2"}));
    EXPECT_FALSE(scene()->hasEntity("light_3"));
    EXPECT_EQ(light("light_3"), nullptr);
    EXPECT_EQ(lightRecords(), (std::vector<std::string>{"light_2"}));
    // One undo record for the deletion; the property set is gone.
    EXPECT_EQ(recordCount(), records + 1);
    ASSERT_NE(lastRecord(), nullptr);
    EXPECT_EQ(lastRecord()->kind, OPERATE_ENTITIES);
    EXPECT_EQ(setRow("LightRange"), nullptr);
    // Ctrl+Z brings the light back, and its row.
    pressAndRelease(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(light("light_3"), nullptr);
    EXPECT_EQ(rowNames().last(), QStringLiteral("light_3"));
}

TEST_F(LightListPanel, TheDeleteKeyDeletesTheSelectedLightRowsButNeverTheFixedRows)
{
    Zel::ProductTreeWidget* tree = lights->tree();
    top()->setSelected(true);
    top()->child(0)->setSelected(true);
    top()->child(1)->setSelected(true);
    row("light_2")->setSelected(true);
    showLight("light_3");
    pressDeleteOnTree();
    EXPECT_EQ(rowNames(), (QStringList{"灯光(显示/隐藏)", "灯光(开/关)", "light_3"}));
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_FALSE(scene()->hasEntity("light_2"));
    EXPECT_TRUE(scene()->hasEntity("light_3"));
    EXPECT_EQ(setRow("LightRange"), nullptr);
}

// F is the 3D view's front view: typed into the list it moves to no row,
// while the list's search by first letter answers the other letters.
TEST_F(LightListPanel, FTypedIntoTheListMovesToNoRow)
{
    Zel::ProductTreeWidget* tree = lights->tree();
    auto* fill = new QTreeWidgetItem(top(), QStringList{QStringLiteral("fill")});
    tree->setCurrentItem(top()->child(0));
    QTest::keyClick(tree, Qt::Key_F);
    EXPECT_EQ(tree->currentItem(), top()->child(0));
    EXPECT_NE(tree->currentItem(), fill);
    QTest::keyClick(tree, Qt::Key_L);
    EXPECT_EQ(tree->currentItem(), row("light_2")) << "the list's search by first letter does not run";
}

// The list keeps from its search the keys of the key table's lists, and only those.
TEST(LightListKeys, TheListKeepsExactlyTheListKeysOfTheKeyTable)
{
    expectTheTreeKeepsOnlyTheTablesListKeys<Zel::ProductTreeWidget>();
}

TEST_F(LightListPanel, TheLightIconIsTheOneItemDraggedIntoTheView)
{
    QListWidget* icons = lights->lightIcons();
    ASSERT_EQ(icons->count(), 1);
    EXPECT_TRUE(icons->item(0)->text().isEmpty());
    EXPECT_FALSE(icons->item(0)->icon().isNull());
    EXPECT_EQ(icons->dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_EQ(icons->geometry(), QRect(306, 220, 55, 47));
    EXPECT_EQ(lights->size(), QSize(442, 272));
}

} // namespace
} // namespace zeltest

// A model dragged from the product panel's list into the demo house: the
// 3D view knows the list as the drag's source, places a new object where
// the drop happens, and undo takes it away again.
#include "PanelDragFixture.h"

namespace zeltest {
namespace {

TEST_F(PanelDrag, AChairDraggedFromThePanelStandsWhereItWasDroppedAndUndoRemovesIt)
{
    panel->scanUserFolders();
    panel->openCategory(QString::fromUtf8("常用模型"));
    const int r = row("20002");
    ASSERT_GE(r, 0);
    const std::vector<std::string> before = chairs();
    const std::size_t records = controller().undoList().records().size();
    const int items = list()->count();

    // A point of the view below its middle: the floor of the room.
    const QPoint at(widget->width() / 2, widget->height() * 3 / 4);
    dragInto(r, at);

    EXPECT_TRUE(enterAccepted);
    EXPECT_EQ(list()->count(), items) << "the dragged item stays in the panel";
    EXPECT_TRUE(panelHiddenDuringDrag);
    EXPECT_TRUE(panel->isVisible()) << "the drop shows the panel again";
    EXPECT_FALSE(panel->dragEntered());
    const std::vector<std::string> after = chairs();
    ASSERT_EQ(after.size(), before.size() + 1);
    std::string added;
    for (const std::string& name : after)
        if (std::find(before.begin(), before.end(), name) == before.end())
            added = name;
    ASSERT_FALSE(added.empty());
    Ogre::SceneNode* node = engine->getOgreSceneManager()->getEntity(added)->getParentSceneNode();
    ASSERT_NE(node, nullptr);
    const QPoint shown = onScreen(node->_getDerivedPosition());
    EXPECT_LE((shown - at).manhattanLength(), 12) << "dropped at " << at.x() << "," << at.y() << ", stands at "
                                                   << shown.x() << "," << shown.y();
    EXPECT_EQ(controller().undoList().records().size(), records + 1);

    controller().undoList().undo();
    EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity(added));
    EXPECT_EQ(chairs(), before);
}

TEST_F(PanelDrag, ADragFromElsewhereIsNoProductDrag)
{
    panel->scanUserFolders();
    panel->openCategory(QString::fromUtf8("常用模型"));
    const std::vector<std::string> before = chairs();
    click(row("20002"));
    QMimeData data;
    // No drag of the list runs: the events have no source.
    QDragEnterEvent enter(QPoint(160, 120), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPoint(160, 120), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &drop);
    EXPECT_EQ(chairs(), before);
    EXPECT_TRUE(panel->isVisible());
}

} // namespace
} // namespace zeltest

// The light list, the recent skins and the scene tree in the signed-in main
// window: the window's own load of the demo house fills them, a click on a
// light shows its set on the property panel's light page, the 3D view's
// deletions reach the light list, and a drag from the light icon is told
// apart from the product panel's drags.
#include "ShellWindowFixture.h"

#include "EditorSession.h"
#include "EditCommands.h"
#include "EntityViewWidget.h"
#include "ObjectViewWidget.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "PanelContent.h"
#include "ProductTreeWidget.h"
#include "PropertiesView.h"
#include "QImageButtonP.h"
#include "RecentFloorWallSkin.h"
#include "SceneSession.h"
#include "SceneTreeWidget.h"
#include "SceneViewWidget.h"
#include "ViewDrags.h"
#include "ViewHost.h"

#include <qtvariantproperty.h>

#include <OgreEntity.h>
#include <OgreLight.h>

#include <functional>
#include <OgreSceneManager.h>

#include <QAction>
#include <QPainter>
#include <QPushButton>
#include <QListWidget>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

using Zel::ShellPanel;

class LightPanelsWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        shell = &zeltest::ShellWindow::get();
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        w = shell->window();
        lights = qobject_cast<Zel::ObjectViewWidget*>(w->panel(ShellPanel::LightList));
        ASSERT_NE(lights, nullptr);
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("Module/House/DemoHouse/DemoHouse.osm"));
        ASSERT_TRUE(w->session()->open(path));
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    }

    QStringList lightRows() const
    {
        QStringList names;
        QTreeWidgetItem* top = lights->tree()->topLevelItem(0);
        for (int i = 2; top && i < top->childCount(); ++i)
            names << top->child(i)->text(0);
        return names;
    }
    ZelCore::OperateObject* ctl() const { return w->session()->controller(); }
    Ogre::SceneManager* scene() const { return w->engine()->getOgreSceneManager(); }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
    Zel::ObjectViewWidget* lights = nullptr;
};

TEST_F(LightPanelsWindow, TheWindowsLoadFillsTheLightListAndTheRecentSkins)
{
    EXPECT_EQ(lightRows(), (QStringList{"light_2", "light_3"}));
    auto* skins = qobject_cast<Zel::RecentFloorWallSkin*>(w->panel(ShellPanel::RecentSkins));
    ASSERT_NE(skins, nullptr);
    ASSERT_EQ(skins->list()->count(), 1);
    EXPECT_EQ(skins->list()->item(0)->text(), QStringLiteral("演示皮肤"));
    EXPECT_EQ(skins->windowTitle(), QStringLiteral("配色方案"));
    EXPECT_EQ(lights->windowTitle(), QStringLiteral("灯光管理"));
    // The scene tree stays an empty, hidden panel.
    auto* sceneTree = qobject_cast<Zel::SceneViewWidget*>(w->panel(ShellPanel::SceneTree));
    ASSERT_NE(sceneTree, nullptr);
    EXPECT_EQ(sceneTree->sceneTree()->topLevelItemCount(), 0);
    EXPECT_FALSE(sceneTree->isVisible());
    // Closing the scene leaves the fixed rows only.
    ASSERT_TRUE(w->session()->close());
    EXPECT_TRUE(lightRows().isEmpty());
    EXPECT_EQ(lights->tree()->topLevelItem(0)->childCount(), 2);
}

// The rows of `image` within `area` that hold dark ink (text in the
// palette's black), as first and last row; (-1, -1) without any.
std::pair<int, int> inkRows(const QImage& image, const QRect& area)
{
    std::pair<int, int> rows(-1, -1);
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80) {
                if (rows.first < 0)
                    rows.first = y;
                rows.second = y;
                break;
            }
    return rows;
}

// The panel 配色方案 of the window shows a scheme's name whole below its
// picture: its ink is as tall as the name drawn alone in the list's font.
TEST_F(LightPanelsWindow, TheRecentSkinsShowTheSchemesNameWhole)
{
    auto* skins = qobject_cast<Zel::RecentFloorWallSkin*>(w->panel(ShellPanel::RecentSkins));
    ASSERT_NE(skins, nullptr);
    const bool wasShown = skins->isVisible();
    if (!wasShown)
        w->toolButtons().runToolButtonCommand(Zel::ToolButton::RecentSkins);
    ASSERT_TRUE(skins->isVisible());
    QListWidget* list = skins->list();
    ASSERT_EQ(list->count(), 1);
    const QString name = list->item(0)->text();
    ASSERT_EQ(name, QStringLiteral("演示皮肤"));
    list->clearSelection();
    list->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);

    // The name alone, black on white, in the list's font.
    const QFontMetrics metrics(list->font());
    QImage alone(metrics.horizontalAdvance(name) + 20, metrics.height() * 2, QImage::Format_RGB32);
    alone.fill(Qt::white);
    {
        QPainter painter(&alone);
        painter.setFont(list->font());
        painter.setPen(Qt::black);
        painter.drawText(10, metrics.height(), name);
    }
    const auto expected = inkRows(alone, alone.rect());
    ASSERT_GE(expected.first, 0);

    // The cell of the scheme below its picture, as the panel shows it.
    const QImage shown = list->viewport()->grab().toImage();
    const QRect cell = list->visualItemRect(list->item(0));
    const QRect below(cell.left(), cell.top() + list->iconSize().height(), list->gridSize().width(),
                      shown.height() - cell.top() - list->iconSize().height());
    const auto rows = inkRows(shown, below);
    ASSERT_GE(rows.first, 0) << "no name below the picture";
    EXPECT_NEAR(rows.second - rows.first, expected.second - expected.first, 1) << "the name is cut";
    EXPECT_LT(rows.second, cell.top() + list->gridSize().height()) << "the name runs out of its cell";
    if (!wasShown)
        w->toolButtons().runToolButtonCommand(Zel::ToolButton::RecentSkins);
}

TEST_F(LightPanelsWindow, AClickedLightShowsItsSetOnThePropertyPanelsLightPage)
{
    QTreeWidgetItem* row = lights->tree()->topLevelItem(0)->child(3);
    ASSERT_EQ(row->text(0), QStringLiteral("light_3"));
    lights->treeItemClicked(row, 0);
    auto* properties = qobject_cast<Zel::PropertiesView*>(w->panel(ShellPanel::Properties));
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->getPageType(), Zel::PropertiesView::LightPage);
    QtVariantProperty* range = properties->propertyOfKey(QStringLiteral("LightRange"));
    ASSERT_NE(range, nullptr);
    // An edit on the property panel is the light list's edit.
    range->setValue(8.0);
    EXPECT_FLOAT_EQ(scene()->getLight("light_3")->getAttenuationRange(), 8.0f);
    EXPECT_FLOAT_EQ(scene()->getLight("light_3")->getAttenuationLinear(), float(4.5 / 8.0));
    // Another page takes the light page's rows away.
    w->commandHost().panelContent().clearProperties();
    EXPECT_EQ(lights->propertyOfKey(QStringLiteral("LightRange")), nullptr);
}

TEST_F(LightPanelsWindow, ALightDeletedInTheViewLeavesTheList)
{
    ctl()->selectObjects({"light_3"});
    QTest::keyPress(w->view(), Qt::Key_Delete);
    QTest::keyRelease(w->view(), Qt::Key_Delete);
    EXPECT_FALSE(scene()->hasLight("light_3"));
    EXPECT_EQ(lightRows(), QStringList{"light_2"});
    // Undo in the view brings its row back.
    QTest::keyPress(w->view(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyRelease(w->view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(scene()->hasLight("light_3"));
    EXPECT_EQ(lightRows(), (QStringList{"light_2", "light_3"}));
}

// A light clicked in the light list and deleted there, with the panel's
// button or with Delete in its list, takes its move axes along: while the
// list has the keyboard the 3D view's frames place no gizmo. With the last
// light gone either way, the scene's own light shines again.
TEST_F(LightPanelsWindow, ALightDeletedFromTheListTakesItsAxesAlong)
{
    lights->show();
    ASSERT_TRUE(zeltest::waitExposed(lights));
    ASSERT_TRUE(scene()->hasEntity("scbwx"));
    Ogre::Entity* xArrow = scene()->getEntity("scbwx");
    struct Way {
        const char* how;
        std::function<void()> deleteLight;
    };
    const Way ways[] = {
        {"the delete button", [this] { QTest::mouseClick(lights->deleteLightButton(), Qt::LeftButton); }},
        {"Delete in the list", [this] { QTest::keyClick(lights->tree(), Qt::Key_Delete); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.how);
        QTreeWidgetItem* top = lights->tree()->topLevelItem(0);
        QTreeWidgetItem* row = nullptr;
        for (int i = 2; top && i < top->childCount(); ++i)
            if (top->child(i)->text(0) == QStringLiteral("light_3"))
                row = top->child(i);
        ASSERT_NE(row, nullptr);
        w->editCommands()->setToolMove();
        // The user works in the list: the 3D view has not the keyboard.
        lights->activateWindow();
        lights->tree()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !w->view()->hasFocus(); }, zeltest::kPatientWaitMs));
        lights->tree()->scrollToItem(row);
        QTest::mouseClick(lights->tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          lights->tree()->visualItemRect(row).center());
        ASSERT_EQ(ctl()->getAllSelVector(), std::vector<std::string>{"light_3"});
        ASSERT_TRUE(xArrow->isVisible()) << "the clicked light shows no axes";

        way.deleteLight();
        ASSERT_FALSE(scene()->hasLight("light_3"));
        EXPECT_EQ(lightRows(), QStringList{"light_2"});
        w->frameTimer()->start();
        const quint64 from = w->view()->framesRendered();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->view()->framesRendered() >= from + 3; }, zeltest::kPatientWaitMs));
        EXPECT_FALSE(xArrow->isVisible()) << "the deleted light's axes still stand";

        QTest::keyClick(w->view(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(scene()->hasLight("light_3"));
        ASSERT_EQ(lightRows(), (QStringList{"light_2", "light_3"}));
    }

    // Both lights deleted with Delete in the list: as with the button, the
    // scene's own light shines again, and Ctrl+Z puts it out with the lights back.
    ASSERT_TRUE(scene()->hasLight("mainlight"));
    Ogre::Light* mainLight = scene()->getLight("mainlight");
    ASSERT_FALSE(mainLight->isVisible());
    lights->tree()->clearSelection();
    QTreeWidgetItem* top = lights->tree()->topLevelItem(0);
    for (int i = 2; i < top->childCount(); ++i)
        top->child(i)->setSelected(true);
    QTest::keyClick(lights->tree(), Qt::Key_Delete);
    ASSERT_TRUE(lightRows().isEmpty());
    ASSERT_FALSE(scene()->hasLight("light_2"));
    EXPECT_TRUE(mainLight->isVisible()) << "the scene is left without any light";
    QTest::keyClick(w->view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(scene()->hasLight("light_2") && scene()->hasLight("light_3"));
    EXPECT_FALSE(mainLight->isVisible());

    w->editCommands()->setToolSelect();
    lights->hide();
}

TEST_F(LightPanelsWindow, AfterEveryUndoAndRedoTheLightPageShowsTheLightsValueAndTheStepIsNamed)
{
    QTreeWidgetItem* row = lights->tree()->topLevelItem(0)->child(3);
    ASSERT_EQ(row->text(0), QStringLiteral("light_3"));
    lights->treeItemClicked(row, 0);
    auto* properties = qobject_cast<Zel::PropertiesView*>(w->panel(ShellPanel::Properties));
    ASSERT_NE(properties, nullptr);
    Ogre::Light* light = scene()->getLight("light_3");
    const double original = light->getAttenuationRange();
    auto shown = [&] {
        QtVariantProperty* range = properties->propertyOfKey(QStringLiteral("LightRange"));
        return range ? range->value().toDouble() : -1.0;
    };
    properties->propertyOfKey(QStringLiteral("LightRange"))->setValue(8.0);
    properties->propertyOfKey(QStringLiteral("LightRange"))->setValue(12.0);
    const std::size_t records = ctl()->undoList().records().size();
    const QString step = QString::fromUtf8("灯光属性 light_3");
    EXPECT_EQ(w->toolButtons().currentToolTip(Zel::ToolButton::Undo), QString::fromUtf8("撤销动作：") + step);

    // Each way of taking a step back or forth: the tool button, the view's
    // Control+Z and the menu.
    struct Step {
        const char* how;
        std::function<void()> run;
        double range;
        const char* status;
    };
    auto viewKey = [this](Qt::Key key) {
        return [this, key] {
            QTest::keyPress(w->view(), key, Qt::ControlModifier);
            QTest::keyRelease(w->view(), key, Qt::ControlModifier);
        };
    };
    const Step steps[] = {
        {"undo button", [this] { w->toolButtons().runToolButtonCommand(Zel::ToolButton::Undo); }, 8.0, "已撤销："},
        {"Ctrl+Z", viewKey(Qt::Key_Z), original, "已撤销："},
        {"redo menu", [this] { w->action(QStringLiteral("redoAction"))->trigger(); }, 8.0, "已恢复："},
        {"Ctrl+Y", viewKey(Qt::Key_Y), 12.0, "已恢复："},
        {"undo menu", [this] { w->action(QStringLiteral("undoAction"))->trigger(); }, 8.0, "已撤销："},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_FLOAT_EQ(light->getAttenuationRange(), float(s.range)) << s.how;
        EXPECT_DOUBLE_EQ(shown(), double(float(s.range))) << s.how << ": the light page shows an old value";
        EXPECT_EQ(properties->getPageType(), Zel::PropertiesView::LightPage) << s.how;
        EXPECT_EQ(w->statusBar()->currentMessage(), QString::fromUtf8(s.status) + step) << s.how;
    }
    EXPECT_EQ(ctl()->undoList().records().size(), records) << "refreshing the page made no record";

    // A camera edit leaves no record: the undo button still names the scene
    // step an undo takes back, and its tooltip says so when the pointer is on it.
    w->editCommands()->setCameraProperties();
    ASSERT_EQ(properties->getPageType(), Zel::PropertiesView::CameraPage);
    ASSERT_NE(properties->propertyOfKey(QStringLiteral("FOV")), nullptr);
    properties->propertyOfKey(QStringLiteral("FOV"))->setValue(50.0);
    EXPECT_EQ(w->toolButtons().currentToolTip(Zel::ToolButton::Undo), QString::fromUtf8("撤销动作：") + step);
    Zel::QImageButtonP* undoButton = w->ui().toolButtons.value(4);
    ASSERT_NE(undoButton, nullptr);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(undoButton, &enter);
    EXPECT_EQ(undoButton->toolTip(), QString::fromUtf8("撤销动作：") + step);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(undoButton, &leave);
    // Nothing left to undo: the tooltip and the status bar say so.
    while (ctl()->undoList().nextUndoRecord())
        w->toolButtons().runToolButtonCommand(Zel::ToolButton::Undo);
    EXPECT_EQ(w->toolButtons().currentToolTip(Zel::ToolButton::Undo), QString::fromUtf8("撤销动作（没有可撤销的操作）"));
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::Undo);
    EXPECT_EQ(w->statusBar()->currentMessage(), QString::fromUtf8("没有可撤销的操作"));
}

TEST_F(LightPanelsWindow, ADragFromTheLightIconIsALightDrag)
{
    ASSERT_NE(w->view()->host().drags(), nullptr);
    Zel::ViewDrags& host = *w->view()->host().drags();
    EXPECT_EQ(host.dragSource(lights->lightIcons()), Zel::DragSource::LightList);
    EXPECT_EQ(host.dragSource(lights->lightIcons()->viewport()), Zel::DragSource::LightList);
    EXPECT_EQ(host.dragSource(lights->tree()), Zel::DragSource::Other);
    EXPECT_EQ(host.dragSource(w->view()), Zel::DragSource::Other);
    EXPECT_EQ(host.dragSource(nullptr), Zel::DragSource::Other);
    ASSERT_NE(w->productPanel(), nullptr);
    EXPECT_EQ(host.dragSource(w->productPanel()->listWidget()), Zel::DragSource::ProductPanel);
}

} // namespace

/*
 * Drives the plan editor's toolbox against a real scene and reads the outcome on both sides: the
 * buttons' checked state, and the scene's mode, item type and background brush. Clicks on buttons
 * travel through the toolbox into the scene, and one test clicks in the scene and sees the toolbox
 * button change in return. The tool id ties the two together: the same number finds the button,
 * becomes the scene's item type and maps to a mode.
 */
#include "PlanSceneDriver.h"
#include "PlanToolbox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QToolBox>

#include <gtest/gtest.h>

using namespace plantest;
using Zel::DiagramScene;
using Zel::PlanToolbox;

namespace {

// The toolbox is built on the scene's pointer, so the scene is declared first: members are
// destroyed in reverse order, and the toolbox goes before the scene.
class Toolbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        scene = std::make_unique<DiagramScene>(nullptr, nullptr);
        toolbox = std::make_unique<PlanToolbox>(scene.get());
    }
    // Gives null for an id without a button. The other tests use the result unchecked and rely on
    // the ids that PagesAndButtons asserts.
    QAbstractButton* tool(int id) { return toolbox->buttonGroup()->button(id); }
    std::unique_ptr<DiagramScene> scene;
    std::unique_ptr<PlanToolbox> toolbox;
};

} // namespace

TEST_F(Toolbox, PagesAndButtons)
{
    ASSERT_EQ(toolbox->toolBox()->count(), 2);
    EXPECT_EQ(toolbox->toolBox()->itemText(0), QString::fromUtf8("基本图元"));
    EXPECT_EQ(toolbox->toolBox()->itemText(1), QString::fromUtf8("背景色"));
    for (int id : {2, 4, 7, 8, 9}) {
        ASSERT_NE(tool(id), nullptr) << id;
        EXPECT_TRUE(tool(id)->isCheckable());
        EXPECT_FALSE(tool(id)->isChecked());
        EXPECT_FALSE(tool(id)->icon().isNull()) << id;
    }
    EXPECT_EQ(toolbox->buttonGroup()->buttons().size(), 5);
    EXPECT_EQ(toolbox->backgroundButtonGroup()->buttons().size(), 4);
    EXPECT_EQ(scene->mode(), DiagramScene::Pan);
}

// In the main window the toolbox widget sits in the central area, which goes
// before the toolbox object when the window is destroyed.
TEST_F(Toolbox, AToolboxWidgetDeletedWithItsLayoutIsForgotten)
{
    // A Qt parent deletes its children, so resetting the area destroys the tool box widget. The
    // getter must then give null, and destroying the toolbox must not delete the widget a second
    // time.
    auto area = std::make_unique<QWidget>();
    toolbox->toolBox()->setParent(area.get());
    area.reset();
    EXPECT_EQ(toolbox->toolBox(), nullptr);
    toolbox.reset();
}

TEST_F(Toolbox, ClickSetsItemTypeAndModeAndUnchecksTheOthers)
{
    struct Case
    {
        int id;
        int mode;
    };
    // Tool 9 stays last, because the second click below needs it still checked. Tools 8 and 7
    // share a mode, so the item type is what tells them apart.
    const Case cases[] = {{2, DiagramScene::DrawPolygon}, {4, DiagramScene::DrawWall}, {8, DiagramScene::InsertItem},
                          {7, DiagramScene::InsertItem}, {9, DiagramScene::MeasureRuler}};
    for (const Case& c : cases) {
        tool(c.id)->click();
        EXPECT_EQ(scene->itemType(), c.id);
        EXPECT_EQ(scene->mode(), c.mode) << c.id;
        EXPECT_TRUE(tool(c.id)->isChecked());
        for (QAbstractButton* other : toolbox->buttonGroup()->buttons())
            if (other != tool(c.id))
                EXPECT_FALSE(other->isChecked()) << c.id;
    }
    // Clicking a checked button again unchecks it and still sets its tool.
    scene->setMode(DiagramScene::Pan);
    // The mode went back to Pan first, so the MeasureRuler seen below can come only from this
    // click.
    tool(9)->click();
    EXPECT_FALSE(tool(9)->isChecked());
    EXPECT_EQ(scene->mode(), DiagramScene::MeasureRuler);
    // Ids without a button still map to their modes.
    EXPECT_EQ(PlanToolbox::modeForTool(3), DiagramScene::DrawPolygonFree);
    EXPECT_EQ(PlanToolbox::modeForTool(5), DiagramScene::DrawWallFree);
    EXPECT_EQ(PlanToolbox::modeForTool(0), DiagramScene::InsertItem);
}

TEST_F(Toolbox, PlacedDoorUnchecksItsToolAndPans)
{
    tool(8)->click();
    click(*scene, {100, 100});
    EXPECT_FALSE(tool(8)->isChecked());
    EXPECT_EQ(scene->mode(), DiagramScene::Pan);
    ASSERT_NE(scene->currentItem(), nullptr);
    EXPECT_EQ(scene->currentItem()->getName(), "houseManualMesh_Door_2");
}

TEST_F(Toolbox, BackgroundsByButtonText)
{
    struct Case
    {
        QString text;
        QString picture;
    };
    // A text that names no known grid, such as "Striped", gets the same picture as "No Grid".
    const Case cases[] = {{"Blue Grid", ":/2Ddraw/background1.png"}, {"White Grid", ":/2Ddraw/background2.png"},
                          {"Gray Grid", ":/2Ddraw/background3.png"}, {"No Grid", ":/2Ddraw/background4.png"},
                          {"Striped", ":/2Ddraw/background4.png"}};
    for (const Case& c : cases)
        EXPECT_EQ(PlanToolbox::backgroundFor(c.text), c.picture) << c.text.toStdString();

    QAbstractButton* gray = nullptr;
    for (QAbstractButton* b : toolbox->backgroundButtonGroup()->buttons())
        if (b->text() == "Gray Grid")
            gray = b;
    ASSERT_NE(gray, nullptr);
    gray->click();
    // The brush's image is converted to this picture's format, so that the comparison turns on the
    // pixels.
    const QImage want = Zel::planPicture(":/2Ddraw/background3.png").toImage();
    EXPECT_EQ(scene->backgroundBrush().textureImage().convertToFormat(want.format()), want);
    // Were both names to give one picture, the check above would prove nothing.
    EXPECT_NE(Zel::planPicture(":/2Ddraw/background1.png").toImage(), want);
}

// For the plan of another scene: no tool and no background button checked
// (an exclusive group too), the plan on the start background again.
TEST_F(Toolbox, StartOverUnchecksEveryButtonAndPutsTheStartBackgroundBack)
{
    const QImage start = Zel::planPicture(PlanToolbox::startBackground()).toImage();
    tool(2)->click();
    ASSERT_TRUE(tool(2)->isChecked());
    QAbstractButton* blue = toolbox->backgroundButtonGroup()->buttons().value(0);
    ASSERT_NE(blue, nullptr);
    blue->click();
    ASSERT_TRUE(blue->isChecked());
    // Blue must differ from the start background, or the last check would pass without startOver
    // doing anything.
    ASSERT_NE(scene->backgroundBrush().textureImage().convertToFormat(start.format()), start);
    toolbox->startOver();
    for (QButtonGroup* group : {toolbox->buttonGroup(), toolbox->backgroundButtonGroup()})
        for (QAbstractButton* button : group->buttons())
            EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
    // An exclusive group does not let its checked button be unchecked, so exclusivity has to be
    // lifted for that and must be back afterwards.
    EXPECT_TRUE(toolbox->backgroundButtonGroup()->exclusive());
    EXPECT_EQ(scene->backgroundBrush().textureImage().convertToFormat(start.format()), start);
}

#include "PlanDesignCommands.h"
#include "PlanSceneDriver.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plantest;
using Zel::DiagramScene;
using Zel::PlanDesignCommands;

namespace {

// What the commands did to the window.
struct WindowState
{
    int planShown = -1;       // -1 untouched, 0 hidden, 1 shown
    int toolsHidden = -1;
    int generateEnabled = -1;
    Zel::SceneSource sceneSource = Zel::SceneSource::None;
    QString picture;          // answer of the file dialog
    bool busy = false;
    int dialogs = 0;
    QStringList told;         // messages for the user
};

class Commands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        scene = std::make_unique<DiagramScene>(nullptr, nullptr);
        PlanDesignCommands::Host host;
        host.showPlan = [this](bool on) { state.planShown = on; };
        host.planShown = [this] { return state.planShown == 1; };
        host.hideToolWindows = [this](bool on) { state.toolsHidden = on; };
        host.enableGenerate = [this](bool on) { state.generateEnabled = on; };
        host.setSceneSource = [this](Zel::SceneSource s) { state.sceneSource = s; };
        host.choosePlanPicture = [this] {
            ++state.dialogs;
            return state.picture;
        };
        host.busy = [this] { return state.busy; };
        // No 3D scene here: the fresh scene is always granted.
        host.freshScene = [] { return true; };
        host.tellUser = [this](const QString& text) { state.told << text; };
        commands = std::make_unique<PlanDesignCommands>(scene.get(), host);
    }
    WindowState state;
    std::unique_ptr<DiagramScene> scene;
    std::unique_ptr<PlanDesignCommands> commands;
};

} // namespace

TEST_F(Commands, ManualDesignShowsThePlan)
{
    commands->manualCreate();
    EXPECT_EQ(state.planShown, 1);
    EXPECT_EQ(state.toolsHidden, 1);
    EXPECT_EQ(state.generateEnabled, 1);
    EXPECT_EQ(state.sceneSource, Zel::SceneSource::ManualDesign);
}

TEST_F(Commands, CancelledPlanPictureChangesOnlyTheSource)
{
    const QBrush before = scene->backgroundBrush();
    commands->importUnitMap();
    EXPECT_EQ(state.dialogs, 1);
    EXPECT_EQ(state.planShown, -1);
    EXPECT_EQ(state.toolsHidden, -1);
    EXPECT_EQ(state.generateEnabled, -1);
    EXPECT_EQ(state.sceneSource, Zel::SceneSource::ManualDesign);
    EXPECT_EQ(scene->backgroundBrush(), before);
}

TEST_F(Commands, PlanPictureBecomesTheBackground)
{
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    state.picture = dir.filePath("plan.png");
    ASSERT_TRUE(picture.save(state.picture));
    commands->importUnitMap();
    EXPECT_EQ(state.planShown, 1);
    EXPECT_EQ(state.generateEnabled, 1);
    const QImage brush = scene->backgroundBrush().textureImage();
    ASSERT_EQ(brush.size(), QSize(40, 30));
    EXPECT_EQ(QColor(brush.pixel(5, 5)), QColor(10, 200, 30));
}

TEST_F(Commands, GenerateSwitchesBackEvenWithAnEmptyPlan)
{
    commands->manualCreate();
    commands->generateH();
    EXPECT_EQ(state.planShown, 0);
    EXPECT_EQ(state.toolsHidden, 0);
    EXPECT_EQ(state.generateEnabled, 0);
    EXPECT_EQ(state.sceneSource, Zel::SceneSource::ManualDesign);
}

TEST_F(Commands, GenerateWaitsWhileASceneLoads)
{
    drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    commands->manualCreate();
    state.busy = true;
    commands->generateH();
    EXPECT_EQ(state.planShown, 1);  // nothing done
    EXPECT_TRUE(scene->records()[0]->innerOutline.empty());
    state.busy = false;
    commands->generateH();
    EXPECT_EQ(state.planShown, 0);
    EXPECT_EQ(scene->records()[0]->innerOutline.size(), 4u);
}

// A room whose corners were clicked but whose drawing was not ended with
// the right button is still what the user sees on the plan: generating
// ends it and builds it. One that cannot become a room is named to the
// user instead of leaving an empty scene without a word.
TEST_F(Commands, GeneratingEndsARoomStillBeingDrawnAndSaysWhichRoomsCouldNotBeBuilt)
{
    struct Case
    {
        const char* what;
        std::vector<QPointF> corners;
        size_t innerCorners; // of the built room; 0: not built
        int messages;
    };
    const Case cases[] = {
        {"the last click back on the first corner", {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}, 4, 0},
        {"the outline left open", {{100, 100}, {300, 100}, {300, 300}, {100, 300}}, 4, 0},
        {"two corners only", {{100, 100}, {300, 100}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = WindowState();
        SetUp();
        commands->manualCreate();
        scene->setItemType(Zel::DiagramPolygon);
        scene->setMode(DiagramScene::DrawPolygon);
        for (const QPointF& p : c.corners)
            click(*scene, p);
        commands->generateH();
        ASSERT_EQ(scene->records().size(), 1u);
        EXPECT_EQ(scene->records()[0]->innerOutline.size(), c.innerCorners);
        EXPECT_EQ(state.planShown, 0);
        ASSERT_EQ(state.told.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_TRUE(state.told.front().startsWith(QString::fromUtf8("1 个房间未能生成"))) << state.told.front().toStdString();
        }
        // The drawing is over: another click starts a new room.
        EXPECT_EQ(scene->currentItem(), nullptr);
    }
}

// 动手设计 chosen again over the plan goes back to the 3D view without
// building anything; the drawing waits there for the next time.
TEST_F(Commands, ManualDesignAgainGoesBackToThe3DViewKeepingTheDrawing)
{
    commands->manualCreate();
    drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    commands->manualCreate();
    EXPECT_EQ(state.planShown, 0);
    EXPECT_EQ(state.toolsHidden, 0);
    EXPECT_EQ(state.generateEnabled, 0);
    ASSERT_EQ(scene->records().size(), 1u);
    EXPECT_TRUE(scene->records()[0]->innerOutline.empty()) << "the house was built";
    commands->manualCreate();
    EXPECT_EQ(state.planShown, 1);
    EXPECT_EQ(state.generateEnabled, 1);
    EXPECT_EQ(scene->records().size(), 1u);
}

// Another scene in the open one's place: the plan leaves the screen if it
// is there, and whatever was drawn for the scene before is gone, a room
// still being drawn included, with the ruler's scale and the tool.
TEST_F(Commands, AnotherSceneLeavesThePlanAndEmptiesIt)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "plan on screen" : "plan not on screen");
        state = WindowState();
        SetUp();
        commands->manualCreate();
        drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
        scene->setItemType(Zel::DiagramPolygon);
        scene->setMode(DiagramScene::DrawPolygon);
        click(*scene, {400, 400});
        click(*scene, {500, 400});
        ASSERT_TRUE(scene->drawingInProgress());
        if (!shown)
            commands->generateH();
        state = WindowState();
        state.planShown = shown ? 1 : -1;
        commands->sceneReplaced();
        EXPECT_EQ(state.planShown, shown ? 0 : -1);
        EXPECT_EQ(state.toolsHidden, shown ? 0 : -1);
        EXPECT_TRUE(scene->records().empty());
        EXPECT_FALSE(scene->drawingInProgress());
        // Nothing of the drawing is left on the plan.
        for (QGraphicsItem* item : scene->items()) {
            EXPECT_NE(item->type(), Zel::DiagramItems::Type);
            EXPECT_FALSE(item->isVisible()) << "an item of type " << item->type() << " is still drawn";
        }
        EXPECT_EQ(scene->mode(), DiagramScene::Pan);
        EXPECT_FLOAT_EQ(scene->scale(), DiagramScene::kInitialScale);
        // A new drawing starts afresh and builds only itself.
        commands->manualCreate();
        drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
        commands->generateH();
        ASSERT_EQ(scene->records().size(), 1u);
        EXPECT_EQ(scene->builtRoomCount(), 1u);
    }
}

// A file chosen as the house-plan picture that is no picture the program
// reads: the user is told which file, and the plan stays as it was (its
// background, its drawing, on screen or not).
TEST_F(Commands, AnUnreadablePlanPictureIsToldAndChangesNothing)
{
    QTemporaryDir dir;
    QByteArray noise(4096, '\0');
    QRandomGenerator generator(7);
    for (char& c : noise)
        c = static_cast<char>(generator.bounded(256));
    const struct {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"random.png", noise},
        {"empty.jpg", QByteArray()},
        {"text.png", QByteArray("not a picture\n")},
        {"cut short.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        state = WindowState();
        SetUp();
        commands->manualCreate();
        drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
        const QImage before = scene->backgroundBrush().textureImage();
        state = WindowState();
        state.picture = dir.filePath(QString::fromUtf8(c.file));
        QFile file(state.picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        commands->importUnitMap();
        ASSERT_EQ(state.told.size(), 1);
        EXPECT_EQ(state.told.front().section(QLatin1Char('\n'), 0, 0),
                  QString::fromUtf8("无法读取户型图：") + state.picture);
        EXPECT_EQ(scene->backgroundBrush().textureImage(), before);
        EXPECT_EQ(state.planShown, -1);
        EXPECT_EQ(state.toolsHidden, -1);
        EXPECT_EQ(state.generateEnabled, -1);
        EXPECT_EQ(state.sceneSource, Zel::SceneSource::None);
        EXPECT_EQ(scene->records().size(), 1u);
    }
}

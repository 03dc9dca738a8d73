#include "PlanSceneDriver.h"

#include "HouseGeneration.h"

#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

using namespace plantest;
using Zel::DiagramItems;
using Zel::DiagramScene;

namespace {

class PlanScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        scene = std::make_unique<DiagramScene>(nullptr, nullptr);
        scene->askNumber = [this](const QString& title, const QString& label, double initial, double* value) {
            asked.push_back(title + "|" + label + "|" + QString::number(initial));
            if (answers.empty())
                return false;
            *value = answers.front();
            answers.erase(answers.begin());
            return true;
        };
        scene->confirm = [this](const QString&) { return confirmAnswer; };
    }

    std::unique_ptr<DiagramScene> scene;
    std::vector<QString> asked;
    std::vector<double> answers;
    bool confirmAnswer = true;
};

std::vector<QPointF> outlinePoints(const DiagramItems* item)
{
    const QPolygonF p = item->getPolygon();
    return std::vector<QPointF>(p.begin(), p.end());
}

void expectPoints(const std::vector<QPointF>& got, const std::vector<QPointF>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), tolerance) << "point " << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), tolerance) << "point " << i;
    }
}

void measure(DiagramScene& scene, const QPointF& a, const QPointF& b)
{
    scene.setItemType(Zel::DiagramRuler);
    scene.setMode(DiagramScene::MeasureRuler);
    click(scene, a);
    click(scene, b);
}

} // namespace

TEST(PlanSnap, SegmentsTurnOntoTheNearerAxis)
{
    const double d45 = std::tan(45.001 * 3.14159265358979 / 180.0);
    struct Case
    {
        QLineF line;
        QPointF want;
        bool null;
    };
    const Case cases[] = {
        {QLineF(0, 0, 10, 10), QPointF(std::sqrt(200.0), 0), false},        // exactly 45: horizontal
        {QLineF(0, 0, 10, 10 * d45), QPointF(0, std::hypot(10, 10 * d45)), false},  // 45.001: vertical
        {QLineF(100, 100, 40, 110), QPointF(100 - std::hypot(60, 10), 100), false},  // toward -x
        {QLineF(100, 100, 95, 20), QPointF(100, 100 - std::hypot(5, 80)), false},    // toward -y
        {QLineF(5, 5, 5, 5), QPointF(), true},                               // no length: no snap
    };
    for (const Case& c : cases) {
        const QPointF got = DiagramScene::snapToAxis(c.line);
        EXPECT_EQ(got.isNull(), c.null) << c.line.x2() << "," << c.line.y2();
        EXPECT_NEAR(got.x(), c.want.x(), 1e-4);
        EXPECT_NEAR(got.y(), c.want.y(), 1e-4);
    }
}

TEST_F(PlanScene, FourClickRoomFollowsAxisSnapAndVertexAlignment)
{
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {300, 100}, {310, 300}, {110, 290}});
    ASSERT_NE(room, nullptr);
    // Worked by hand: each segment keeps its length on its axis; the fourth
    // click lands at x 109.72 and aligns with the first vertex's x.
    const double y3 = 100 + std::hypot(10.0, 200.0);
    expectPoints(outlinePoints(room), {{100, 100}, {300, 100}, {300, y3}, {100, y3}, {100, 100}}, 1e-3);
    ASSERT_EQ(scene->records().size(), 1u);
    EXPECT_EQ(scene->records()[0]->item, room);
    EXPECT_EQ(room->getName(), "houseManualMesh_Polygon_2");
    EXPECT_FALSE(scene->drawingInProgress());

    // The ruler over the top side (200 plan pixels) set to 5000 mm: 2.5 cm
    // per pixel, so the room is 5 m by 5.006 m.
    answers = {5000};
    measure(*scene, {100, 100}, {300, 100});
    ASSERT_TRUE(waitFor([&] { return scene->mode() == DiagramScene::Pan; }));
    EXPECT_FLOAT_EQ(scene->scale(), 0.025f);
    ASSERT_EQ(asked.size(), 1u);
    // The box started at the line's length at the first scale (1 cm per pixel).
    EXPECT_EQ(asked[0], QString::fromUtf8("标尺测量|请输入长度(mm):|2000"));

    const ZelHouse::HousePlan plan = scene->housePlan();
    ASSERT_EQ(plan.rooms.size(), 1u);
    const std::vector<std::pair<double, double>> metres{{2.5, 2.5}, {7.5, 2.5}, {7.5, y3 * 0.025}, {2.5, y3 * 0.025}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(plan.rooms[0].outline[i].x * plan.scale, metres[i].first, 1e-4);
        EXPECT_NEAR(plan.rooms[0].outline[i].y * plan.scale, metres[i].second, 1e-4);
    }
    // Generated, the room record holds its inner outline 0.06 m inside.
    scene->generationHouse();
    const auto& inner = scene->records()[0]->innerOutline;
    ASSERT_EQ(inner.size(), 4u);
    double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
    for (const auto& v : inner) {
        minX = std::min<double>(minX, v.x * 0.025);
        maxX = std::max<double>(maxX, v.x * 0.025);
        minZ = std::min<double>(minZ, v.y * 0.025);
        maxZ = std::max<double>(maxZ, v.y * 0.025);
    }
    EXPECT_NEAR(minX, 2.56, 1e-4);
    EXPECT_NEAR(maxX, 7.44, 1e-4);
    EXPECT_NEAR(minZ, 2.56, 1e-4);
    EXPECT_NEAR(maxZ, y3 * 0.025 - 0.06, 1e-4);
}

TEST_F(PlanScene, FreeRoomAlignsClicksWithEarlierVertices)
{
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {305, 112}, {310, 290}}, DiagramScene::DrawPolygonFree);
    expectPoints(outlinePoints(room), {{100, 100}, {305, 100}, {305, 290}, {100, 100}}, 1e-9);
}

TEST_F(PlanScene, LengthLabelShowsMetresAtTheCurrentScale)
{
    scene->setItemType(Zel::DiagramPolygon);
    scene->setMode(DiagramScene::DrawPolygon);
    click(*scene, {100, 100});
    moveTo(*scene, {335, 104});
    EXPECT_EQ(scene->lengthLabel()->toPlainText(), QString("2.35m"));
    moveTo(*scene, {100, 100});
    EXPECT_EQ(scene->lengthLabel()->toPlainText(), QString("0.00m"));
    // The guide line runs 30 pixels beside the segment.
    moveTo(*scene, {300, 100});
    EXPECT_NEAR(std::fabs(scene->guideLine()->line().y1() - 100), 30.0, 1e-4);
}

TEST_F(PlanScene, TheRulersLengthBoxStartsAtTheLineAtThePresentScale)
{
    struct Case
    {
        QPointF a, b;
        double typed;    // the answer, which sets the scale for the next line
        double offered;  // what the box started at
    };
    const Case cases[] = {
        {{100, 100}, {300, 100}, 5000, 2000},     // 200 px at 0.01 m/px
        {{100, 100}, {100, 150}, 1000, 1250},     // 50 px at 0.025 m/px
        {{100, 100}, {160, 100}, 3000, 1200},     // 60 px at 0.02 m/px
        {{100, 100}, {133.3468, 100}, 100, 1667.3}, // 33.3468 px at 0.05 m/px, to a tenth of a mm
    };
    for (const Case& c : cases) {
        answers = {c.typed};
        const size_t before = asked.size();
        measure(*scene, c.a, c.b);
        ASSERT_TRUE(waitFor([&] { return asked.size() == before + 1 && scene->mode() == DiagramScene::Pan; }))
            << c.b.x() << "," << c.b.y();
        EXPECT_EQ(asked.back(), QString::fromUtf8("标尺测量|请输入长度(mm):|") + QString::number(c.offered));
    }
}

TEST_F(PlanScene, RulerRefusesZeroLengthsAndKeepsTheScale)
{
    struct Case
    {
        const char* what;
        QPointF a, b;
        std::vector<double> answers;
    };
    const Case cases[] = {
        {"zero mm typed", {100, 100}, {300, 100}, {0}},
        {"zero-length segment", {100, 100}, {100, 100}, {5000}},
        {"dialog cancelled", {100, 100}, {300, 100}, {}},
    };
    for (const Case& c : cases) {
        answers = c.answers;
        const size_t before = asked.size();
        measure(*scene, c.a, c.b);
        ASSERT_TRUE(waitFor([&] { return asked.size() == before + 1 && scene->mode() == DiagramScene::Pan; })) << c.what;
        EXPECT_FLOAT_EQ(scene->scale(), 0.01f) << c.what;
        EXPECT_TRUE(std::isfinite(scene->scale()));
        EXPECT_FALSE(scene->drawingInProgress()) << c.what;
    }
}

TEST_F(PlanScene, WallLineSnapsToRoomEdgesAndCutsTheRoom)
{
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    scene->setItemType(Zel::DiagramWall);
    scene->setMode(DiagramScene::DrawWall);
    // 2 pixels off the top edge: the wall starts on the edge.
    click(*scene, {203, 102});
    // Beyond the bottom edge by 2: snapped vertical, then onto the edge.
    click(*scene, {200, 302});
    DiagramItems* wall = scene->currentItem();
    rightClick(*scene, {200, 302});
    ASSERT_NE(wall, nullptr);
    expectPoints(wall->points(), {{203, 100}, {203, 300}}, 1e-9);
    EXPECT_EQ(wall->host(), room);
    ASSERT_EQ(scene->records().size(), 1u);  // wall lines get no record
    ASSERT_EQ(scene->records()[0]->children.size(), 1);
    EXPECT_EQ(scene->records()[0]->children[0], wall);
    EXPECT_EQ(wall->getName(), "houseManualMesh_Wall_2");

    scene->generationHouse();
    ASSERT_EQ(room->polygons().size(), 2u);
    const QPolygonF a = room->polygons()[0];
    const QPolygonF b = room->polygons()[1];
    expectPoints(std::vector<QPointF>(a.begin(), a.end()),
                 {{300, 100}, {300, 300}, {203, 300}, {203, 100}, {300, 100}}, 1e-9);
    expectPoints(std::vector<QPointF>(b.begin(), b.end()),
                 {{203, 100}, {203, 300}, {100, 300}, {100, 100}, {203, 100}}, 1e-9);
}

TEST_F(PlanScene, WallCornerLinesUpWithTheRoomItLastSnappedTo)
{
    drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    scene->setItemType(Zel::DiagramWall);
    scene->setMode(DiagramScene::DrawWall);
    // Starts on the left edge at (100, 203).
    click(*scene, {102, 203});
    // Over the right edge: the room becomes the one the wall goes along.
    moveTo(*scene, {298, 150});
    // Clicked 15 pixels inside the right edge, off any edge: the corner
    // (285.13, 203) takes x 300 from the room's corners at x 300. Its own
    // corners (x 100, y 203) would have left it where it was.
    click(*scene, {285, 210});
    DiagramItems* wall = scene->currentItem();
    rightClick(*scene, {285, 210});
    ASSERT_NE(wall, nullptr);
    expectPoints(wall->points(), {{100, 203}, {300, 203}}, 1e-9);
}

TEST_F(PlanScene, UniqueNamesPerKind)
{
    scene->setItemType(Zel::DiagramDoor);
    scene->setMode(DiagramScene::InsertItem);
    click(*scene, {500, 500});
    DiagramItems* first = scene->currentItem();
    click(*scene, {700, 500});
    DiagramItems* second = scene->currentItem();
    EXPECT_EQ(first->getName(), "houseManualMesh_Door_2");
    EXPECT_EQ(second->getName(), "houseManualMesh_Door_3");
    // Two wall lines drawn one after the other share the first free name.
    QStringList walls;
    for (int k = 0; k < 2; ++k) {
        scene->setItemType(Zel::DiagramWall);
        scene->setMode(DiagramScene::DrawWall);
        click(*scene, {100, 800.0 + 50 * k});
        click(*scene, {300, 800.0 + 50 * k});
        walls << scene->currentItem()->getName();
        rightClick(*scene, {300, 800.0 + 50 * k});
    }
    EXPECT_EQ(walls, QStringList({"houseManualMesh_Wall_2", "houseManualMesh_Wall_2"}));
}

// Door and window placed on a drawn 2 m x 2 m room: the walls they sit in are
// cut as worked out by hand (scale 0.01, walls 0.12 m thick).
TEST_F(PlanScene, DoorAndWindowCutTheirWalls)
{
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    DiagramItems* door = insertOpening(*scene, Zel::DiagramDoor, {150, 95}, {160, 101});
    DiagramItems* window = insertOpening(*scene, Zel::DiagramWindow, {295, 150}, {301, 160});

    // The door lies along the top edge with its corner 0 on it; the window
    // turned a quarter to lie along the right edge.
    const QPolygonF doorScene = door->mapToScene(door->getPolygon());
    expectPoints({doorScene[0], doorScene[1], doorScene[2], doorScene[3]},
                 {{150, 100}, {250, 100}, {250, 120}, {150, 120}}, 1e-4);
    const QPolygonF winScene = window->mapToScene(window->getPolygon());
    expectPoints({winScene[0], winScene[1], winScene[2], winScene[3]},
                 {{300, 150}, {300, 250}, {280, 250}, {280, 150}}, 1e-4);
    const auto& children = scene->recordOf(room)->children;
    EXPECT_TRUE(children.contains(door));
    EXPECT_TRUE(children.contains(window));
    EXPECT_EQ(door->host(), room);

    const ZelHouse::GeneratedHouse house = ZelHouse::generateHouse(scene->housePlan());
    ASSERT_EQ(house.rooms.size(), 1u);
    auto wall = [&](int edge) -> const ZelHouse::Section& {
        for (const auto& s : house.rooms[0].sections)
            if (s.material == "houseManualMesh_Polygon_2_0in" + std::to_string(edge))
                return s;
        throw std::runtime_error("no wall section");
    };
    struct Want
    {
        int edge;
        std::vector<Ogre::Vector3> vertices;  // (x, height, z) in metres
    };
    const Want table[] = {
        {0,
         {{1.06f, 0, 1.06f}, {1.5f, 0, 1.06f}, {1.5f, 2.1f, 1.06f}, {2.5f, 2.1f, 1.06f}, {2.5f, 0, 1.06f},
          {2.94f, 0, 1.06f}, {2.94f, 2.8f, 1.06f}, {1.06f, 2.8f, 1.06f}}},
        {1,
         {{2.94f, 2.1f, 1.5f}, {2.94f, 2.1f, 2.5f}, {2.94f, 0.9f, 2.5f}, {2.94f, 0.9f, 1.5f}, {2.94f, 0, 1.06f},
          {2.94f, 0, 2.94f}, {2.94f, 2.8f, 2.94f}, {2.94f, 2.8f, 1.06f}}},
        {2, {{1.06f, 0, 2.94f}, {2.94f, 0, 2.94f}, {2.94f, 2.8f, 2.94f}, {1.06f, 2.8f, 2.94f}}},
    };
    for (const Want& w : table) {
        const ZelHouse::Section& s = wall(w.edge);
        ASSERT_EQ(s.positions.size(), w.vertices.size()) << "edge " << w.edge;
        for (size_t k = 0; k < s.positions.size(); ++k)
            EXPECT_TRUE(s.positions[k].positionEquals(w.vertices[k], 1e-4f))
                << "edge " << w.edge << " vertex " << k << ": " << s.positions[k];
    }
}

TEST_F(PlanScene, AnOpeningClickedOntoAWallLandsThereWithoutADrag)
{
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    struct Case
    {
        int type;
        QPointF at;                   // the click, no drag after it
        std::vector<QPointF> corners;  // where its outline lands
        bool attached;
    };
    const Case cases[] = {
        // 2 px below the bottom edge: along it, inside the room.
        {Zel::DiagramDoor, {200, 302}, {{200, 280}, {300, 280}, {300, 300}, {200, 300}}, true},
        // 1 px inside the right edge: turned onto it.
        {Zel::DiagramWindow, {299, 200}, {{300, 200}, {300, 300}, {280, 300}, {280, 200}}, true},
        // In the middle of the room: stays where it was put, on no wall.
        {Zel::DiagramDoor, {200, 200}, {{200, 200}, {300, 200}, {300, 220}, {200, 220}}, false},
    };
    for (const Case& c : cases) {
        scene->setMode(DiagramScene::InsertItem);
        scene->setItemType(c.type);
        click(*scene, c.at);
        DiagramItems* item = scene->currentItem();
        ASSERT_NE(item, nullptr);
        const QPolygonF placed = item->mapToScene(item->getPolygon());
        expectPoints({placed[0], placed[1], placed[2], placed[3]}, c.corners, 1e-4);
        EXPECT_EQ(scene->recordOf(room)->children.contains(item), c.attached) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(item->host() == room, c.attached);
    }
    // The two that landed on walls are built into the house.
    ASSERT_EQ(scene->housePlan().rooms.front().openings.size(), 2u);
}

TEST_F(PlanScene, SizeDialogsRunAfterTheDoubleClickInMillimetres)
{
    scene->setItemType(Zel::DiagramDoor);
    scene->setMode(DiagramScene::InsertItem);
    click(*scene, {500, 500});
    DiagramItems* door = scene->currentItem();
    scene->setMode(DiagramScene::Idle);
    answers = {900, 2000};
    mouse(*scene, QEvent::GraphicsSceneMousePress, {520, 510});
    mouse(*scene, QEvent::GraphicsSceneMouseRelease, {520, 510});
    mouse(*scene, QEvent::GraphicsSceneMouseDoubleClick, {520, 510});
    // Nothing is asked while the event is being handled.
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(waitFor([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[0], QString::fromUtf8("自定义门尺寸|请输入门的宽度(mm):|1000"));
    EXPECT_EQ(asked[1], QString::fromUtf8("自定义门尺寸|请输入门的高度(mm):|2100"));
    EXPECT_FLOAT_EQ(door->doorWidth, 0.9f);
    EXPECT_FLOAT_EQ(door->doorHeight, 2.0f);
    EXPECT_NEAR(door->getPolygon().boundingRect().width(), 90.0, 1e-3);

    // A window asks three times; a refused zero keeps the old value.
    scene->setItemType(Zel::DiagramWindow);
    scene->setMode(DiagramScene::InsertItem);
    click(*scene, {800, 500});
    DiagramItems* window = scene->currentItem();
    asked.clear();
    answers = {0, 1500, 800};
    window->editSizes();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1], QString::fromUtf8("自定义窗尺寸|请输入窗的高度(mm):|1200"));
    EXPECT_FLOAT_EQ(window->windowWidth, 1.0f);
    EXPECT_FLOAT_EQ(window->windowHeight, 1.5f);
    EXPECT_FLOAT_EQ(window->windowSill, 0.8f);
}

TEST_F(PlanScene, RoomHeightDialogStartsAtTheWallHeight)
{
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    scene->setMode(DiagramScene::Pan);
    // The user presses OK on what the dialog shows, or types a height.
    std::vector<double> typed;
    scene->askNumber = [&](const QString& title, const QString& label, double initial, double* value) {
        asked.push_back(title + "|" + label + "|" + QString::number(initial));
        *value = typed.empty() ? initial : typed.front();
        return true;
    };
    struct Step
    {
        std::vector<double> typed;
        const char* asked;
        float height;
    };
    const Step steps[] = {
        {{}, "自定义户型尺寸|请输入墙体高度(mm):|2800", 2.8f},      // OK keeps the height
        {{3000}, "自定义户型尺寸|请输入墙体高度(mm):|2800", 3.0f},  // typed in millimetres
        {{}, "自定义户型尺寸|请输入墙体高度(mm):|3000", 3.0f},      // shown the next time
    };
    for (const Step& step : steps) {
        asked.clear();
        typed = step.typed;
        mouse(*scene, QEvent::GraphicsSceneMouseDoubleClick, {200, 100});
        ASSERT_TRUE(waitFor([&] { return asked.size() == 1; })) << step.asked;
        EXPECT_EQ(asked[0], QString::fromUtf8(step.asked));
        EXPECT_FLOAT_EQ(room->wallHeight, step.height);
    }
}

TEST_F(PlanScene, OpeningsFollowTheScaleWhenMade)
{
    scene->setItemType(Zel::DiagramDoor);
    scene->setMode(DiagramScene::InsertItem);
    click(*scene, {500, 500});
    DiagramItems* before = scene->currentItem();
    answers = {5000};
    measure(*scene, {0, 10}, {250, 10});
    ASSERT_TRUE(waitFor([&] { return scene->mode() == DiagramScene::Pan; }));
    EXPECT_FLOAT_EQ(scene->scale(), 0.02f);
    scene->setItemType(Zel::DiagramDoor);
    scene->setMode(DiagramScene::InsertItem);
    click(*scene, {900, 500});
    EXPECT_NEAR(before->getPolygon().boundingRect().width(), 100.0, 1e-4);
    EXPECT_NEAR(scene->currentItem()->getPolygon().boundingRect().width(), 50.0, 1e-4);
}

TEST_F(PlanScene, DeletingARoomAsksAndTakesItsRecordAndChildren)
{
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    DiagramItems* door = insertOpening(*scene, Zel::DiagramDoor, {150, 95}, {160, 101});
    ASSERT_EQ(scene->records().size(), 2u);  // the room and the inserted door

    confirmAnswer = false;
    scene->clearSelection();
    room->setSelected(true);
    scene->deleteSelectedItems();
    EXPECT_EQ(scene->records().size(), 2u);
    EXPECT_TRUE(scene->items().contains(room));

    confirmAnswer = true;
    room->setSelected(true);
    scene->deleteSelectedItems();
    // Detaching the door from the room also drops the door's own record;
    // the door stays on the plan, attached to nothing.
    EXPECT_TRUE(scene->records().empty());
    EXPECT_FALSE(scene->items().contains(room));
    EXPECT_TRUE(scene->items().contains(door));
    EXPECT_EQ(door->host(), door);
    EXPECT_TRUE(ZelHouse::generateHouse(scene->housePlan()).rooms.empty());
}

TEST_F(PlanScene, ZoomStaysWithinBounds)
{
    for (int i = 0; i < 30; ++i)
        wheel(*scene, -120);
    EXPECT_EQ(DiagramScene::zoomPercent(), DiagramScene::kZoomMin);
    for (int i = 0; i < 200; ++i)
        wheel(*scene, 120);
    EXPECT_EQ(DiagramScene::zoomPercent(), DiagramScene::kZoomMax);
    wheel(*scene, -120);
    EXPECT_EQ(DiagramScene::zoomPercent(), DiagramScene::kZoomMax - DiagramScene::kZoomStep);
}

TEST_F(PlanScene, RightClickWithoutDrawingIsSwallowed)
{
    scene->setMode(DiagramScene::DrawPolygon);
    rightClick(*scene, {10, 10});
    EXPECT_TRUE(scene->records().empty());
    EXPECT_FALSE(scene->drawingInProgress());
}

TEST_F(PlanScene, DeletedDoorAndWallLeaveNoChildBehind)
{
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    DiagramItems* door = insertOpening(*scene, Zel::DiagramDoor, {150, 95}, {160, 101});
    scene->setItemType(Zel::DiagramWall);
    scene->setMode(DiagramScene::DrawWall);
    click(*scene, {203, 102});
    click(*scene, {200, 302});
    DiagramItems* wall = scene->currentItem();
    rightClick(*scene, {200, 302});
    ASSERT_EQ(scene->recordOf(room)->children.size(), 2);

    scene->clearSelection();
    door->setSelected(true);
    wall->setSelected(true);
    scene->deleteSelectedItems();
    EXPECT_TRUE(scene->recordOf(room)->children.isEmpty());
    ASSERT_EQ(scene->records().size(), 1u);  // the door's own record went too
    const ZelHouse::HousePlan plan = scene->housePlan();
    ASSERT_EQ(plan.rooms.size(), 1u);
    EXPECT_TRUE(plan.rooms[0].openings.empty());
    EXPECT_TRUE(plan.rooms[0].wallLines.empty());
    scene->generationHouse();
    EXPECT_EQ(room->polygons().size(), 1u);  // no longer cut
}

// The plan's keys act as they are let go, with any modifiers: Delete deletes
// the selected items (a room asks first), K remembers the plan view's place
// in the settings (only with a view). Going down, and any other key, does
// nothing.
TEST_F(PlanScene, DeleteAndKActAsTheyAreLetGoWithAnyModifiers)
{
    QGraphicsView view(scene.get());
    view.setGeometry(40, 50, 320, 240);
    DiagramItems* room = drawRoom(*scene, {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    ASSERT_NE(room, nullptr);
    int deleteAsked = 0;
    scene->confirm = [&](const QString&) {
        ++deleteAsked;
        return false;   // the room stays for the next case
    };
    QSettings settings("MyCompany", "MyApp");

    struct Case {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool withView;
        bool deletes;
        bool remembers;
    };
    const Case cases[] = {
        {QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, true, true, false},
        {QEvent::KeyRelease, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, true, true, false},
        {QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, true, false, false},
        {QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, true, false, true},
        {QEvent::KeyRelease, Qt::Key_K, Qt::AltModifier, true, false, true},
        {QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, false, false, false},
        {QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, true, false, false},
        {QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, true, false, false},
        {QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | static_cast<int>(c.modifiers)).toString().toStdString()
                     + (c.type == QEvent::KeyPress ? " down" : " let go") + (c.withView ? "" : ", no view"));
        scene->view = c.withView ? &view : nullptr;
        scene->clearSelection();
        room->setSelected(true);
        settings.remove("geometry");
        deleteAsked = 0;
        QKeyEvent event(c.type, c.key, c.modifiers);
        QCoreApplication::sendEvent(scene.get(), &event);
        EXPECT_EQ(deleteAsked, c.deletes ? 1 : 0);
        EXPECT_EQ(settings.contains("geometry"), c.remembers);
        if (c.remembers)
            EXPECT_EQ(settings.value("geometry").toByteArray(), view.saveGeometry());
    }
    scene->view = nullptr;
}

#include "HouseGeneration.h"
#include "HouseTestPlans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace ZelHouse;

namespace {

const float kEps = 1e-4f;

const Section* findSection(const RoomMesh& mesh, const std::string& material)
{
    for (const Section& s : mesh.sections)
        if (s.material == material)
            return &s;
    return nullptr;
}

int countSections(const RoomMesh& mesh, const std::string& material)
{
    return static_cast<int>(std::count_if(mesh.sections.begin(), mesh.sections.end(),
                                          [&](const Section& s) { return s.material == material; }));
}

double triangleArea(const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& c)
{
    return 0.5 * (b - a).crossProduct(c - a).length();
}

double sectionArea(const Section& s)
{
    double area = 0;
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
        area += triangleArea(s.positions[s.indices[t]], s.positions[s.indices[t + 1]], s.positions[s.indices[t + 2]]);
    return area;
}

// Every section well formed: whole triangles, indices in range, one normal
// and one texture coordinate per vertex, finite numbers.
void expectWellFormed(const RoomMesh& mesh)
{
    for (const Section& s : mesh.sections) {
        SCOPED_TRACE(s.material);
        ASSERT_GE(s.indices.size(), 3u);
        EXPECT_EQ(s.indices.size() % 3, 0u);
        EXPECT_EQ(s.normals.size(), s.positions.size());
        EXPECT_EQ(s.uvs.size(), s.positions.size());
        for (std::uint32_t i : s.indices)
            ASSERT_LT(i, s.positions.size());
        for (const Ogre::Vector3& p : s.positions)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

} // namespace

TEST(RoomOutlines, RectangleOffsetByHalfWallThicknessBothWindings)
{
    // 4 m x 3 m at 1 cm per pixel, half-thickness 6 px.
    const auto ccw = housetest::closedOutline({{100, 100}, {500, 100}, {500, 400}, {100, 400}});
    const auto cw = housetest::closedOutline({{100, 100}, {100, 400}, {500, 400}, {500, 100}});
    for (const auto& poly : {ccw, cw}) {
        const RoomOutlines o = computeRoomOutlines(poly, 6.0f);
        ASSERT_EQ(o.inner.size(), 4u);
        ASSERT_EQ(o.outer.size(), 4u);
        ASSERT_EQ(o.polygon.size(), 4u);
        double innerArea = 0, outerArea = 0, polyArea = 0;
        for (size_t i = 0; i < 4; ++i) {
            const size_t j = (i + 1) % 4;
            innerArea += o.inner[i].x * o.inner[j].y - o.inner[j].x * o.inner[i].y;
            outerArea += o.outer[i].x * o.outer[j].y - o.outer[j].x * o.outer[i].y;
            polyArea += o.polygon[i].x * o.polygon[j].y - o.polygon[j].x * o.polygon[i].y;
            // Point i of each outline is the offset of polygon point i.
            const double dxIn = o.inner[i].x - o.polygon[i].x, dyIn = o.inner[i].y - o.polygon[i].y;
            EXPECT_NEAR(std::fabs(dxIn), 6.0, kEps);
            EXPECT_NEAR(std::fabs(dyIn), 6.0, kEps);
            // Inner corners move toward the centre (300, 250), outer ones away.
            EXPECT_LT(std::fabs(o.inner[i].x - 300), std::fabs(o.polygon[i].x - 300));
            EXPECT_GT(std::fabs(o.outer[i].x - 300), std::fabs(o.polygon[i].x - 300));
        }
        EXPECT_NEAR(innerArea / 2, 388.0 * 288.0, 0.5);
        EXPECT_NEAR(outerArea / 2, 412.0 * 312.0, 0.5);
        EXPECT_NEAR(polyArea / 2, 400.0 * 300.0, 0.5);
    }
}

TEST(RoomPolygons, CutSquareAlongWallLineGivesTheTwoHalves)
{
    std::vector<std::vector<PlanPointF>> polys{housetest::closedOutline({{0, 0}, {100, 0}, {100, 100}, {0, 100}})};
    ASSERT_TRUE(cutPolygonsAlong(polys, {{50, 0}, {50, 100}}));
    ASSERT_EQ(polys.size(), 2u);
    const std::vector<std::pair<double, double>> a{{100, 0}, {100, 100}, {50, 100}, {50, 0}, {100, 0}};
    const std::vector<std::pair<double, double>> b{{50, 0}, {50, 100}, {0, 100}, {0, 0}, {50, 0}};
    const std::vector<std::pair<double, double>>* want[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(polys[k].size(), want[k]->size());
        for (size_t i = 0; i < polys[k].size(); ++i) {
            EXPECT_DOUBLE_EQ(polys[k][i].x, (*want[k])[i].first) << k << "/" << i;
            EXPECT_DOUBLE_EQ(polys[k][i].y, (*want[k])[i].second) << k << "/" << i;
        }
    }
}

TEST(RoomPolygons, WallLinesThatDoNotCrossLeaveTheRoomWhole)
{
    const auto square = housetest::closedOutline({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    struct Case
    {
        const char* what;
        std::vector<PlanPointF> wall;
    };
    const Case cases[] = {
        {"one end inside", {{50, 0}, {50, 60}}},
        {"both ends on one edge", {{20, 0}, {70, 0}}},
        {"single point", {{50, 0}}},
        {"outside", {{200, 0}, {200, 100}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<PlanPointF>> polys{square};
        EXPECT_FALSE(cutPolygonsAlong(polys, c.wall)) << c.what;
        ASSERT_EQ(polys.size(), 1u) << c.what;
        EXPECT_EQ(polys[0].size(), square.size()) << c.what;
    }
}

TEST(CasingOutlines, WindowAndDoorRingsRunHalfAFrameInsideAndOutside)
{
    // Window 1 m wide from u = 1 to 2, sill 0.9, height 1.2.
    const std::vector<PlanPointF> rect{{1, 0.9}, {1, 2.1}, {2, 2.1}, {2, 0.9}};
    std::vector<Ogre::Vector2> in, out;
    casingOutlines(kWindow, rect, &in, &out);
    ASSERT_EQ(in.size(), 4u);
    ASSERT_EQ(out.size(), 4u);
    auto bounds = [](const std::vector<Ogre::Vector2>& v) {
        Ogre::Vector2 lo = v[0], hi = v[0];
        for (const auto& p : v) {
            lo.makeFloor(p);
            hi.makeCeil(p);
        }
        return std::make_pair(lo, hi);
    };
    auto [inLo, inHi] = bounds(in);
    auto [outLo, outHi] = bounds(out);
    EXPECT_NEAR(inLo.x, 1.05, kEps);
    EXPECT_NEAR(inHi.x, 1.95, kEps);
    EXPECT_NEAR(inLo.y, 0.95, kEps);
    EXPECT_NEAR(inHi.y, 2.05, kEps);
    EXPECT_NEAR(outLo.x, 0.95, kEps);
    EXPECT_NEAR(outHi.x, 2.05, kEps);
    EXPECT_NEAR(outLo.y, 0.85, kEps);
    EXPECT_NEAR(outHi.y, 2.15, kEps);
    // Every corner is a corner of its box (a rectangle, not a skewed shape).
    for (const auto& p : in) {
        EXPECT_TRUE(std::fabs(p.x - 1.05) < kEps || std::fabs(p.x - 1.95) < kEps);
        EXPECT_TRUE(std::fabs(p.y - 0.95) < kEps || std::fabs(p.y - 2.05) < kEps);
    }

    // A door has no bottom member: an open line of four points that starts
    // and ends at the floor line.
    const std::vector<PlanPointF> doorRect{{1, 0.001}, {1, 2.1}, {2, 2.1}, {2, 0.001}};
    casingOutlines(kDoor, doorRect, &in, &out);
    ASSERT_EQ(in.size(), 4u);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(in.front().y, 0.001, kEps);
    EXPECT_NEAR(in.back().y, 0.001, kEps);
    EXPECT_NEAR(std::fabs(in.front().x - in.back().x), 0.9, kEps);
    EXPECT_NEAR(std::fabs(out.front().x - out.back().x), 1.1, kEps);
    EXPECT_NEAR(std::max(in[1].y, in[2].y), 2.05, kEps);
    EXPECT_NEAR(std::max(out[1].y, out[2].y), 2.15, kEps);
}

// The L-shaped flat of HouseTestPlans.h, worked out by hand: inner outline
// 0.06 m inside the drawn lines, walls 2.8 m high.
class LShapedFlat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        house = generateHouse(housetest::lShapedFlat());
        ASSERT_EQ(house.rooms.size(), 1u);
        mesh = &house.rooms[0];
    }
    GeneratedHouse house;
    const RoomMesh* mesh = nullptr;
    const std::string g = "houseManualMesh_Polygon_2_0";
};

TEST_F(LShapedFlat, SectionsCountsAndNames)
{
    expectWellFormed(*mesh);
    EXPECT_EQ(mesh->name, g);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(countSections(*mesh, g + "in" + std::to_string(i)), 1) << i;
    EXPECT_EQ(countSections(*mesh, g + "Top"), 1);
    EXPECT_EQ(countSections(*mesh, g + "Bottom"), 1);
    EXPECT_EQ(countSections(*mesh, "OutWallSkin"), 6 + 12);  // a cap per corner, two strips per edge
    EXPECT_EQ(countSections(*mesh, "houseManualMesh_Win_4"), 16);
    EXPECT_EQ(countSections(*mesh, "houseManualMesh_Door_3"), 12);
    EXPECT_EQ(countSections(*mesh, "houseManualMesh_Door_3alone"), 4);
    EXPECT_EQ(mesh->sections.size(), 6u + 2 + 18 + 32);
    // Vertex counts: a wall with a door notch or a window hole has 8.
    const int wantVertices[6] = {8, 8, 4, 4, 4, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(findSection(*mesh, g + "in" + std::to_string(i))->vertexCount(), static_cast<size_t>(wantVertices[i]));
    EXPECT_EQ(findSection(*mesh, g + "Top")->vertexCount(), 6u);
    EXPECT_EQ(std::count(house.log.begin(), house.log.end(), "generationHouse end"), 1);
    EXPECT_EQ(std::count(house.log.begin(), house.log.end(), "drawWall"), 6);
}

TEST_F(LShapedFlat, FloorAndCeilingAreasBoundsAndNormals)
{
    // Inner L: 5.88 x 2.88 plus 2.88 x 2.0.
    const double innerArea = 5.88 * 2.88 + 2.88 * 2.0;
    const Section* top = findSection(*mesh, g + "Top");
    const Section* bottom = findSection(*mesh, g + "Bottom");
    ASSERT_TRUE(top && bottom);
    EXPECT_NEAR(sectionArea(*top), innerArea, 1e-3);
    EXPECT_NEAR(sectionArea(*bottom), innerArea, 1e-3);
    for (const auto& [s, y, ny] : {std::make_tuple(top, 2.8f, -1.0f), std::make_tuple(bottom, 0.0f, 1.0f)}) {
        Ogre::Vector3 lo = s->positions[0], hi = s->positions[0];
        for (const auto& p : s->positions) {
            lo.makeFloor(p);
            hi.makeCeil(p);
            EXPECT_NEAR(p.y, y, kEps);
        }
        EXPECT_NEAR(lo.x, 1.06, kEps);
        EXPECT_NEAR(hi.x, 6.94, kEps);
        EXPECT_NEAR(lo.z, 1.06, kEps);
        EXPECT_NEAR(hi.z, 5.94, kEps);
        for (const auto& n : s->normals)
            EXPECT_TRUE(n.positionEquals(Ogre::Vector3(0, ny, 0), kEps));
        // Every triangle faces the way of the section's normal.
        for (size_t t = 0; t < s->indices.size(); t += 3) {
            const Ogre::Vector3 c = (s->positions[s->indices[t + 1]] - s->positions[s->indices[t]])
                                        .crossProduct(s->positions[s->indices[t + 2]] - s->positions[s->indices[t]]);
            EXPECT_GT(c.y * ny, 0.0f);
        }
        // Texture: 2 repeats per metre from the smallest corner of what was
        // built before it: walls start at x 1.06, and the door's outer ring
        // stands 0.01 m in front of the outer wall face (z 0.94), at z 0.93.
        for (size_t k = 0; k < s->positions.size(); ++k) {
            EXPECT_NEAR(s->uvs[k].x, 2.0 * (s->positions[k].x - 1.06), kEps);
            EXPECT_NEAR(s->uvs[k].y, 2.0 * (s->positions[k].z - 0.93), kEps);
        }
    }
}

// A wall face in its own frame: u along the wall, h the height.
struct WallCase
{
    int edge;
    Ogre::Vector3 normal;   // into the room
    bool alongZ;            // the wall runs along world Z
    double fixed;           // world z (or x) of the face
    double u0, u1;          // extent along the wall
    // Opening left out: u range and h range (empty when lo == hi).
    double ou0, ou1, oh0, oh1;
};

TEST_F(LShapedFlat, WallsTileTheirFacesWithOpeningsLeftOut)
{
    const WallCase walls[] = {
        {0, {0, 0, 1}, false, 1.06, 1.06, 6.94, 2.0, 3.0, 0.0, 2.1},    // door notch
        {1, {-1, 0, 0}, true, 6.94, 1.06, 3.94, 2.0, 3.0, 0.9, 2.1},    // window hole
        {2, {0, 0, -1}, false, 3.94, 3.94, 6.94, 0, 0, 0, 0},
        {3, {-1, 0, 0}, true, 3.94, 3.94, 5.94, 0, 0, 0, 0},
        {4, {0, 0, -1}, false, 5.94, 1.06, 3.94, 0, 0, 0, 0},
        {5, {1, 0, 0}, true, 1.06, 1.06, 5.94, 0, 0, 0, 0},
    };
    double totalArea = 0;
    for (const WallCase& w : walls) {
        SCOPED_TRACE("edge " + std::to_string(w.edge));
        const Section* s = findSection(*mesh, g + "in" + std::to_string(w.edge));
        ASSERT_TRUE(s);
        for (const auto& n : s->normals)
            EXPECT_TRUE(n.positionEquals(w.normal, kEps)) << n;
        struct Tri
        {
            Ogre::Vector2 a, b, c;
        };
        std::vector<Tri> tris;
        for (size_t t = 0; t < s->indices.size(); t += 3) {
            Ogre::Vector3 p[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = s->positions[s->indices[t + k]];
                EXPECT_NEAR(w.alongZ ? p[k].x : p[k].z, w.fixed, kEps);  // in the wall's plane
            }
            const Ogre::Vector3 c = (p[1] - p[0]).crossProduct(p[2] - p[0]);
            EXPECT_GT(c.dotProduct(w.normal), 0.0f);  // wound to face the room
            auto uh = [&](const Ogre::Vector3& v) { return Ogre::Vector2(w.alongZ ? v.z : v.x, v.y); };
            tris.push_back({uh(p[0]), uh(p[1]), uh(p[2])});
        }
        // Sample the face on a grid off every edge: each sample is covered
        // by exactly one triangle, none inside the opening.
        auto covers = [](const Tri& t, const Ogre::Vector2& p) {
            auto side = [](const Ogre::Vector2& a, const Ogre::Vector2& b, const Ogre::Vector2& q) {
                return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
            };
            const float d1 = side(t.a, t.b, p), d2 = side(t.b, t.c, p), d3 = side(t.c, t.a, p);
            return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
        };
        for (double u = w.u0 + 0.0137; u < w.u1; u += 0.0731) {
            for (double h = 0.0113; h < 2.8; h += 0.0917) {
                const bool inOpening = u > w.ou0 && u < w.ou1 && h > w.oh0 && h < w.oh1;
                int hits = 0;
                for (const Tri& t : tris)
                    hits += covers(t, Ogre::Vector2(static_cast<float>(u), static_cast<float>(h)));
                ASSERT_EQ(hits, inOpening ? 0 : 1) << "u " << u << " h " << h;
            }
        }
        const double want = (w.u1 - w.u0) * 2.8 - (w.ou1 - w.ou0) * (w.oh1 - w.oh0);
        EXPECT_NEAR(sectionArea(*s), want, 1e-3);
        totalArea += sectionArea(*s);
        // Texture: u from the wall's start, v the height, 2 per metre.
        for (size_t k = 0; k < s->positions.size(); ++k) {
            const Ogre::Vector3& p = s->positions[k];
            EXPECT_NEAR(s->uvs[k].y, 2.0 * p.y, kEps);
        }
    }
    // Inner perimeter 21.52 m times 2.8 m, less the door (1 x 2.1) and the
    // window (1 x 1.2).
    EXPECT_NEAR(totalArea, 21.52 * 2.8 - 2.1 - 1.2, 1e-3);
}

TEST_F(LShapedFlat, WallTextureRunsFromTheWallStart)
{
    // Top wall: from its left end (x 1.06); right wall (along Z): from its
    // first corner (z 1.06).
    const Section* top = findSection(*mesh, g + "in0");
    for (size_t k = 0; k < top->positions.size(); ++k)
        EXPECT_NEAR(top->uvs[k].x, 2.0 * (top->positions[k].x - 1.06), kEps);
    const Section* right = findSection(*mesh, g + "in1");
    for (size_t k = 0; k < right->positions.size(); ++k)
        EXPECT_NEAR(right->uvs[k].x, 2.0 * (right->positions[k].z - 1.06), kEps);
}

TEST_F(LShapedFlat, CasingsSitOnTheirWallFaces)
{
    // Window in the right wall: rings 0.01 m in front of the inner face
    // (x 6.93) and of the outer face (x 7.07); heights from 0.85 to 2.15.
    double minY = 1e9, maxY = -1e9;
    std::map<int, int> xs;  // x in mm -> vertex count
    for (const Section& s : mesh->sections) {
        if (s.material != "houseManualMesh_Win_4")
            continue;
        for (const auto& p : s.positions) {
            minY = std::min<double>(minY, p.y);
            maxY = std::max<double>(maxY, p.y);
            xs[static_cast<int>(std::lround(p.x * 1000))]++;
            EXPECT_GT(p.z, 1.9f);
            EXPECT_LT(p.z, 3.1f);
        }
    }
    EXPECT_NEAR(minY, 0.85, kEps);
    EXPECT_NEAR(maxY, 2.15, kEps);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(xs.begin()->first, 6930);
    EXPECT_EQ(xs.rbegin()->first, 7070);
    // The door's threshold member lies on the floor line across the door.
    for (const Section& s : mesh->sections) {
        if (s.material != "houseManualMesh_Door_3alone")
            continue;
        for (const auto& p : s.positions) {
            EXPECT_NEAR(p.y, 0.001, 0.06);
            EXPECT_GE(p.x, 1.94f);
            EXPECT_LE(p.x, 3.06f);
        }
    }
}

TEST(HouseGeneration, CutRoomGivesTwoMeshesNamedByPolygon)
{
    ZelHouse::HousePlan plan;
    PlanRoom room;
    room.name = "R_2";
    room.outline = housetest::closedOutline({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    room.wallLines.push_back({{200, 100}, {200, 300}});
    plan.rooms.push_back(room);
    const GeneratedHouse house = generateHouse(plan);
    ASSERT_EQ(house.rooms.size(), 2u);
    EXPECT_EQ(house.rooms[0].name, "R_2_0");
    EXPECT_EQ(house.rooms[1].name, "R_2_1");
    for (const RoomMesh& m : house.rooms) {
        expectWellFormed(m);
        // Each half: 1 m x 2 m drawn, inner 0.88 x 1.88.
        EXPECT_NEAR(sectionArea(*findSection(m, m.name + "Bottom")), 0.88 * 1.88, 1e-3);
    }
    // Doors and windows on their own make nothing.
    ZelHouse::HousePlan onlyDoor;
    PlanRoom door;
    door.kind = kDoor;
    door.name = "D_2";
    door.outline = housetest::closedOutline({{0, 0}, {100, 0}, {100, 20}, {0, 20}});
    onlyDoor.rooms.push_back(door);
    EXPECT_TRUE(generateHouse(onlyDoor).rooms.empty());
}

TEST(HouseGeneration, DegeneratePlansAreSkippedWithALogLine)
{
    struct Case
    {
        const char* what;
        std::vector<PlanPointF> outline;
        float scale;
        size_t rooms;  // meshes expected
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"empty outline", {}, 0.01f, 0},
        {"two points", {{10, 10}, {50, 10}, {10, 10}}, 0.01f, 0},
        {"collinear", {{10, 10}, {50, 10}, {90, 10}, {10, 10}}, 0.01f, 0},
        {"not a number", {{10, 10}, {nan, 10}, {90, 90}, {10, 10}}, 0.01f, 0},
        {"zero scale", {{10, 10}, {90, 10}, {90, 90}, {10, 10}}, 0.0f, 0},
        {"zero-length edges", {{100, 100}, {300, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 300}, {100, 100}},
         0.01f, 1},
        {"crossing outline", {{100, 100}, {300, 300}, {300, 100}, {100, 250}, {100, 100}}, 0.01f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZelHouse::HousePlan plan;
        plan.scale = c.scale;
        PlanRoom room;
        room.name = "R_2";
        room.outline = c.outline;
        plan.rooms.push_back(room);
        const GeneratedHouse house = generateHouse(plan);
        if (c.rooms == 0) {
            EXPECT_TRUE(house.rooms.empty());
            EXPECT_TRUE(std::any_of(house.log.begin(), house.log.end(),
                                    [](const std::string& l) { return l.rfind("skipped", 0) == 0; }));
        }
        EXPECT_LE(house.rooms.size(), c.rooms);
        for (const RoomMesh& m : house.rooms)
            expectWellFormed(m);
    }
    // The cleaned zero-length-edge room is the plain 2 m x 2 m room.
    ZelHouse::HousePlan plan;
    PlanRoom room;
    room.name = "R_2";
    room.outline = {{100, 100}, {300, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 300}, {100, 100}};
    plan.rooms.push_back(room);
    const GeneratedHouse house = generateHouse(plan);
    ASSERT_EQ(house.rooms.size(), 1u);
    EXPECT_NEAR(sectionArea(*findSection(house.rooms[0], "R_2_0Bottom")), 1.88 * 1.88, 1e-3);
    EXPECT_EQ(countSections(house.rooms[0], "R_2_0in3"), 1);
    EXPECT_EQ(countSections(house.rooms[0], "R_2_0in4"), 0);
}
